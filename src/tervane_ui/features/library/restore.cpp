// A backup restored as a new game: the file question, then one job whose core side is an
// activity task the activity page can cancel and retry.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_ui/features/library/library_actions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace tervane_ui::features::library {

using tervane_core::Result;
using tervane_core::instances::InstanceRecord;

void Library::restore_backup(QWidget* /*window*/) {
  // A file chosen without a worker would be dropped: the panel is not worth showing.
  if (!has_worker()) return;
  QPointer<Library> self(this);
  // No file-type filter: the core tells a backup by what the archive holds.
  const platform::OpenOptions options{
      .folders = false, .several = false, .prompt = std::string(i18n::text("library-restore-prompt")), .start = {}};
  platform::pick_path(panels_ != nullptr ? *panels_ : platform::panels(), options,
                      [self](std::optional<std::filesystem::path> archive) {
                        if (!archive || archive->empty() || !self) return;
                        self->restore(*archive);
                      });
}

void Library::restore(const std::filesystem::path& archive) {
  if (!has_worker()) return;
  runtime::job(
      worker(), this, [](Library& library) { emit library.changed(); },
      toast::Toast::info(std::string(i18n::text("library-restore-started"))),
      [service = worker().service, archive]() -> Result<InstanceRecord> {
        return service->instance_library().restore_backup(archive);
      },
      [](Library&, Result<InstanceRecord> result) {
        toast::post(toast::outcome(
            std::move(result),
            [](const InstanceRecord& made) {
              return i18n::current_loader().format("library-restore-done", {{"name", made.name}});
            },
            std::string(i18n::text("library-restore-failed"))));
      });
}

}  // namespace tervane_ui::features::library
