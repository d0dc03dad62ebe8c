/*
 * Turns requests for new games into dialogs and background jobs on the launcher service. `answer`
 * routes a live request to the form, the pack picker or the dropped-file import. Each form gets a
 * shared host function that sends version loads to `answer_versions` and a `Submit` to the code
 * that carries it out. Service calls run in the work part of `runtime::job`; its last function
 * takes the result to the form, the toasts and the signals. Forms, windows and the controller are
 * held through `QPointer`, because they may be gone before a result arrives.
 */
#include "tervane_ui/features/new_game/create.hpp"

#include <QFileDialog>
#include <QMetaObject>
#include <cstdint>
#include <memory>
#include <variant>

#include <spdlog/spdlog.h>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/new_game_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_ui/features/new_game/form_view.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace tervane_ui::features::new_game {

// Judges the name alone and never opens the file, so a broken archive passes here and fails later
// in its import job. Only the text after the last dot counts: "Pack.MRPACK" gives "mrpack" and is
// taken, "pack.zip.part" gives "part" and is refused.
bool importable(const std::filesystem::path& path) {
  const std::string name = tervane_core::display(path.filename());
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;  // a leading dot is no extension
  const std::string extension = tervane_text::ascii_lower(std::string_view(name).substr(dot + 1));
  return extension == "zip" || extension == "mrpack";
}

// Each load is a job aimed at the form, so its result function gets a live `NewGameForm&`.
// Failures are handed over too, as an unexpected value, so the picker leaves its loading state and
// can show the reason.
void answer_versions(const runtime::Worker& worker, QPointer<NewGameForm> form, const NewGameIntent& request) {
  if (!form || !worker.pool) return;
  using tervane_core::ServiceError;
  if (std::holds_alternative<intent::LoadGameVersions>(request)) {
    using Listed = tervane_core::Result<std::vector<tervane_minecraft::CatalogEntry>>;
    // The work captures only the service; the form is touched in the result function alone.
    runtime::job(
        worker, form.data(), {}, std::nullopt,
        [service = worker.service]() -> Listed { return tervane_core::launcher_service::game_versions(*service); },
        [](NewGameForm& target, Listed listed) {
          if (listed) {
            target.game_versions_arrived(std::move(*listed));
          } else {
            spdlog::warn("could not read the game version list: {}", listed.error().message());
            target.game_versions_arrived(std::unexpected(
                Failure{std::string(i18n::text("new-game-read-game-versions")), listed.error().message()}));
          }
        });
    return;
  }
  if (const auto* load = std::get_if<intent::LoadLoaderVersions>(&request)) {
    using Listed = tervane_core::Result<std::vector<LoaderVersion>>;
    // The game version and loader are copied into both functions, since `request` is only a
    // reference and the job outlives this call.
    runtime::job(
        worker, form.data(), {}, std::nullopt,
        [service = worker.service, game = load->game_version, loader = load->loader]() -> Listed {
          return tervane_core::launcher_service::loader_versions(*service, game, loader);
        },
        [game = load->game_version, loader = load->loader](NewGameForm& target, Listed listed) {
          if (listed) {
            // The answer carries the loader and game version it was asked for, so the form can
            // tell which choice it belongs to.
            target.loader_versions_arrived(loader, game, std::move(*listed));
            return;
          }
          spdlog::warn("could not read the {} versions for {}: {}", live::loader_label(loader), game,
                       listed.error().message());
          target.loader_versions_arrived(
              loader, game,
              std::unexpected(Failure{i18n::current_loader().format("new-game-read-loader-versions",
                                                                    {{"loader", live::loader_label(loader)}}),
                                      listed.error().message()}));
        });
  }
}

