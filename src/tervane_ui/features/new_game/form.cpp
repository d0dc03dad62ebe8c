/*
 * Keeps the state of the new-game dialog and turns it into one request for the host. A catalogue
 * answer selects a game version, the sync that follows asks for that version's loader list, and
 * the answer to that lets `request` resolve a loader version. Loader answers are matched against
 * the last pair asked for, so late ones for a choice the user has left are dropped. A submitted
 * request is delivered from the event queue.
 */
#include "tervane_ui/features/new_game/form.hpp"

#include <QMetaObject>
#include <algorithm>

#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::features::new_game {

using tervane_minecraft::VersionChannel;

// The inverse of `loader_of_segment`. The positions are written out instead of cast from the enum,
// so a new loader needs a case in both functions.
std::size_t loader_segment(Loader loader) {
  switch (loader) {
    case Loader::Vanilla: return 0;
    case Loader::Fabric: return 1;
    case Loader::NeoForge: return 2;
    case Loader::Forge: return 3;
    case Loader::Quilt: return 4;
  }
  return 0;
}

Loader loader_of_segment(std::size_t segment) {
  switch (segment) {
    case 0: return Loader::Vanilla;
    case 1: return Loader::Fabric;
    case 2: return Loader::NeoForge;
    case 3: return Loader::Forge;
    default: return Loader::Quilt;
  }
}

std::vector<Choice> game_choices(const std::vector<tervane_minecraft::CatalogEntry>& entries) {
  std::vector<Choice> out;
  out.reserve(entries.size());
  for (const auto& entry : entries) {
    Choice choice{.version = entry.id, .tag = std::nullopt, .shown_by_default = false};
    switch (entry.channel()) {
      case VersionChannel::Release: choice.shown_by_default = true; break;
      case VersionChannel::Snapshot: choice.tag = std::string(i18n::text("new-game-channel-snapshot")); break;
      case VersionChannel::PreRelease: choice.tag = std::string(i18n::text("new-game-channel-pre-release")); break;
      case VersionChannel::ReleaseCandidate: choice.tag = std::string(i18n::text("new-game-channel-candidate")); break;
      case VersionChannel::Old: choice.tag = std::string(i18n::text("new-game-channel-old")); break;
    }
    // A release leaves the switch with no tag; the other channels leave it tagged and hidden by
    // default.
    out.push_back(std::move(choice));
  }
  return out;
}

std::vector<Choice> loader_choices(const std::vector<LoaderVersion>& versions) {
  std::vector<Choice> out;
  out.reserve(versions.size());
  for (const auto& v : versions) {
    out.push_back(
        {.version = v.version,
         .tag = std::string(i18n::text(v.stable ? "new-game-loader-tag-stable" : "new-game-loader-tag-testing")),
         .shown_by_default = true});
  }
  return out;
}

