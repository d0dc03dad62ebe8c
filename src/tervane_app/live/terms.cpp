/*
 * Chooses at start-up between the agreement dialog and the release notes. `ask` reads the stored
 * number on a worker and goes on in a callback, which either announces the notes or shows the
 * dialog. The dialog's agree key leads to `accept`, which saves on a worker and then announces, so
 * the notes come after the save has been tried. Without a pool or a service, both functions return
 * without doing anything.
 */
#include "tervane_app/live/terms.hpp"

#include <QPointer>
#include <QWidget>

#include <spdlog/spdlog.h>

#include "tervane_app/live/announce.hpp"
#include "tervane_app/live/wiring.hpp"
#include "tervane_app/logging.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/terms.hpp"

namespace tervane_app::live::terms {

bool must_ask(const std::optional<std::uint32_t>& terms_accepted) { return terms_accepted.value_or(0) == 0; }

void ask(const wiring::Wiring& wiring, QWidget* window) {
  if (!wiring.worker.pool || !wiring.worker.service) return;
  auto task = wiring.worker.spawn(
      [service = wiring.worker.service] { return must_ask(service->settings_operations().settings().terms_accepted); });
  // The window can be destroyed while the worker reads. The guarded pointer is then null and the
  // callback stops.
  QPointer<QWidget> main(window);
  tervane_ui::runtime::answer<bool>(std::move(task), nullptr, [wiring, main](std::optional<bool> asking) {
    if (!asking || !main) return;
    if (!*asking) {
      announce(wiring, main);
      return;
    }
    tervane_ui::terms::show(
        tervane_ui::terms::Answers{.agree = [wiring, main] { accept(wiring, main); },
                                   .quit = [quit = wiring.quit] {
                                     if (quit) quit();
                                   }},
        main, tervane_ui::terms::game_site);
  });
}

void accept(const wiring::Wiring& wiring, QWidget* window) {
  if (!wiring.worker.pool || !wiring.worker.service) return;
  auto task = wiring.worker.spawn([service = wiring.worker.service] {
    return service->settings_operations().accept_terms();
  });
  QPointer<QWidget> main(window);
  tervane_ui::runtime::answer<tervane_core::Result<void>>(
      std::move(task), nullptr, [wiring, main](std::optional<tervane_core::Result<void>> saved) {
        // Two layers: an empty optional means that no answer came and passes without a log line,
        // while a Result holding an error is logged.
        if (saved && !*saved) {
          logging::logger("tervanex::live::terms")
              ->warn("could not remember that the terms were agreed to: {}", saved->error().message());
        }
        if (main) announce(wiring, main);
      });
}

}  // namespace tervane_app::live::terms