void open_runtime_change(const runtime::Worker& worker, QWidget* window, const RuntimeChange& runtime,
                         std::function<void(const NewGameRequest& request, QWidget* window)> change) {
  if (!worker.pool || window == nullptr) return;
  // The host is built before the form, so it shares this holder, which is filled right after the
  // form is made. It is a weak pointer inside: the form holds the host, and the host must not keep
  // the form alive in return.
  auto made = std::make_shared<QPointer<NewGameForm>>();
  auto host = std::make_shared<const std::function<void(NewGameIntent, QWidget*)>>(
      [made, worker, change = std::move(change)](NewGameIntent intent, QWidget* form_window) {
        if (auto* submit = std::get_if<intent::Submit>(&intent)) {
          // The page answers at once and does the change itself, with its own progress.
          if (*made) (*made)->finish_submit();
          // `intent` is this function's own value, so the request can still be read after
          // `finish_submit` has closed the dialog.
          if (change) change(submit->request, form_window);
          return;
        }
        answer_versions(worker, *made, intent);
      });
  auto* form = new NewGameForm(std::move(host));
  *made = form;
  // Set before the dialog opens, so the form starts in change mode on the game's present setup.
  form->set_runtime(runtime);
  if (open_form_dialog(form, window)) form->open(window);
}

// Handles three kinds of request; any other kind only has its index passed to `keep_waiting`.
void NewGame::answer(live::LiveIntent intent, QWidget* window) {
  if (auto* files = std::get_if<live::intent::ImportFiles>(&intent)) {
    import_files(files->paths, window);
  } else if (std::holds_alternative<live::intent::OpenNewGame>(intent)) {
    open(window);
  } else if (std::holds_alternative<live::intent::ImportPack>(intent)) {
    import_pack(window);
  } else {
    keep_waiting(intent.index());
  }
}

void NewGame::open(QWidget* window) {
  if (!has_worker()) return;
  QPointer<QWidget> where(window);
  QPointer<NewGame> self(this);
  // The queued call returns before any form exists. The window or the controller may be destroyed
  // in between, so both are checked again inside.
  QMetaObject::invokeMethod(
      this,
      [self, where] {
        if (!self || !where) return;
        // The host needs the form it answers, which exists only after the host.
        auto made = std::make_shared<QPointer<NewGameForm>>();
        // The worker is copied when the dialog opens and serves its version loads. A `Submit` goes
        // through `create` instead, which checks the controller's worker at that moment.
        auto host = std::make_shared<const std::function<void(NewGameIntent, QWidget*)>>(
            [self, made, worker = self->worker()](NewGameIntent intent, QWidget* form_window) {
              if (auto* submit = std::get_if<intent::Submit>(&intent)) {
                if (self) self->create(submit->request, form_window, *made);
                return;
              }
              answer_versions(worker, *made, intent);
            });
        auto* form = new NewGameForm(std::move(host));
        *made = form;
        if (open_form_dialog(form, where)) form->open(where);
      },
      Qt::QueuedConnection);
}

// `form` may be null: the game is then created all the same, and the outcome shows only in the
// toasts and signals. A failure with no form leaves no trace here.
void NewGame::create(const NewGameRequest& request, QWidget* window, QPointer<NewGameForm> form) {
  if (!has_worker()) return;
  QPointer<QWidget> where(window);
  using Made = tervane_core::Result<tervane_core::instances::InstanceRecord>;
  // No busy function is passed, unlike in `install` and `import_file`; the result function emits
  // `busy` once itself.
  runtime::job(
      worker(), this, {}, std::nullopt,
      [service = worker().service, request]() -> Made {
        return service->instance_library().create_instance(request.name, request.game_version, request.loader,
                                                           request.loader_version);
      },
      [form, where, install_now = request.install_now](NewGame& controller, Made made) {
        if (!made) {
          // The dialog stays as it was, so the user can try again.
          if (form) form->fail_submit({std::string(i18n::text("new-game-create-failed")), made.error().message()});
          return;
        }
        // The form may have closed while the job ran; the game exists by now, so the toast and
        // signals follow regardless.
        if (form) form->finish_submit();
        toast::post(toast::Toast::success(i18n::current_loader().format(
            install_now ? "new-game-created-downloading" : "new-game-created", {{"name", made->name}})));
        emit controller.busy();
        // `install` only starts a job, so `made` goes out without waiting for the download. The
        // worker is checked again because `install` does not check it.
        if (install_now && controller.has_worker()) controller.install(made->id);
        emit controller.made(made->id, where);
      });
}

