#include "tervane_app/wiring.hpp"

#include <QWidget>

#include "tervane_app/backend.hpp"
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
  shell->with_worker(backend.worker());
  return shell;
}

}  // namespace tervane_app::wiring
