#include "tervane_ui/platform/app_windows.hpp"

#include <QApplication>

namespace tervane_ui::platform {

void DesktopWindows::hide() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isWindow() || !window->isVisible() || window->isMinimized()) continue;
    window->showMinimized();
    minimised_.emplace_back(window);
  }
}

void DesktopWindows::bring_to_front(QWidget* window) {
  for (const auto& kept : minimised_) {
    if (kept && kept->isMinimized()) kept->showNormal();
  }
  minimised_.clear();
  if (window == nullptr) return;
  QWidget* top = window->window();
  if (top->isMinimized()) {
    top->showNormal();
  } else {
    top->show();
  }
  top->raise();
  top->activateWindow();
  // Focus stealing prevention may keep the focus where it is: then the window asks for notice.
  if (!top->isActiveWindow()) QApplication::alert(top);
}

AppWindows& app_windows() {
  static DesktopWindows windows;
  return windows;
}

}  // namespace tervane_ui::platform
