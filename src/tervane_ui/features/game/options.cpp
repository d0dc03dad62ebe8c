/*
 * Opens the option and preset dialogs on freshly read options and carries out option writes on the
 * worker. A dialog request reads through with_options, and the dialog's commit then starts its
 * write through run. answer_dialog or stopped_dialog ends that submission and calls
 * options_changed. write_option has no dialog: it turns the page's intent into a core request and
 * reports through the page's operated. Edits and resolutions carry the view they were made from,
 * and a failure may come back as stale.
 */
#include "tervane_ui/features/game/options.hpp"

#include <QCoreApplication>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/game_page/option_writes.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/game_settings/bind.hpp"
#include "tervane_ui/game_settings/option_dialog.hpp"
#include "tervane_ui/game_settings/presentation.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::game::options {

namespace options_work {

namespace core_write = tervane_core::game_page::option_write;
using tervane_core::ServiceError;
using tervane_core::game_page::OptionNotice;
using tervane_core::game_page::OptionsRead;
using game_settings::form::Outcome;
using Written = std::expected<OptionNotice, ServiceError>;

// Runs `step` on the worker and hands its value to `then` inside `window`, while the window
// lives; `cut_off` runs there instead when the step ended without a value.
template <class T, class Step, class Then>
void run(const GameWork& work, QWidget* window, Step step, Then then, std::function<void(QWidget*)> cut_off = {}) {
  // Without a pool or a window the step never starts, and neither callback is called.
  if (!work.worker.pool || window == nullptr) return;
  QPointer<QWidget> where(window);
  runtime::answer<T>(work.worker.spawn(std::move(step)), nullptr,
                     [where, then = std::move(then), cut_off = std::move(cut_off)](std::optional<T> value) {
                       if (QCoreApplication::closingDown() || !where) return;
                       if (value) {
                         // A value means only that the step returned. When T is a Result, one
                         // holding an error still comes here, and `then` has to check it.
                         then(std::move(*value), where.data());
                       } else if (cut_off) {
                         cut_off(where.data());
                       }
                     });
}

template <class Then>
void with_options(const GameWork& work, const std::string& id, QWidget* window, Then then) {
  // The whole Result is the step's value, so a failed read also reaches the callback below. It
  // becomes an error toast and `then` is not called, so no dialog opens.
  run<tervane_core::Result<OptionsRead>>(
      work, window, [reads = work.reads, id] { return reads->read_options(id); },
      [then = std::move(then)](tervane_core::Result<OptionsRead> read, QWidget* where) {
        if (!read) {
          toast::post(toast::Toast::error(i18n::said("options-load-failed")).technical(read.error().message()));
          return;
        }
        // The lambda is not mutable, so `then` is const here and has to be callable as const.
        then(std::move(*read), where);
      });
}

// The first line is the translated summary and the second the error's own message. The tests match
// the summary plus the line break.
std::string failure_message(const ServiceError& error) { return options_failure(error) + "\n" + error.message(); }

// Ends the dialog's submission with the write's outcome (when the dialog is still open), then
// reads the options again, also after a failure, so the page shows what is stored now.
template <class Dialog, class T>
std::function<void(T, QWidget*)> answer_dialog(const GameWork& work, const std::string& id,
                                               const QPointer<InstanceDetailView>& page,
                                               const QPointer<Dialog>& dialog, std::string notice) {
  // T can be any expected-like type; here it is Written or Result<void>. A notice inside Written
  // is not read: a success shows the `notice` string given by the caller.
  return [work, id, page, dialog, notice = std::move(notice)](T result, QWidget* where) {
    // The dialog can be closed while the write runs, so it is held by QPointer and tested here.
    // The reload below does not depend on it.
    if (dialog) dialog->finished(result ? Outcome::success(notice) : Outcome::failure(failure_message(result.error())), where);
    options_changed(work, id, page);
  };
}

// A step cut off before it answered may or may not have written: say so and read again,
// rather than leave the dialog sending.
template <class Dialog>
std::function<void(QWidget*)> stopped_dialog(const GameWork& work, const std::string& id,
                                             const QPointer<InstanceDetailView>& page, const QPointer<Dialog>& dialog) {
  return [work, id, page, dialog](QWidget* where) {
    if (dialog) dialog->finished(Outcome::failure(i18n::said("common-work-stopped")), where);
    options_changed(work, id, page);
  };
}

std::string worded(const OptionNotice& notice) {
  // No message means no notice: the result is empty and nothing is looked up.
  if (notice.message.empty()) return {};
  i18n::Args args;
  for (const auto& [name, value] : notice.arguments) {
    // Each argument is a variant, and the visit turns whichever type it holds into a fluent
    // argument.
    std::visit([&, &name = name](const auto& v) { args.insert_or_assign(name, i18n::fluent::Arg(v)); }, value);
  }
  return i18n::current_loader().format(notice.message, args);
}

// Gives nullopt for every intent that is not an option write, which is how write_option ignores
// them.
std::optional<tervane_core::game_page::OptionWrite> core_request(const instance_detail::InstanceIntent& request) {
  namespace intent = instance_detail::intent;
  if (const auto* write = std::get_if<intent::WriteOption>(&request)) {
    return core_write::Edit{.shown = write->view, .key = write->key, .value = write->value};
  }
  if (const auto* resolve = std::get_if<intent::ResolveOptions>(&request)) {
    return core_write::Resolve{.shown = resolve->view, .keys = resolve->keys, .resolution = resolve->resolution};
  }
  if (std::holds_alternative<intent::RecoverOptions>(request)) return core_write::Recover{};
  return std::nullopt;
}

}  // namespace options_work

