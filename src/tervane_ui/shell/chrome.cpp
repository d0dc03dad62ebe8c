#include "tervane_ui/shell/chrome.hpp"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "tervane_ui/platform/portal.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::shell::chrome {

TitlebarOptions window_titlebar() { return {.title = "Tervanex", .transparent = true, .traffic_light_position = {9, 9}}; }

void apply_titlebar(QWidget& window, const TitlebarOptions& options) {
  window.setWindowTitle(QString::fromStdString(options.title));
}

void sync_appearance(QWidget& window, platform::Glue& glue) {
  theme::look::Context& context = glue.context();
  const bool dark = platform::mode_for(glue.appearance(), glue.system()) == platform::Tone::Dark;
  context.component.mode = dark ? theme::tokens::Mode::Dark : theme::tokens::Mode::Light;
  theme::tokens::tune(context);
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) theme::apply(context.component, *app);
  // Until the event loop runs, Qt hands a new application font and palette to no widget: a
  // window made before would keep the defaults it was made with, and so would all it holds.
  QEvent font_changed(QEvent::ApplicationFontChange);
  QCoreApplication::sendEvent(&window, &font_changed);
  QEvent palette_changed(QEvent::ApplicationPaletteChange);
  QCoreApplication::sendEvent(&window, &palette_changed);
  // No backdrop view here: every window background is drawn opaque by the shell.
  window.update();
}

void follow_system_appearance(QWidget& window, platform::Glue& glue, platform::AppearanceWatch* watch) {
  QPointer<QWidget> weak(&window);
  glue.sync = [weak, &glue] {
    if (weak) sync_appearance(*weak, glue);
  };
  if (watch == nullptr) watch = new platform::AppearanceWatch(&window);
  QObject::connect(watch, &platform::AppearanceWatch::changed, &window, [weak, &glue] {
    if (weak) sync_appearance(*weak, glue);
  });
  sync_appearance(window, glue);
}

}  // namespace tervane_ui::shell::chrome
