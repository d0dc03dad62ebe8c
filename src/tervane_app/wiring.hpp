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

// The library's remembered order and loader filter: applied from the saved preferences now,
// saved as `library_sort` and `library_loader` whenever the page changes them.
void follow_library(tervane_ui::shell::LauncherShell& shell);

// The shell, a child of `window`. The backend and the glue outlive the window.
tervane_ui::shell::LauncherShell* build(const backend::Backend& backend, QWidget& window,
                                        tervane_ui::platform::Glue& glue);

}  // namespace tervane_app::wiring
