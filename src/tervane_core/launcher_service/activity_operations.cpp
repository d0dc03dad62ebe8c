/*
 * Takes the network's traffic figures and passes them to the task board, which builds the limited
 * view with them.
 */
#include "tervane_core/launcher_service/activity_operations.hpp"

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/network/network.hpp"

namespace tervane_core::launcher_service {

activity::ActivityView activity_view(LauncherService& service, std::size_t limit) {
  return service.tasks().view(limit, service.network().traffic());
}

}  // namespace tervane_core::launcher_service
