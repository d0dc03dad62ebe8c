// The main window's chrome: its title-bar options, the rule that draws a window light or dark,
// and the hook that keeps a window in step with the desktop's light or dark appearance.
//
//   apply_titlebar(window, window_titlebar());
//   follow_system_appearance(window, glue);        // syncs now and on every desktop flip
//
// On Linux the window keeps the desktop's own decorations; the options that ask for content
// under a transparent title bar and for placed window buttons apply on macOS only, and a
// blurred window background is drawn opaque. UI thread only.
#pragma once

#include <QPoint>
#include <string>

#include "tervane_ui/platform/platform.hpp"

class QWidget;

namespace tervane_ui::platform {
class AppearanceWatch;
}

namespace tervane_ui::shell::chrome {

struct TitlebarOptions {
  std::string title;
  bool transparent = false;
  QPoint traffic_light_position;
};

TitlebarOptions window_titlebar();
void apply_titlebar(QWidget& window, const TitlebarOptions& options);

// Decides the window's mode (the review switch, then the saved choice, then the system),
// re-resolves the design tokens, applies the Qt theme and redraws the window.
void sync_appearance(QWidget& window, platform::Glue& glue);

// Syncs once, makes the glue's later syncs (appearance, look and catalogue changes) sync this
// window, and re-syncs on every change `watch` reports, for as long as the window lives. Without
// a watch the desktop's own (portal and palette) is made, owned by the window.
void follow_system_appearance(QWidget& window, platform::Glue& glue, platform::AppearanceWatch* watch = nullptr);

}  // namespace tervane_ui::shell::chrome
