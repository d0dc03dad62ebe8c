/*
 * Looks up an authentication server from a typed address over the launcher's transport and hands a
 * failure on as a ServiceError built from the original error.
 */
#include "tervane_core/launcher_service/account_operations.hpp"

#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"

namespace tervane_core::launcher_service {

Result<accounts::yggdrasil::AuthServer> locate_auth_server(LauncherService& service, std::string_view typed) {
  auto server = accounts::yggdrasil::locate_server(service.transport(), typed);
  if (!server) return std::unexpected(ServiceError(std::move(server.error())));
  return std::move(*server);
}

}  // namespace tervane_core::launcher_service
