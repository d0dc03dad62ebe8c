// Connects the launcher shell to the core while the main window is built: the window follows
// the desktop's light or dark look, the language follows the system, and the shell is made
// with the backend's worker.
//
//   LauncherShell* shell = wiring::build(backend, window, glue);
#pragma once

class QWidget;

namespace tervane_core::settings {
struct Preferences;
}
namespace tervane_ui::features::settings {
struct SettingsEvent;
}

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

// Puts saved preferences on the windows: appearance, look (themes, fonts, scale, wallpaper),
// motion and language. `still` keeps motion reduced whatever was chosen.
void apply_preferences(const tervane_core::settings::Preferences& preferences, tervane_ui::platform::Glue& glue,
                       bool still);

// Where the automatic-update switch and update checks go. Nothing answers them until the
// updater exists; it connects here.
void to_updater(const tervane_ui::features::settings::SettingsEvent& event);

// The shell, a child of `window`, with the saved preferences applied now and after every save.
// The backend and the glue outlive the window.
tervane_ui::shell::LauncherShell* build(const backend::Backend& backend, QWidget& window,
                                        tervane_ui::platform::Glue& glue, bool still = false);

}  // namespace tervane_app::wiring
