// Release notes compare versions with the code base's one semantic-version order.
#pragma once

#include "tervane_core/semantic_version.hpp"

namespace tervane_ui::release_notes {

using Version = tervane_core::SemanticVersion;

}  // namespace tervane_ui::release_notes
