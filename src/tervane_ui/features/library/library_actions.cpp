/*
 * Carries out what the user asks of the library page and keeps the page's state: the inputs, the
 * tab, the order and the loader filter. `answer` sorts each intent to a method; those that need a
 * name or a choice open a dialog first, and those that alter stored data go through `change`,
 * which runs the work as a job, posts a toast if there is one and emits `changed`. State setters
 * store the value and redraw the view if it exists. Dialog callbacks hold guarded pointers, since
 * a dialog may outlive the library.
 */
#include "tervane_ui/features/library/library_actions.hpp"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <variant>

#include "tervane_core/launcher_service/game_settings_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_ui/features/library/order.hpp"
#include "tervane_ui/features/library/presets.hpp"
#include "tervane_ui/features/library/view.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace tervane_ui::features::library {
namespace {

using tervane_core::Result;
using tervane_core::launcher_service::LauncherService;

std::string formatted(std::string_view id, const std::string& name) {
  return i18n::current_loader().format(id, {{"name", name}});
}

// Runs `step` in the window after the event being handled, when both still exist.
void after_event(QWidget* window, QPointer<Library> library, std::function<void(Library&, QWidget*)> step) {
  // The window is the receiver of the queued call when there is one, so Qt drops the call if the
  // window is destroyed first. Without a window the library is the receiver.
  QPointer<QWidget> where(window);
  QMetaObject::invokeMethod(
      window != nullptr ? static_cast<QObject*>(window) : static_cast<QObject*>(library.data()),
      [where, library, step = std::move(step)] {
        // The library may have gone while the call was queued, even though the window is still
        // there.
        if (library) step(*library, where.data());
      },
      Qt::QueuedConnection);
}

}  // namespace

Library::Library(QObject* parent) : Feature(parent) {
  // A hook with a default, so the folder commands below can be pointed at something other than the
  // system's file manager.
  reveal_path = [](const std::string& path) { platform::reveal(path); };
}

Library::~Library() {
  // `view_` reads null when the page was already destroyed, for example along with its parent, so
  // it is not deleted twice. Otherwise the event loop deletes it later.
  if (view_) view_->deleteLater();
}

// The intent is taken by value, so a branch may move parts out of it. A kind that has no branch
// here is passed on to `keep_waiting` by its index in the variant.
void Library::answer(live::LiveIntent intent, QWidget* window) {
  using namespace live::intent;  // NOLINT(google-build-using-namespace): the kinds' names read as the table
  if (auto* favorite = std::get_if<ToggleFavorite>(&intent)) {
    toggle_favorite(favorite->game);
  } else if (std::holds_alternative<NewCollection>(intent)) {
    ask_collection_name(std::nullopt, window);
  } else if (auto* rename = std::get_if<RenameCollection>(&intent)) {
    ask_collection_name(rename->collection, window);
  } else if (auto* drop = std::get_if<DeleteCollection>(&intent)) {
    delete_collection(drop->collection);
  } else if (auto* choose = std::get_if<ChooseCollections>(&intent)) {
    ask_collections_of(std::move(choose->game), window);
  } else if (auto* reveal = std::get_if<RevealGame>(&intent)) {
    reveal_game(reveal->game);
  } else if (std::holds_alternative<OpenGamesFolder>(intent)) {
    open_games_folder();
  } else if (std::holds_alternative<ImportGame>(intent)) {
    import_game(window);
  } else if (std::holds_alternative<RestoreBackup>(intent)) {
    restore_backup(window);
  } else if (auto* request = std::get_if<Preset>(&intent)) {
    preset(request->request, window);
  } else {
    keep_waiting(intent.index());
  }
}

// Returns false, with no redraw, when nothing differs. `name_keys_` is derived from the cards and
// must be rebuilt before `redraw`, or the view would draw with keys of the former cards.
bool Library::set_inputs(LibraryInputs inputs) {
  if (inputs == inputs_) return false;
  inputs_ = std::move(inputs);
  name_keys_ = library::name_keys(inputs_.cards);
  ++input_changes_;
  redraw();
  return true;
}

