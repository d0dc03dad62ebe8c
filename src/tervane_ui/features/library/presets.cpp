/*
 * Turns a request from the presets tab into a background read, a dialog and a background write.
 * `preset` picks the path by the request's type; paths that need data go through `in_window` or
 * `with_preset`, which come back with the page and the window still checked. A confirmed dialog
 * packs its write into a closure for `preset_write`, which reports to the dialog and then emits
 * `changed`. Page, window and dialog are held by QPointer across these waits because they can be
 * destroyed meanwhile, and the closures run on the worker capture the service and copied values,
 * not the page.
 */
#include "tervane_ui/features/library/presets.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/launcher_service/game_settings_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_ui/features/library/library_actions.hpp"
#include "tervane_ui/game_settings/option_dialog.hpp"
#include "tervane_ui/game_settings/preset_dialogs.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::library {

namespace presets_writes {

using tervane_core::Result;
using tervane_core::game_settings::GameSettingsError;
using tervane_core::game_settings::SettingsPreset;

std::string detailed(std::string_view id, const tervane_core::ServiceError& error) {
  return i18n::current_loader().format(id, {{"detail", error.message()}});
}

std::string named(std::string_view id, const std::string& name) {
  return i18n::current_loader().format(id, {{"name", name}});
}

}  // namespace presets_writes

std::string presets::preset_failure(const tervane_core::ServiceError& error) {
  // A null pointer here means the error wraps some other kind, which gets the general wording with
  // its own message.
  const auto* settings = error.wrapped<presets_writes::GameSettingsError>();
  if (settings != nullptr && settings->is(presets_writes::GameSettingsError::Kind::Stale)) {
    return std::string(i18n::text("preset-stale"));
  }
  return presets_writes::detailed("preset-save-failed-detail", error);
}

// Spawns `work` on the worker and passes its value to `apply` with the page and window. `stopped`,
// if given, runs instead when the work ends without a value. Without a worker or a window nothing
// is started and neither callback runs, so a caller must not count on an answer.
template <class Work, class Apply>
void Library::in_window(QWidget* window, Work work, Apply apply, std::function<void(Library&, QWidget*)> stopped) {
  if (!has_worker() || window == nullptr) return;
  using T = std::invoke_result_t<Work&>;
  // The work may outlast both the window and the page; QPointer turns null when its object is
  // destroyed, so the answer can tell.
  QPointer<QWidget> where(window);
  QPointer<Library> page(this);
  runtime::answer<T>(worker().spawn(std::move(work)), nullptr,
                     [where, page, apply = std::move(apply), stopped = std::move(stopped)](std::optional<T> value) {
                       // Once the application is closing, or either object is gone, the answer is
                       // dropped: not even `stopped` runs, since it too needs a live page and
                       // window.
                       if (QCoreApplication::closingDown() || !where || !page) return;
                       if (value) {
                         apply(*page, std::move(*value), where.data());
                       } else if (stopped) {
                         stopped(*page, where.data());
                       }
                     });
}

// Reads the presets afresh and gives `opener` the one with this id, so a dialog starts from stored
// data and not from what the page last drew. If the read fails or the id is absent, a toast says
// so and `opener` is not called.
template <class Opener>
void Library::with_preset(std::int64_t id, QWidget* window, Opener opener) {
  in_window(
      window, [service = worker().service] { return service->game_settings().settings_presets(); },
      [id, opener = std::move(opener)](
          Library& library, tervane_core::Result<std::vector<tervane_core::game_settings::SettingsPreset>> stored,
          QWidget* where) {
        if (!stored) {
          toast::post(toast::Toast::error(presets_writes::detailed("preset-load-failed-detail", stored.error())));
          return;
        }
        // The loop variable is a non-const reference so that the match can be moved out of the
        // list, which is discarded right after.
        for (tervane_core::game_settings::SettingsPreset& preset : *stored) {
          if (preset.id == id) {
            opener(library, std::move(preset), where);
            return;
          }
        }
        // A preset deleted since the page was drawn ends up here and is worded like a stale write.
        toast::post(toast::Toast::error(std::string(i18n::text("preset-stale"))));
      });
}

