// The launcher's own version, as release notes, user agents and the launch context name it.
#pragma once

#include "tervane_minecraft/launcher_identity.hpp"

namespace tervane_core {

using tervane_minecraft::launcher_version;

}  // namespace tervane_core
