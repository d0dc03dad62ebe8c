/*
 * Runs the game page's content reads on the worker and turns files picked in the open panel into
 * an intent for the page. Each job gets its own copies of the strings and of `reads` and does not
 * touch the page; the answer is handed over afterwards, once the page is known to be still there.
 * A version list can lead straight on to a changelog read.
 */
#include "tervane_ui/features/game/content_reads.hpp"

#include <utility>

#include "tervane_ui/features/game/load.hpp"
#include "tervane_ui/features/game/write.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/answer.hpp"

namespace tervane_ui::features::game {

namespace {

namespace intent = instance_detail::intent;
}  // namespace

// When `reads->versions` is unset this returns before any job starts, and the page hears nothing.
void load_versions(const GameWork& work, const QPointer<InstanceDetailView>& page, const std::string& source,
                   const std::string& project) {
  if (!work.reads->versions) return;
  auto task = work.worker.spawn([reads = work.reads, source, project] { return reads->versions(source, project); });
  task.when_finished([task, work, page, project]() mutable {
    auto answer = answer_of(task.take());
    if (!page) return;
    // The preselected version's changelog follows at once, without marking the page busy.
    if (auto wanted = page->versions_arrived(project, std::move(answer))) {
      load_changelog(work, page, wanted->source, wanted->project, wanted->version);
    }
  });
}

void load_changelog(const GameWork& work, const QPointer<InstanceDetailView>& page, const std::string& source,
                    const std::string& project, const std::string& version) {
  if (!work.reads->changelog) return;
  auto task = work.worker.spawn(
      [reads = work.reads, source, project, version] { return reads->changelog(source, project, version); });
  task.when_finished([task, page, project, version]() mutable {
    auto answer = answer_of(task.take());
    if (page) page->changelog_arrived(project, version, answer);
  });
}

// Only a list that was read is handed over; after a failed read the page keeps the pending
// downloads it had.
void load_pending(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page) {
  if (!work.reads->pending || !page) return;
  auto task = work.worker.spawn([reads = work.reads, id] { return reads->pending(id); });
  runtime::answer<std::vector<tervane_core::instances::modpack::PendingDownload>>(
      std::move(task), page, [page](auto list) {
        if (list && page) page->set_pending_downloads(std::move(*list));
      });
}

void pick_files(const GameWork& work, const QPointer<InstanceDetailView>& page, QWidget* window,
                std::optional<std::uint8_t> kind) {
  if (!page) return;
  auto& panels = work.panels != nullptr ? *work.panels : platform::panels();
  platform::OpenOptions options;
  options.several = true;
  // Tests whether a kind was given, not its value, so a kind of 0 still means content files.
  options.prompt = std::string(i18n::text(kind ? "instance-content-add-files" : "instance-pending-add"));
  // The window can go away while the panel is open; `where.data()` is then null.
  QPointer<QWidget> where(window);
  // The panel answers later; the page may be gone by then.
  panels.open(options, [page, where, kind](std::vector<std::filesystem::path> paths) {
    if (paths.empty() || !page) return;
    using instance_detail::InstanceIntent;
    // Only the chosen branch is evaluated, so `paths` is moved once.
    InstanceIntent write = kind ? InstanceIntent(intent::AddContentFiles{.paths = std::move(paths), .kind = *kind})
                                : InstanceIntent(intent::AddPendingFiles{.paths = std::move(paths)});
    // Through `send`: the write keeps the page busy while it runs, like any other operation.
    page->send(std::move(write), where.data());
  });
}

}  // namespace tervane_ui::features::game
