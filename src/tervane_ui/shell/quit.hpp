// The application's quit action, "tervane::Quit": the command key with Q (Ctrl+Q here, Cmd+Q on
// macOS) in any window or view, and the application menu's "app-quit" item.
//
//   QAction* quit = install_quit(app);                  // quits the application
//   window->addAction(quit);                            // the menu item where there is a menu
//
// The key is caught for the whole application, before any widget sees it, so it works in every
// window the program opens. `quit` replaces the real quitting in tests.
#pragma once

#include <QAction>
#include <functional>
#include <string_view>

class QCoreApplication;

namespace tervane_ui::shell {

inline constexpr std::string_view quit_action_name = "tervane::Quit";

// Returns the action, owned by the application object. Installed once per process.
QAction* install_quit(QCoreApplication& app, std::function<void()> quit = {});

}  // namespace tervane_ui::shell
