// The application's windows as a whole, around a game that runs: hidden while it plays when the
// player asked for that, brought back to the front when it ends. Behind an interface, so tests
// see what was asked without a window manager.
//
//   app_windows().hide();                      // the game is running
//   app_windows().bring_to_front(window);      // the game ended; `window` gets the focus
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

namespace tervane_ui::platform {

class AppWindows {
 public:
  virtual ~AppWindows() = default;
  // Hides every window of the application.
  virtual void hide() = 0;
  // Shows the application's windows again, raises `window` and gives it the focus; where the
  // window manager refuses the focus, the window asks for attention instead.
  virtual void bring_to_front(QWidget* window) = 0;
};

// The desktop's: "hide" minimises the visible top-level windows (a Linux desktop has no
// application-wide hide); bringing to the front restores what was minimised.
class DesktopWindows final : public AppWindows {
 public:
  void hide() override;
  void bring_to_front(QWidget* window) override;

 private:
  std::vector<QPointer<QWidget>> minimised_;
};

// The program's.
AppWindows& app_windows();

}  // namespace tervane_ui::platform
