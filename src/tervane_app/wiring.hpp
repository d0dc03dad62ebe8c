// Connects the launcher shell to the core while the main window is built: the window follows
// the desktop's light or dark look, the language follows the system, and the shell is made
// with the backend's worker.
//
//   LauncherShell* shell = wiring::build(backend, window, glue);
#pragma once

class QWidget;

namespace tervane_ui::platform {
class Glue;
}
namespace tervane_ui::shell {
class LauncherShell;
}

namespace tervane_app::backend {
class Backend;
}

namespace tervane_app::wiring {

// The shell, a child of `window`. The backend and the glue outlive the window.
tervane_ui::shell::LauncherShell* build(const backend::Backend& backend, QWidget& window,
                                        tervane_ui::platform::Glue& glue);

}  // namespace tervane_app::wiring
