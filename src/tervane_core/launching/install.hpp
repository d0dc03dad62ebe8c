// Words about a game's loader in messages.
#pragma once

#include <optional>
#include <string>

#include "tervane_core/instances/instance_record.hpp"

namespace tervane_core::launching {

// "Fabric 0.16.10", or the loader's name alone ("Vanilla") without a version.
std::string loader_text(instances::Loader loader, const std::optional<std::string>& version);

}  // namespace tervane_core::launching