// Unlike `choose_order` and `choose_loader_filter`, this does not emit `remembered`, so applying
// stored preferences does not report them as new choices.
void Library::apply_preferences(std::uint8_t order, std::uint8_t loader_filter) {
  order_ = order;
  loader_filter_ = loader_filter;
  redraw();
}

void Library::choose_tab(std::uint32_t tab) {
  // A number past the last tab lands on the presets tab.
  tab_ = std::min(tab, tab_presets);
  redraw();
}

void Library::choose_order(std::uint32_t order) {
  order_ = order;
  // The choice is held in 32 bits but remembered in 8, so the values in use must stay below 256 to
  // come back unchanged.
  emit remembered(static_cast<std::uint8_t>(order_), static_cast<std::uint8_t>(loader_filter_));
  redraw();
}

void Library::choose_loader_filter(std::uint32_t filter) {
  loader_filter_ = filter;
  emit remembered(static_cast<std::uint8_t>(order_), static_cast<std::uint8_t>(loader_filter_));
  redraw();
}

void Library::send(live::LiveIntent intent) {
  if (on_live) on_live(std::move(intent), view_ ? view_->window() : nullptr);
}

LibraryView* Library::view() const { return view_.data(); }

// The view is built on the first call and refreshed at once, because redraws before that had no
// view to reach. Later calls return the same widget; if it has been destroyed meanwhile, a new one
// is built from the current state.
QWidget* Library::page() {
  if (!view_) {
    view_ = new LibraryView(*this);
    view_->refresh();
  }
  return view_;
}

void Library::redraw() {
  // Counted even when there is no view to refresh.
  ++redraws_;
  if (view_) view_->refresh();
}

// The shared path of the changes to stored data. `work` gets only the service, from a copy of its
// handle, and never the library; `toaster` gets the result and may return no toast to stay silent.
// Without a worker the request is dropped.
template <class T, class Work, class Toaster>
void Library::change(Work work, Toaster toaster) {
  if (!has_worker()) return;
  runtime::job(
      worker(), this, {}, std::nullopt,
      [service = worker().service, work = std::move(work)]() -> Result<T> { return work(*service); },
      [toaster = std::move(toaster)](Library& library, Result<T> result) {
        if (std::optional<toast::Toast> shown = toaster(std::move(result))) toast::post(std::move(*shown));
        // Emitted after a failure as well as after a success, so listeners cannot take it as proof
        // that something changed.
        emit library.changed();
      });
}

void Library::toggle_favorite(const std::string& game) {
  // Success is silent, and the new state in the result is not read here; only a failure posts a
  // toast.
  change<bool>([game](LauncherService& s) { return s.instance_library().toggle_favorite(game); },
               [](Result<bool> result) -> std::optional<toast::Toast> {
                 if (result) return std::nullopt;
                 return toast::Toast::error(std::string(i18n::text("library-favorite-failed")))
                     .technical(result.error().message());
               });
}

// `current` decides the operation: with a name the collection is renamed, without one a new
// collection is created. Both share the same failure text.
void Library::save_collection(const std::optional<std::string>& current, const std::string& name) {
  if (current) {
    change<void>([current = *current,
                  name](LauncherService& s) { return s.instance_library().rename_collection(current, name); },
                 [name](Result<void> result) -> std::optional<toast::Toast> {
                   return toast::outcome(
                       std::move(result), [&] { return formatted("collection-renamed", name); },
                       std::string(i18n::text("collection-save-failed")));
                 });
    return;
  }
  change<void>([name](LauncherService& s) { return s.instance_library().create_collection(name); },
               [name](Result<void> result) -> std::optional<toast::Toast> {
                 return toast::outcome(
                     std::move(result), [&] { return formatted("collection-created", name); },
                     std::string(i18n::text("collection-save-failed")));
               });
}

void Library::delete_collection(const std::string& name) {
  change<void>([name](LauncherService& s) { return s.instance_library().delete_collection(name); },
               [name](Result<void> result) -> std::optional<toast::Toast> {
                 return toast::outcome(
                     std::move(result), [&] { return formatted("collection-deleted", name); },
                     std::string(i18n::text("collection-delete-failed")));
               });
}

