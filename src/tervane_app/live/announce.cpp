/*
 * Decides on a worker whether release notes are due and shows them from the answer callback. The
 * worker compares the stored version with the running one, stores the running one, and returns the
 * older value in Seen. The callback needs that value to pick the releases, and by then the setting
 * no longer holds it.
 */
#include "tervane_app/live/announce.hpp"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include <spdlog/spdlog.h>

#include "tervane_app/live/wiring.hpp"
#include "tervane_app/logging.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/version.hpp"
#include "tervane_ui/release_notes/dialog.hpp"
#include "tervane_ui/release_notes/notes.hpp"
#include "tervane_ui/runtime/answer.hpp"

namespace tervane_app::live {
namespace {

// What the last start showed: nothing to announce, or the version seen before (none at all
// when no notes were ever shown).
struct Seen {
  bool announce = false;
  std::optional<std::string> before;
};

}  // namespace

void announce(const wiring::Wiring& wiring, QWidget* window) {
  if (!wiring.worker.pool || !wiring.worker.service) return;
  auto task = wiring.worker.spawn([service = wiring.worker.service] {
    auto& settings = service->settings_operations();
    std::optional<std::string> seen = settings.settings().release_notes_seen;
    // An empty optional never equals the running version, so a start with nothing stored goes on
    // to announce.
    if (seen == tervane_core::launcher_version) return Seen{};
    // A failed write costs a warning only; the notes are still announced.
    if (auto stored = settings.set_release_notes_seen(tervane_core::launcher_version); !stored) {
      logging::logger("tervanex::live::update")
          ->warn("could not remember the shown release notes: {}", stored.error().message());
    }
    return Seen{true, std::move(seen)};
  });
  // The window can be deleted while the worker runs; the weak pointer then reads null.
  QPointer<QWidget> main(window);
  tervane_ui::runtime::answer<Seen>(std::move(task), nullptr, [wiring, main](std::optional<Seen> seen) {
    if (!seen || !seen->announce || !main) return;
    const auto releases = tervane_ui::release_notes::since(seen->before, tervane_core::launcher_version);
    tervane_ui::release_notes::dialog::show(releases, false, main, wiring.worker.service->endpoints().tervane_site);
  });
}

}  // namespace tervane_app::live
