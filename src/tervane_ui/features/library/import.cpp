// Games brought over from another launcher's folder: the folder question, the detection, the
// picker when there are several, and one import job per chosen game.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_ui/features/library/library_actions.hpp"
#include "tervane_ui/features/library/picker.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace tervane_ui::features::library {

using tervane_core::Result;
using tervane_core::instances::InstanceRecord;

// The panel and the detection both answer later, so each step carries guarded pointers to the
// library and the window instead of `this`. The worker is copied into the panel's callback, which
// lets detection start without reading the library again.
void Library::import_game(QWidget* window) {
  if (!has_worker()) return;
  QPointer<Library> self(this);
  QPointer<QWidget> where(window);
  const platform::OpenOptions options{
      .folders = true, .several = false, .prompt = std::string(i18n::text("library-import-game-prompt")), .start = {}};
  platform::pick_path(
      panels_ != nullptr ? *panels_ : platform::panels(), options,
      [self, where, worker = worker()](std::optional<std::filesystem::path> folder) {
        // A cancelled panel arrives as no folder, and the import ends here without a toast.
        if (!folder || folder->empty()) return;
        using Found = Result<std::vector<FoundGame>>;
        // The work holds its own copies of the service handle and the folder, so it does not
        // depend on this callback's variables still existing.
        auto task = worker.spawn(
            [service = worker.service, folder = *folder]() -> Found { return service->instance_library().detect_games(folder); });
        // Not held by the library: a picker may still open after the library is gone, and
        // then imports nothing.
        runtime::answer<Found>(std::move(task), nullptr, [self, where](std::optional<Found> found) {
          if (!found) return;  // stopped: `answer` has said so; cancelled: nothing to say
          // There are two layers to open: the optional says whether there is an answer at all, the
          // result inside it whether detection succeeded.
          if (!*found) {
            toast::post(toast::Toast::error(std::string(i18n::text("library-import-game-none")))
                            .technical(found->error().message()));
            return;
          }
          // A single game leaves nothing to choose, so it is imported at once and the picker is
          // skipped.
          if ((*found)->size() == 1) {
            if (self) self->bring_over(std::move(**found));
            return;
          }
          open_game_picker(where.data(), std::move(**found), [self](std::vector<FoundGame> chosen, QWidget*) {
            if (self) self->bring_over(std::move(chosen));
          });
        });
      });
}

// Starts a separate job for each game, so one that fails does not stop the others. The worker is
// checked again because time has passed since `import_game` checked it.
void Library::bring_over(std::vector<FoundGame> games) {
  if (!has_worker()) return;
  for (auto& game : games) {
    // Copied before `game` is moved into the work, because the started and failed messages still
    // need the name.
    const std::string name = game.name;
    runtime::job(
        worker(), this, [](Library& library) { emit library.changed(); },
        toast::Toast::info(i18n::current_loader().format("library-import-game-started", {{"name", name}})),
        [service = worker().service, game = std::move(game)]() -> Result<InstanceRecord> {
          return service->instance_library().import_game(game);
        },
        [name](Library&, Result<InstanceRecord> result) {
          toast::post(toast::outcome(
              std::move(result),
              [](const InstanceRecord& made) {
                // Success names the game as the library recorded it; a failure has no record and
                // falls back on the name that was found.
                return i18n::current_loader().format("library-import-game-done", {{"name", made.name}});
              },
              i18n::current_loader().format("library-import-game-failed", {{"name", name}})));
        });
  }
}

}  // namespace tervane_ui::features::library