// Creates the new collection first, if one was typed, because the membership call names it. With
// "Mods" checked and "Packs" typed, the game is filed under {"Mods", "Packs"}. The whole list is
// passed, not the difference from the earlier membership.
void Library::file_game(const std::string& game, const Membership& membership) {
  change<void>(
      [game, membership](LauncherService& s) -> Result<void> {
        auto& library = s.instance_library();
        std::vector<std::string> chosen = membership.chosen;
        if (membership.new_name) {
          // A new collection that cannot be made changes no membership.
          if (auto made = library.create_collection(*membership.new_name); !made) return made;
          chosen.push_back(*membership.new_name);
        }
        return library.set_collections_of(game, chosen);
      },
      [](Result<void> result) -> std::optional<toast::Toast> {
        return toast::outcome(
            std::move(result), [] { return std::string(i18n::text("collection-updated")); },
            std::string(i18n::text("collection-update-failed")));
      });
}

void Library::delete_preset(std::int64_t preset) {
  change<void>([preset](LauncherService& s) { return s.game_settings().delete_settings_preset(preset); },
               [](Result<void> result) -> std::optional<toast::Toast> {
                 if (result) return toast::Toast::success(std::string(i18n::text("preset-deleted"))).sticky();
                 // The refusal is the news here, so it is the message itself.
                 return toast::Toast::error(i18n::current_loader().format("preset-delete-failed-detail",
                                                                          {{"detail", result.error().message()}}));
               });
}

void Library::set_preset_value(const game_settings::preset_intent::Set& change) {
  // The parameter `change` hides the method of the same name, so the call needs `this->`.
  this->change<void>(
      [change](LauncherService& s) {
        return s.game_settings().set_preset_value(change.preset, change.key, change.before, change.value);
      },
      [](Result<void> result) -> std::optional<toast::Toast> {
        if (result) return std::nullopt;
        return toast::Toast::error(presets::preset_failure(result.error()));
      });
}

std::vector<std::string> Library::collection_names() const {
  std::vector<std::string> names;
  for (const auto& row : inputs_.collections) names.push_back(row.name);
  return names;
}

// One row for every collection, members or not. With "Mods" holding the game and "Packs" empty,
// the result is ("Mods", true), ("Packs", false).
std::vector<std::pair<std::string, bool>> Library::memberships_of(const std::string& game) const {
  std::vector<std::pair<std::string, bool>> rows;
  for (const auto& row : inputs_.collections) {
    rows.emplace_back(row.name, std::ranges::find(row.members, game) != row.members.end());
  }
  return rows;
}

// The taken names are read now, before the queued step, and include the name being renamed;
// passing it as `current` as well is what lets a rename keep it.
void Library::ask_collection_name(const std::optional<std::string>& current, QWidget* window) {
  NamePrompt::Spec spec{
      .current = current,
      .taken = collection_names(),
      .title = std::string(i18n::text(current ? "collection-rename-title" : "library-collection-new")),
      .confirm = std::string(i18n::text(current ? "collection-rename-confirm" : "collection-create-confirm")),
  };
  after_event(window, QPointer<Library>(this), [spec = std::move(spec)](Library& library, QWidget* where) {
    QPointer<Library> weak(&library);
    open_name_prompt(where, spec, [weak, current = spec.current](std::string name) {
      if (weak) weak->save_collection(current, name);
    });
  });
}

void Library::ask_collections_of(std::string game, QWidget* window) {
  after_event(window, QPointer<Library>(this), [game = std::move(game)](Library& library, QWidget* where) {
    QPointer<Library> weak(&library);
    // The memberships are read when the picker opens, not when it was asked for, so inputs that
    // arrive in between are included.
    open_collection_picker(where, library.memberships_of(game), [weak, game](Membership membership) {
      if (weak) weak->file_game(game, membership);
    });
  });
}

// Does nothing without a worker or a service, since the path comes from the service's layout.
// Whether the folder exists is not checked here.
void Library::reveal_game(const std::string& game) {
  if (!has_worker() || !worker().service) return;
  reveal_path(worker().service->layout().game(game).string());
}

void Library::open_games_folder() {
  if (!has_worker() || !worker().service) return;
  reveal_path(worker().service->layout().profiles().string());
}

}  // namespace tervane_ui::features::library