// Runs a write and turns its result into the dialog's outcome. `success` supplies the message and
// may also change the page, as choosing a new preset does; it runs before the dialog is told and
// before `changed` is emitted. `dialog` may be null, and then only the page side happens.
template <class T, class Dialog, class Success>
void Library::preset_write(QWidget* window, QPointer<Dialog> dialog, std::function<tervane_core::Result<T>()> work,
                           Success success) {
  in_window(
      window, std::move(work),
      [dialog, success = std::move(success)](Library& library, tervane_core::Result<T> result, QWidget* where) {
        game_settings::form::Outcome outcome;
        if (!result) {
          outcome = game_settings::form::Outcome::failure(presets::preset_failure(result.error()));
        } else if constexpr (std::is_void_v<T>) {
          // A void result has no value to pass on, so `success` takes the page alone. The branch
          // must be chosen at compile time because `*result` could not be passed as an argument
          // for void.
          outcome = game_settings::form::Outcome::success(success(library));
        } else {
          outcome = game_settings::form::Outcome::success(success(library, *result));
        }
        // The user may have closed the dialog while the write ran; the write still counts, so the
        // signal below is sent either way.
        if (dialog) dialog->finished(outcome, where);
        // Sent after a failure too: a stale refusal means that the page's data is out of date and
        // has to be read again.
        emit library.changed();
      },
      // A write cut off before it answered may or may not have landed: say so and read again,
      // rather than leave the dialog sending.
      [dialog](Library& library, QWidget* where) {
        if (dialog)
          dialog->finished(game_settings::form::Outcome::failure(std::string(i18n::text("common-work-stopped"))),
                           where);
        emit library.changed();
      });
}

// Negative ids are stored as 0, the same mapping the view applies to the ids in its rows: -1
// becomes 0, while 7 stays 7.
void Library::choose_preset(std::int64_t preset) {
  preset_choice_ = preset < 0 ? 0 : preset;
  redraw();
}

// Serves both rename and copy. Each branch yields the id of the preset to choose afterwards, the
// new one for a copy and the same one for a rename, so a single success handler fits both.
void Library::name_preset(bool copy, const tervane_core::game_settings::SettingsPreset& preset, const std::string& name,
                          const QPointer<game_settings::preset_dialogs::NamePreset>& dialog, QWidget* window) {
  if (!has_worker()) return;
  auto service = worker().service;
  std::function<tervane_core::Result<std::int64_t>()> work;
  if (copy) {
    // Only the id is sent, so the service copies what is stored when the work runs. A value
    // changed since `preset` was read is therefore carried into the copy.
    work = [service, id = preset.id, name] { return service->game_settings().copy_settings_preset(id, name); };
  } else {
    // A rename sends the whole snapshot back with just the name replaced. The lambda is mutable
    // because it edits its own copy, and it returns the id itself as the edit's value is not used.
    work = [service, update = preset, name]() mutable -> tervane_core::Result<std::int64_t> {
      update.name = name;
      if (auto stored = service->game_settings().edit_settings_preset(update); !stored) {
        return std::unexpected(stored.error());
      }
      return update.id;
    };
  }
  preset_write<std::int64_t>(window, dialog, std::move(work), [copy, name](Library& library, std::int64_t id) {
    // Choosing here redraws the page before `changed` is emitted. The message then repeats the
    // name as typed, even where the store keeps a trimmed one.
    library.choose_preset(id);
    return presets_writes::named(copy ? "preset-copied" : "preset-renamed", name);
  });
}

void Library::create_preset(const game_settings::preset_dialogs::NewPreset& request,
                            const QPointer<game_settings::preset_dialogs::CreatePreset>& dialog, QWidget* window) {
  if (!has_worker()) return;
  // The request is copied into the work, because the dialog that made it can be gone before the
  // worker reaches it.
  std::function<tervane_core::Result<std::int64_t>()> work = [service = worker().service, request] {
    return service->game_settings().create_settings_preset(request.source, request.name, request.groups);
  };
  preset_write<std::int64_t>(window, dialog, std::move(work), [name = request.name](Library& library, std::int64_t id) {
    library.choose_preset(id);
    return presets_writes::named("preset-created", name);
  });
}

