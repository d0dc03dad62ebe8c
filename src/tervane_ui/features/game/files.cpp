/*
 * Sends a game page's reads to the worker pool and brings their answers back, and opens the panels
 * and forms that come before a write. A read copies the reads handle, the id and its argument into
 * the job; the finish callback then takes the result and tests the page or window pointer before
 * using it, since either may have closed meanwhile. The forms and the world picker do not write
 * anything themselves: they wrap the player's choice in an intent and send it back through
 * `dispatch` with the same work, id and page.
 */
#include "tervane_ui/features/game/files.hpp"

#include <QMetaObject>
#include <utility>
#include <vector>

#include "tervane_ui/features/game/dispatch.hpp"
#include "tervane_ui/features/new_game/create.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/settings_dialog/export_form.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::game::files {

// The failure toast keeps the translated sentence as its message and puts the error's own text in
// the technical details.
void tell_export(const tervane_core::Result<void>& written, const std::filesystem::path& path) {
  if (written) {
    i18n::Args args;
    args.insert_or_assign("path", i18n::fluent::Arg(path.string()));
    toast::post(toast::Toast::success(i18n::current_loader().format("logs-saved", args)));
    return;
  }
  toast::post(toast::Toast::error(std::string(i18n::text("logs-export-failed"))).technical(written.error().message()));
}

std::filesystem::path save_folder(const GameWork& work) { return platform::save_panel_folder(work.data_root); }

// Cuts one ending, and only in lower case: "a.log.gz" gives "a.log", "a.gz.gz" gives "a.gz",
// "a.GZ" stays whole, and ".gz" alone leaves an empty name.
std::string suggested_log_name(std::string_view file) {
  if (file.size() >= 3 && file.ends_with(".gz")) file.remove_suffix(3);
  return std::string(file);
}

void open_crash(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                const std::string& file) {
  auto task = work.worker.spawn([reads = work.reads, id, file] { return reads->crash(id, file); });
  // The callback holds the task itself, because the result is taken out of it once the job is
  // done.
  task.when_finished([task, page, file]() mutable {
    auto answer = answer_of(task.take());
    if (page) page->crash_arrived(file, std::move(answer));
  });
}

void open_folder(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                 const std::string& folder) {
  auto task = work.worker.spawn([reads = work.reads, id, folder] { return reads->folder(id, folder); });
  task.when_finished([task, page, folder]() mutable {
    auto outcome = task.take();
    if (!page) return;
    // Two kinds of failure meet here: a job that ended without a result fails the whole Files
    // section with the join error's text, while whatever the read returned goes to `files_arrived`
    // with the folder it was asked for.
    page->arrived(outcome ? files_arrived(std::move(*outcome), folder)
                          : instance_detail::failed(Section::Files, runtime::from_join(outcome.error()).message()));
  });
}

void ping_server(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                 const std::string& address) {
  auto task = work.worker.spawn([reads = work.reads, id, address] { return reads->ping(id, address); });
  task.when_finished([task, page, address]() mutable {
    auto answer = answer_of(task.take());
    // The address travels with the answer, so with several pings in flight each answer still names
    // its server.
    if (page) page->server_status_arrived(address, std::move(answer));
  });
}

void copy_screenshot(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                     const std::string& file) {
  auto task = work.worker.spawn([reads = work.reads, id, file] { return reads->screenshot(id, file); });
  task.when_finished([task, page, copy = work.copy_image]() mutable {
    auto answer = answer_of(task.take());
    // Without the page neither the clipboard nor the toasts are touched.
    if (!page) return;
    if (!answer) {
      toast::post(
          toast::Toast::error(std::string(i18n::text("instance-screenshot-copy-failed"))).technical(answer.error()));
      return;
    }
    // This is a view into `answer`, which must stay alive until the copy call below returns.
    const auto bytes = std::as_bytes(std::span(*answer));
    // An empty `copy` selects the platform clipboard. False means that the bytes arrived but were
    // not copied, so this toast carries a fixed detail instead of a read error.
    if (!(copy ? copy(bytes) : platform::copy_image(bytes))) {
      toast::post(toast::Toast::error(std::string(i18n::text("instance-screenshot-copy-failed")))
                      .technical(std::string(unreadable_screenshot_text)));
      return;
    }
    toast::post(toast::Toast::success(std::string(i18n::text("instance-screenshot-copied"))));
  });
}

