// The schematic studio's operations on the launcher service that the worlds facade answers.
//
//   auto versions = schematic_versions(service);   // [("1.21.4", 4189), ("1.20.1", 3465)]
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/error.hpp"

namespace tervane_core::launcher_service {

class LauncherService;

// The game versions with block assets, newest data version first; "install failed: block asset
// index unreachable" while no service address is set.
Result<std::vector<std::pair<std::string, std::uint32_t>>> schematic_versions(LauncherService& service);

}  // namespace tervane_core::launcher_service
