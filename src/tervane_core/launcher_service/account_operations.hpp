// Account operations that need more than the accounts service: finding an authentication server
// through the launcher's own transport.
#pragma once

#include <string_view>

#include "tervane_core/accounts/yggdrasil/server.hpp"
#include "tervane_core/error.hpp"

namespace tervane_core::launcher_service {

class LauncherService;

// The server found from an address as the user typed it.
Result<accounts::yggdrasil::AuthServer> locate_auth_server(LauncherService& service, std::string_view typed);

}  // namespace tervane_core::launcher_service