// With 0.17.0-beta.1 (testing), 0.16.9 and 0.16.8 (both stable), Stable gives 0.16.9, Latest gives
// 0.17.0-beta.1, and Other gives 0.16.8 only if that was picked.
std::optional<std::string> resolve(LoaderPick pick, const std::vector<LoaderVersion>& versions,
                                   const std::optional<std::string>& picked) {
  switch (pick) {
    case LoaderPick::Stable: {
      auto best = tervane_core::minecraft::loader::recommended(versions);
      if (!best) return std::nullopt;
      return best->version;
    }
    case LoaderPick::Latest:
      if (versions.empty()) return std::nullopt;
      return versions.front().version;
    case LoaderPick::Other:
      // A pick counts only while the list holds it, so a version left from another list can't
      // reach a request.
      if (picked && std::ranges::any_of(versions, [&](const LoaderVersion& v) { return v.version == *picked; })) {
        return picked;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

NewGameForm::NewGameForm(FormHost host, QObject* parent) : QObject(parent), host_(std::move(host)) {
  game_picker_ = {.id = "new-game-version",
                  .offers_all = true,
                  .placeholder = std::string(i18n::text("new-game-pick-game-version")),
                  .popup_width = 424};
  loader_picker_ = {.id = "new-game-loader-version",
                    .offers_all = false,
                    .placeholder = std::string(i18n::text("new-game-pick-loader-version")),
                    .popup_width = 424};
}

// Sets the fields without a sync, so the view hears of it at `open`. It has to come first because
// `game_versions_arrived` reads `runtime_` to choose the preselected version.
void NewGameForm::set_runtime(const RuntimeChange& runtime) {
  loader_ = runtime.loader;
  install_now_ = false;
  runtime_ = runtime;
}

void NewGameForm::open(QWidget* window) {
  window_ = window;
  request_game_versions();
}

void NewGameForm::request_game_versions() {
  // Loading clears the selection, so the sync below finds no game version and asks for no loader
  // list yet. It precedes the host call so that an answer given during the call isn't overwritten.
  game_picker_.set_loading();
  (*host_)(intent::LoadGameVersions{}, window_);
  sync();
}

void NewGameForm::game_versions_arrived(GameAnswer answer) {
  if (answer) {
    std::optional<std::string> preferred;
    if (runtime_) {
      // The game's present version is preferred even when the catalogue doesn't list it.
      preferred = runtime_->game_version;
    } else {
      // The catalogue comes newest first: the first release is the newest.
      auto release =
          std::ranges::find_if(*answer, [](const auto& entry) { return entry.channel() == VersionChannel::Release; });
      if (release != answer->end()) preferred = release->id;
    }
    game_picker_.set_choices(game_choices(*answer), std::move(preferred));
  } else {
    game_picker_.set_choices(PickerFailed{answer.error().message, answer.error().details}, std::nullopt);
  }
  // With a version now selected, this sync sends the request for its loader versions.
  sync();
}

void NewGameForm::loader_versions_arrived(Loader loader, const std::string& game_version, LoaderAnswer answer) {
  // If the form has moved on from Fabric on 1.21.4 to NeoForge on 1.21.3, a late Fabric list stops
  // here. Choosing Vanilla leaves `loader_request_` alone, so an answer still under way is kept
  // for a return to that loader.
  if (!loader_request_ || loader_request_->first != loader || loader_request_->second != game_version) return;
  if (answer) {
    std::optional<std::string> selection;
    if (auto best = tervane_core::minecraft::loader::recommended(*answer)) selection = best->version;
    // The game's own loader version is offered once, by the first list for its own setup.
    if (!prefilled_ && runtime_ && runtime_->loader == loader && runtime_->game_version == game_version &&
        runtime_->loader_version &&
        std::ranges::any_of(*answer, [&](const LoaderVersion& v) { return v.version == *runtime_->loader_version; })) {
      selection = runtime_->loader_version;
      // Without this the pick would stay Stable and resolve to the recommended version, and an
      // untouched form would already count as a change.
      loader_pick_ = LoaderPick::Other;
      prefilled_ = true;
    }
    loader_picker_.set_choices(loader_choices(*answer), std::move(selection));
  } else {
    loader_picker_.set_choices(PickerFailed{answer.error().message, answer.error().details}, std::nullopt);
  }
  // Moved last, because the picker and the selection above are built from `answer`.
  loader_versions_ = std::move(answer);
  sync();
}

void NewGameForm::finish_submit() {
  busy_ = false;
  close_requested_ = true;
  sync();
}

void NewGameForm::fail_submit(const Failure& failure) {
  busy_ = false;
  error_ = failure;
  sync();
}

void NewGameForm::set_name(const std::string& name) {
  if (busy_ || name == name_) return;
  // Kept as typed; `request` does the trimming.
  name_ = name;
  sync();
}

void NewGameForm::choose_loader(Loader loader) {
  if (busy_ || loader == loader_) return;
  loader_ = loader;
  // A version picked from the previous loader's list means nothing for the new one, so the pick
  // starts again at the recommended version.
  loader_pick_ = LoaderPick::Stable;
  error_.reset();
  sync();
}

void NewGameForm::choose_pick(LoaderPick pick) {
  if (busy_) return;
  loader_pick_ = pick;
  sync();
}

void NewGameForm::toggle_install() {
  if (busy_) return;
  install_now_ = !install_now_;
  sync();
}

void NewGameForm::pick_game_version(const std::string& version) {
  if (game_picker_.disabled) return;
  game_picker_.selection = version;
  sync();
}

void NewGameForm::pick_loader_version(const std::string& version) {
  if (loader_picker_.disabled) return;
  // Takes effect in `request` only while the pick is Other; the pick itself isn't changed here.
  loader_picker_.selection = version;
  sync();
}

void NewGameForm::retry_game_versions() {
  if (game_picker_.disabled) return;
  request_game_versions();
}

void NewGameForm::retry_loader_versions() {
  if (loader_picker_.disabled) return;
  // Forgetting the pair is what makes the sync ask again; otherwise `ask_loader_versions` would
  // take the same loader and version as already requested.
  loader_request_.reset();
  sync();
}

std::optional<NewGameRequest> NewGameForm::request() const {
  auto version = game_version();
  if (!version) return std::nullopt;
  std::optional<std::string> loader_version;
  if (loader_ != Loader::Vanilla) {
    // The outer optional is empty while the list is awaited, and the inner value is missing when
    // the host answered with a failure.
    if (!loader_versions_ || !*loader_versions_) return std::nullopt;
    loader_version = resolve(loader_pick_, **loader_versions_, loader_picker_.selection);
    if (!loader_version) return std::nullopt;
  }
  if (runtime_) {
    // All three parts must match to count as unchanged: a game on 1.20.6 with Fabric 0.16.8 gives
    // no request until, say, 0.16.9 is picked.
    if (loader_ == runtime_->loader && *version == runtime_->game_version &&
        loader_version == runtime_->loader_version) {
      return std::nullopt;
    }
    return NewGameRequest{.name = {},
                          .game_version = *version,
                          .loader_version = std::move(loader_version),
                          .install_now = false,
                          .loader = loader_};
  }
  std::string name(tervane_text::trim(name_));
  // A blank name becomes the same text that `placeholder` shows for a chosen version, such as
  // "Fabric 1.21.4".
  if (name.empty()) name = live::loader_label(loader_) + " " + *version;
  return NewGameRequest{.name = std::move(name),
                        .game_version = *version,
                        .loader_version = std::move(loader_version),
                        .install_now = install_now_,
                        .loader = loader_};
}

void NewGameForm::submit() {
  if (busy_) return;
  auto made = request();
  if (!made) return;
  // Set before the sync, so a second submit is ignored and no loader list is requested while the
  // host works.
  busy_ = true;
  error_.reset();
  // After a failure they stay disabled: the user may only submit the same choice again.
  game_picker_.disabled = true;
  loader_picker_.disabled = true;
  sync();
  // The host runs after this event, outside the form's own change.
  QMetaObject::invokeMethod(
      this,
      [host = host_, window = window_, request = std::move(*made)] {
        // The lambda holds its own share of the host and a guarded pointer to the window, which
        // turns null if the widget is destroyed first. Qt drops the queued call if the form itself
        // is gone.
        if (window) (*host)(intent::Submit{request}, window);
      },
      Qt::QueuedConnection);
}

void NewGameForm::ask_loader_versions() {
  if (busy_ || loader_ == Loader::Vanilla) return;
  auto version = game_version();
  if (!version) return;
  if (loader_request_ && loader_request_->first == loader_ && loader_request_->second == *version) return;
  // Recorded before the host is called, so an answer given during the call is accepted and its own
  // sync doesn't ask again.
  loader_request_ = {loader_, *version};
  loader_versions_.reset();
  loader_picker_.set_loading();
  (*host_)(intent::LoadLoaderVersions{.game_version = *version, .loader = loader_}, window_);
}

std::string NewGameForm::placeholder() const {
  auto version = game_version();
  // "Vanilla" is a word of the sentence, not a name: each language words that game on its own.
  if (!version && loader_ == Loader::Vanilla) return std::string(i18n::text("new-game-default-name-vanilla"));
  if (!version)
    return i18n::current_loader().format("new-game-default-name", {{"loader", live::loader_label(loader_)}});
  return live::loader_label(loader_) + " " + *version;
}

void NewGameForm::sync() {
  if (close_requested_) {
    // Cleared before the signal, so one finished request emits `closing` once; `changed` is not
    // emitted on this path.
    close_requested_ = false;
    emit closing();
    return;
  }
  ask_loader_versions();
  default_name_ = placeholder();
  emit changed();
}

}  // namespace tervane_ui::features::new_game