// Only the stale case keeps its own text; whatever else the core reports becomes the general save
// failure.
std::string options_failure(const tervane_core::ServiceError& error) {
  return std::string(tervane_core::game_page::options_failure(error) == "options-stale" ? i18n::text("options-stale")
                                                                                        : i18n::text("options-save-failed"));
}

void options_changed(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page) {
  load_section(work, id, page, Section::Options);
  // Emitted even when the page is gone, since the lists do not depend on it.
  if (work.game) emit work.game->lists_changed();
}

void edit_option(const GameWork& work, const std::string& id, const std::string& key,
                 const QPointer<InstanceDetailView>& page, QWidget* window) {
  using game_settings::option_dialog::OptionChange;
  using game_settings::option_dialog::OptionDialog;
  options_work::with_options(work, id, window, [work, id, key, page](const options_work::OptionsRead& read, QWidget* where) {
    auto spec = game_settings::presentation::option_spec(read.options, key);
    // A key without a spec in the options just read opens no dialog and shows nothing.
    if (!spec) return;
    // `shown` is the view the dialog was opened with. Each commit from this dialog sends that same
    // view, even after the page has read the options again.
    auto on_commit = std::make_shared<const OptionDialog::OnCommit>(
        [work, id, key, page, shown = read.options.view](const OptionChange& change,
                                                         const QPointer<OptionDialog>& dialog, QWidget* in) {
          // The value stays nullopt unless the change is a Set, so any other kind of change is
          // sent as an edit without a value.
          options_work::core_write::Edit edit{.shown = shown, .key = key, .value = std::nullopt};
          if (const auto* set = std::get_if<game_settings::option_dialog::option_change::Set>(&change)) {
            edit.value = set->value;
          }
          options_work::run<options_work::Written>(
              work, in, [reads = work.reads, id, edit] { return reads->write_option(id, edit); },
              options_work::answer_dialog<OptionDialog, options_work::Written>(work, id, page, dialog, {}),
              options_work::stopped_dialog(work, id, page, dialog));
        });
    OptionDialog::open(std::move(*spec), on_commit, where);
  });
}

void choose_preset(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                   QWidget* window) {
  using game_settings::bind::ChoosePreset;
  options_work::with_options(work, id, window, [work, id, page](options_work::OptionsRead read, QWidget* where) {
    // `presets` is copied into the callback here, before the list is moved into the dialog below.
    // chosen_notice needs it at commit time to word the notice.
    auto on_choose = std::make_shared<const ChoosePreset::OnChoose>(
        [work, id, page, presets = read.presets](std::optional<std::int64_t> chosen,
                                                 const QPointer<ChoosePreset>& dialog, QWidget* in) {
          // The notice is worded before the write starts but shown only if the write succeeds.
          // After a failure the dialog gets failure_message instead.
          options_work::run<tervane_core::Result<void>>(
              work, in, [reads = work.reads, id, chosen] { return reads->bind_preset(id, chosen); },
              options_work::answer_dialog<ChoosePreset, tervane_core::Result<void>>(
                  work, id, page, dialog, game_settings::bind::chosen_notice(presets, chosen)),
              options_work::stopped_dialog(work, id, page, dialog));
        });
    ChoosePreset::open(std::move(read.presets), std::move(read.options), on_choose, where);
  });
}

void write_option(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                  const instance_detail::InstanceIntent& request) {
  auto asked = options_work::core_request(request);
  // Other intents and a missing pool end here, before operated could be called on the page.
  if (!asked || !work.worker.pool) return;
  auto task = work.worker.spawn([reads = work.reads, id, asked = std::move(*asked)] { return reads->write_option(id, asked); });
  task.when_finished([task, work, id, page]() mutable {
    auto outcome = task.take();
    // A cut-off write is a failure like any other: the page leaves busy and reads again.
    options_work::Written result =
        outcome ? std::move(*outcome) : options_work::Written(std::unexpected(runtime::from_join(outcome.error())));
    // Options is listed for reload before the result is looked at, so a failed write asks for it
    // as well.
    instance_detail::Operated operated{.message = {}, .reload = {Section::Options}, .failure = std::nullopt};
    std::vector<std::string> conflicts;
    if (result) {
      operated.message = options_work::worded(*result);
    } else {
      // Null when the error wraps something other than a GameSettingsError; `conflicts` then stays
      // empty.
      const auto* settings = result.error().wrapped<tervane_core::game_settings::GameSettingsError>();
      if (settings != nullptr && settings->is(tervane_core::game_settings::GameSettingsError::Kind::Conflict)) {
        conflicts = settings->keys();
      }
      // A conflict on renderDistance alone gives the "options-conflict" text with count 1. Other
      // errors, and a conflict that names no keys, use options_failure. The count must be taken
      // before the keys are moved to the page below.
      operated.message = conflicts.empty()
                             ? options_failure(result.error())
                             : i18n::current_loader().format(
                                   "options-conflict", {{"count", static_cast<std::int64_t>(conflicts.size())}});
      operated.failure = result.error().message();
    }
    std::vector<Section> again;
    if (page) {
      if (!conflicts.empty()) page->options_conflicted(std::move(conflicts));
      // The page answers with the sections to load. Without a page the list stays empty and
      // nothing is loaded, but the lists signal still goes out.
      again = page->operated(std::move(operated));
    }
    for (Section section : again) load_section(work, id, page, section);
    if (work.game) emit work.game->lists_changed();
  });
}

}  // namespace tervane_ui::features::game::options