// The caller must make sure there is a worker. `downloaded` is emitted after a failure as well, so
// a listener can't take it as proof that the files are there.
void NewGame::install(const std::string& game) {
  runtime::job(
      worker(), this, [](NewGame& controller) { emit controller.busy(); }, std::nullopt,
      [service = worker().service, game]() -> tervane_core::Result<void> {
        return tervane_core::launcher_service::download_game_files(*service, game);
      },
      [game](NewGame& controller, tervane_core::Result<void> done) {
        if (!done) {
          toast::post(toast::Toast::error(std::string(i18n::text("new-game-download-failed")))
                          .technical(done.error().message()));
        }
        emit controller.downloaded(game);
      });
}

void NewGame::import_pack(QWidget* window) {
  QPointer<NewGame> self(this);
  QPointer<QWidget> where(window);
  // The choice arrives later, so the controller and window are held weakly. The path goes straight
  // to `import_file`, past the extension check of `import_files`.
  auto chosen = [self, where](const std::filesystem::path& path) {
    if (self) self->import_file(path, where);
  };
  const std::string prompt(i18n::text("new-game-import-pack-prompt"));
  if (choose_file_) {
    choose_file_(window, prompt, std::move(chosen));
    return;
  }
  // Window-modal without a loop of its own; any file, for the archive decides its kind.
  auto* dialog = new QFileDialog(window, QString::fromStdString(prompt));
  dialog->setFileMode(QFileDialog::ExistingFile);
  // The dialog deletes itself on closing, whether a file was picked or not. Cancelling emits no
  // `fileSelected`, so `chosen` is not called.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& file) {
    if (!file.isEmpty()) chosen(std::filesystem::path(file.toStdU16String()));
  });
  dialog->open();
}

void NewGame::import_files(const std::vector<std::filesystem::path>& paths, QWidget* window) {
  // Records that a name was importable, not that an import worked. With one zip and one text file
  // the text file is skipped silently; the toast comes only when every path was skipped, or the
  // list is empty.
  bool any = false;
  for (const auto& path : paths) {
    if (!importable(path)) continue;
    any = true;
    import_file(path, window);
  }
  if (!any) toast::post(toast::Toast::info(std::string(i18n::text("library-drop-unsupported"))));
}

void NewGame::import_file(const std::filesystem::path& path, QWidget* window) {
  if (!has_worker()) return;
  const std::string name = tervane_core::display(path.filename());
  QPointer<QWidget> where(window);
  // The new game and how many of its files must be fetched by hand.
  struct Made {
    tervane_core::instances::InstanceRecord record;
    std::size_t by_hand = 0;
  };
  using Imported = tervane_core::Result<Made>;
  runtime::job(
      worker(), this, [](NewGame& controller) { emit controller.busy(); },
      toast::Toast::info(i18n::current_loader().format("library-import-game-started", {{"name", name}})),
      [service = worker().service, path]() -> Imported {
        // This call decides by the archive itself; the name from outside serves only the toasts.
        auto record = service->instance_library().import_file(path);
        if (!record) return std::unexpected(std::move(record.error()));
        // A list that cannot be read counts as none: the game is there either way.
        auto pending = service->content().pending_downloads(record->id);
        // The record is moved only here, after `pending_downloads` has used its id.
        return Made{.record = std::move(*record), .by_hand = pending ? pending->size() : 0};
      },
      [name, where](NewGame& controller, Imported result) {
        // The id is copied first because `install_outcome` below takes `result` by move. It stays
        // empty on failure, which is what keeps `made` from being emitted at the end.
        std::string id = result ? result->record.id : std::string();
        // A game with files left to fetch by hand gets a sticky notice with their count in place
        // of the success toast. Zero files and failures both go to `install_outcome`.
        if (result && result->by_hand > 0) {
          toast::post(
              toast::Toast::info(i18n::current_loader().format("discover-modpack-missing",
                                                               {{"name", result->record.name},
                                                                {"count", static_cast<std::int64_t>(result->by_hand)}}))
                  .sticky());
        } else {
          toast::post(toast::install_outcome(
              std::move(result),
              [](const Made& made) {
                return i18n::current_loader().format("new-game-import-pack-done", {{"name", made.record.name}});
              },
              i18n::current_loader().format("library-import-game-failed", {{"name", name}})));
        }
        if (!id.empty()) emit controller.made(id, where);
      });
}

}  // namespace tervane_ui::features::new_game
