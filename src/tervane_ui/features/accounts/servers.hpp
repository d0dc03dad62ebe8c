// The rows of the authentication servers dialog, read from the settings and the core's server
// list, and the end of a server change: the dialog shows the new rows or the failure, and a
// success posts its toast whether or not the dialog is still open.
//
//   auto rows = server_rows(*service);   // on a worker: the built-in preset first
//
// The built-in row is recognised by the preset's address exactly as the core gives it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/auth_servers/servers_dialog.hpp"

namespace tervane_core::launcher_service {
class LauncherService;
}

namespace tervane_ui::features::accounts {

std::vector<auth_servers::ServerRow> server_rows(tervane_core::launcher_service::LauncherService& service);

void finish_server_change(QPointer<auth_servers::ServersDialog> dialog, QPointer<QWidget> window,
                          runtime::Task<tervane_core::Result<std::vector<auth_servers::ServerRow>>> task,
                          const std::string& toast_text);

}  // namespace tervane_ui::features::accounts
