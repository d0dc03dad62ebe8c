#include "tervane_core/launcher_service/schematic_operations.hpp"

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/worlds/operations.hpp"

namespace tervane_core::launcher_service {

Result<std::vector<std::pair<std::string, std::uint32_t>>> schematic_versions(LauncherService& service) {
  return service.world_operations().schematic_versions();
}

}  // namespace tervane_core::launcher_service
