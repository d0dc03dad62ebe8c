#include "tervane_app/wiring.hpp"

#include <QPointer>
#include <QWidget>
#include <utility>

#include "tervane_app/backend.hpp"
#include "tervane_app/dispatch.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/shell/chrome.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_app::wiring {

tervane_ui::shell::LauncherShell* build(const backend::Backend& backend, QWidget& window,
                                        tervane_ui::platform::Glue& glue) {
  tervane_ui::shell::chrome::follow_system_appearance(window, glue);
  // The saved language replaces this once the preferences are read.
  tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::System);
  auto* shell = new tervane_ui::shell::LauncherShell(&window);
  QPointer<tervane_ui::shell::LauncherShell> weak(shell);
  shell->with_live([weak](tervane_ui::live::LiveIntent intent, QWidget*) {
    dispatch::on_live_intent(weak, std::move(intent));
  });
  shell->with_worker(backend.worker());
  shell->follow_launcher();
  return shell;
}

}  // namespace tervane_app::wiring