void export_log(const GameWork& work, const std::string& id, const std::optional<std::string>& crash) {
  auto& panels = work.panels != nullptr ? *work.panels : platform::panels();
  const std::string name = crash ? *crash : "latest-log.txt";
  platform::pick_save_path(
      panels, save_folder(work), name,
      [worker = work.worker, reads = work.reads, id, crash](std::optional<std::filesystem::path> path) {
        // A cancelled panel starts no job and posts no toast.
        if (!path) return;
        auto task = worker.spawn([reads, id, crash, path = *path] { return reads->export_log(id, crash, path); });
        task.when_finished([task, path = *path]() mutable {
          auto outcome = task.take();
          // A cut-off job has no result of its own; its join error is turned into the same type,
          // so `tell_export` reports both kinds of failure alike.
          tell_export(outcome ? std::move(*outcome) : std::unexpected(runtime::from_join(outcome.error())), path);
        });
      });
}

void open_export(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                 QWidget* window) {
  auto task = work.worker.spawn([reads = work.reads, id] { return reads->export_choices(id); });
  // The page pointer decides whether a failed read is told, and the window pointer whether the
  // form can open. `work` is copied because the form's submit handler needs it long after this
  // call.
  task.when_finished([task, work, id, page, where = QPointer<QWidget>(window)]() mutable {
    auto answer = answer_of(task.take());
    if (!answer) {
      if (page) {
        toast::post(
            toast::Toast::error(std::string(i18n::text("instance-export-unavailable"))).technical(answer.error()));
      }
      return;
    }
    if (!where) return;
    settings_dialog::ExportForm::open(
        where, settings_dialog::ExportSelection(std::move(answer->name), answer->top, answer->folders),
        [work, id, page](settings_dialog::ExportSpec spec, QWidget* form_window) {
          dispatch(work, id, page,
                   instance_detail::InstanceIntent(instance_detail::intent::ExportPack{.spec = std::move(spec)}),
                   form_window);
        });
  });
}

void open_runtime_change(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                         QWidget* window) {
  if (!page || window == nullptr) return;
  const auto& held = page->record();
  if (!held) return;
  // This reference points into the page, so the fields are copied into `runtime` now; the form
  // opens on a later turn of the event loop, when the page may have changed or gone.
  const auto& record = *held;
  new_game::RuntimeChange runtime{
      .game_version = record.game_version,
      .loader_version = record.loader_version,
      .loader = record.loader,
      .snapshot = [work, id, page](QWidget* form_window) {
        dispatch(work, id, page, instance_detail::InstanceIntent(instance_detail::intent::CreateSnapshotNow{}),
                 form_window);
      }};
  QPointer<QWidget> where(window);
  // After the event that asked: the page's own menu or alert may still be closing.
  QMetaObject::invokeMethod(
      window,
      [work, id, page, where, runtime = std::move(runtime)] {
        if (!where) return;
        new_game::open_runtime_change(work.worker, where, runtime,
                                      [work, id, page](const new_game::NewGameRequest& request, QWidget* form_window) {
                                        dispatch(work, id, page,
                                                 instance_detail::InstanceIntent(instance_detail::intent::ChangeRuntime{
                                                     .game_version = request.game_version,
                                                     .loader_version = request.loader_version,
                                                     .loader = request.loader}),
                                                 form_window);
                                      });
      },
      Qt::QueuedConnection);
}

void import_world(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                  QWidget* window) {
  auto& panels = work.panels != nullptr ? *work.panels : platform::panels();
  platform::OpenOptions options;
  options.prompt = std::string(i18n::text("instance-import-world-prompt"));
  options.start = save_folder(work);
  QPointer<QWidget> where(window);
  // The panel may answer after this function has returned, hence the copies and the weak pointers.
  panels.open(options, [work, id, page, where](std::vector<std::filesystem::path> chosen) {
    // One world at a time: any further files are dropped.
    if (chosen.empty()) return;
    // The window passed on is null if it closed while the panel was open.
    dispatch(
        work, id, page,
        instance_detail::InstanceIntent(instance_detail::intent::ImportWorldFrom{.path = std::move(chosen.front())}),
        where.data());
  });
}

}  // namespace tervane_ui::features::game::files