void Library::preset(const game_settings::preset_intent::PresetIntent& request, QWidget* window) {
  namespace ask = game_settings::preset_intent;
  namespace dialogs = game_settings::preset_dialogs;
  using game_settings::option_dialog::OptionChange;
  using game_settings::option_dialog::OptionDialog;
  using game_settings::option_dialog::option_change::Set;
  // Checked once for all the request types, since the service is taken from the worker right
  // below.
  if (!has_worker()) return;
  auto service = worker().service;
  std::visit(
      [&]<class R>(const R& asked) {
        // The chain is resolved at compile time, so each request type is compiled only with the
        // branch that can read its fields.
        if constexpr (std::is_same_v<R, ask::Create>) {
          using Sources = std::pair<std::vector<dialogs::SourceGame>, std::optional<std::string>>;
          // The games and the current instance are read in one job, so the dialog opens once with
          // both at hand.
          in_window(
              window,
              [service] {
                Sources read;
                for (const auto& record : service->instance_library().library().instances) {
                  read.first.push_back({.id = record.id, .name = record.name, .game_version = record.game_version});
                }
                read.second = service->settings_operations().current_instance();
                return read;
              },
              [](Library& library, const Sources& read, QWidget* where) {
                // The callback lives as long as the dialog holds it, which can be longer than the
                // page, hence the guarded pointer and the check inside.
                auto confirm = std::make_shared<const dialogs::CreatePreset::OnCreate>(
                    [page = QPointer<Library>(&library)](const dialogs::NewPreset& made,
                                                         const QPointer<dialogs::CreatePreset>& dialog, QWidget* in) {
                      if (page) page->create_preset(made, dialog, in);
                    });
                dialogs::CreatePreset::open(read.first, read.second, confirm, where);
              });
        } else if constexpr (std::is_same_v<R, ask::Rename> || std::is_same_v<R, ask::Copy>) {
          // Being constexpr, this can be used in the nested lambdas below without being captured.
          constexpr bool copy = std::is_same_v<R, ask::Copy>;
          with_preset(asked.preset, window,
                      [](Library& library, const tervane_core::game_settings::SettingsPreset& found, QWidget* where) {
                        // The dialog itself starts a copy from "<name> copy".
                        std::string name = found.name;
                        // `found` is captured whole because a rename writes that snapshot back.
                        auto confirm = std::make_shared<const dialogs::NamePreset::OnName>(
                            [page = QPointer<Library>(&library), found](
                                const std::string& typed, const QPointer<dialogs::NamePreset>& dialog, QWidget* in) {
                              if (page) page->name_preset(copy, found, typed, dialog, in);
                            });
                        dialogs::NamePreset::open(copy, std::move(name), confirm, where);
                      });
        } else if constexpr (std::is_same_v<R, ask::Scope>) {
          with_preset(
              asked.preset, window,
              [](Library& library, const tervane_core::game_settings::SettingsPreset& found, QWidget* where) {
                auto confirm = std::make_shared<const dialogs::PresetScope::OnScope>(
                    [page = QPointer<Library>(&library), found](
                        const dialogs::KeySet& excluded, const QPointer<dialogs::PresetScope>& dialog, QWidget* in) {
                      if (!page || !page->has_worker()) return;
                      // The edit replaces the stored preset's fields together, so it starts from
                      // the snapshot and changes the excluded keys alone.
                      tervane_core::game_settings::SettingsPreset update = found;
                      update.excluded = excluded;
                      std::function<tervane_core::Result<void>()> work = [service = page->worker().service, update] {
                        return service->game_settings().edit_settings_preset(update);
                      };
                      page->preset_write<void>(in, dialog, std::move(work),
                                               [](Library&) { return std::string(i18n::text("preset-scope-saved")); });
                    });
                dialogs::PresetScope::open(found, confirm, where);
              });
        } else if constexpr (std::is_same_v<R, ask::Delete>) {
          // No question is asked on this path: the view's alert has already been confirmed by the
          // time it sends this request.
          delete_preset(asked.preset);
        } else if constexpr (std::is_same_v<R, ask::Edit>) {
          with_preset(
              asked.preset, window,
              [key = asked.key](Library& library, tervane_core::game_settings::SettingsPreset found, QWidget* where) {
                const auto held = found.values.find(key);
                // The preset exists but no longer holds this option, so there is no value to open
                // the dialog on.
                if (held == found.values.end()) return;
                auto confirm = std::make_shared<const OptionDialog::OnCommit>(
                    [page = QPointer<Library>(&library), id = found.id, key, seen = held->second](
                        const OptionChange& change, const QPointer<OptionDialog>& dialog, QWidget* in) {
                      const auto* set = std::get_if<Set>(&change);
                      if (set == nullptr || !page || !page->has_worker()) return;
                      std::function<tervane_core::Result<void>()> work = [service = page->worker().service, id, key,
                                                                          seen, value = set->value] {
                        return service->game_settings().set_preset_value(id, key, seen, value);
                      };
                      page->preset_write<void>(in, dialog, std::move(work), [](Library&) { return std::string(); });
                    });
                OptionDialog::open(game_settings::presentation::OptionSpec{.key = key, .value = held->second}, confirm,
                                   where);
              });
        } else if constexpr (std::is_same_v<R, ask::Set>) {
          // A switch in the table needs no dialog, so the request goes straight to its write.
          set_preset_value(asked);
        }
      },
      request);
}

}  // namespace tervane_ui::features::library
