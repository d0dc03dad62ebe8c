// The new-game form: names a new game and picks its game version, loader and loader version, or,
// in change mode, changes an existing game's version and loader. It does no core work: every
// list it needs and the finished request go to its host as a `NewGameIntent`, and the host
// answers through `game_versions_arrived`, `loader_versions_arrived`, `finish_submit` and
// `fail_submit`.
//
//   auto form = std::make_unique<NewGameForm>(host);       // host: (intent, window)
//   form->open(window);                                     // asks for the catalogue
//   form->game_versions_arrived(entries);                   // the host's answer
//   if (auto request = form->request()) form->submit();     // Submit reaches the host later
//
// Every change ends in `sync()`: the close request, the loader-version request and the name's
// placeholder are settled there, and `changed` tells the view to show the form again. UI thread
// only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/minecraft/loader.hpp"
#include "tervane_minecraft/catalog.hpp"
#include "tervane_ui/features/new_game/version_choices.hpp"

namespace tervane_ui::features::new_game {

using tervane_core::instances::Loader;
using tervane_core::minecraft::LoaderVersion;

// How the loader version is chosen: the recommended one, the first of the list, or the one
// picked in the loader picker.
enum class LoaderPick : std::uint8_t { Stable = 0, Latest = 1, Other = 2 };

// A message for the user and the technical sentence behind it.
struct Failure {
  std::string message;
  std::string details;
  bool operator==(const Failure&) const = default;
};

struct NewGameRequest {
  std::string name;  // empty in change mode
  std::string game_version;
  std::optional<std::string> loader_version;  // none for vanilla
  bool install_now = false;                   // never in change mode
  Loader loader = Loader::Vanilla;
  bool operator==(const NewGameRequest&) const = default;
};

// The change mode's setup, from the game page: the game's present version and loader, and how
// to start a snapshot of it.
struct RuntimeChange {
  std::string game_version;
  std::optional<std::string> loader_version;
  Loader loader = Loader::Vanilla;
  std::function<void(QWidget* window)> snapshot;
};

namespace intent {
struct Submit {
  NewGameRequest request;
};
struct LoadGameVersions {};
struct LoadLoaderVersions {
  std::string game_version;
  Loader loader = Loader::Vanilla;
};
}  // namespace intent
using NewGameIntent = std::variant<intent::Submit, intent::LoadGameVersions, intent::LoadLoaderVersions>;

// The form's host; shared so deferred calls can hold it.
using FormHost = std::shared_ptr<const std::function<void(NewGameIntent, QWidget* window)>>;

// The segments of the loader row, in their order: Vanilla, Fabric, NeoForge, Forge, Quilt.
std::size_t loader_segment(Loader loader);
Loader loader_of_segment(std::size_t segment);  // beyond the last: Quilt

// One choice per catalogue entry, in catalogue order; only releases are shown by default.
std::vector<Choice> game_choices(const std::vector<tervane_minecraft::CatalogEntry>& entries);
// One choice per loader version, each tagged stable or testing, all shown by default.
std::vector<Choice> loader_choices(const std::vector<LoaderVersion>& versions);

// The loader version a pick installs from `versions`; none when there is none to take.
std::optional<std::string> resolve(LoaderPick pick, const std::vector<LoaderVersion>& versions,
                                   const std::optional<std::string>& picked);

class NewGameForm final : public QObject {
  Q_OBJECT

 public:
  using LoaderAnswer = std::expected<std::vector<LoaderVersion>, Failure>;
  using GameAnswer = std::expected<std::vector<tervane_minecraft::CatalogEntry>, Failure>;

  explicit NewGameForm(FormHost host, QObject* parent = nullptr);

  // Change mode: set before `open`, with the game's loader chosen.
  void set_runtime(const RuntimeChange& runtime);
  // Asks for the catalogue; `window` hosts the dialog and receives the intents.
  void open(QWidget* window);
  void request_game_versions();

  // --- the host's answers ---
  void game_versions_arrived(GameAnswer answer);
  // Dropped unless it answers the request the form waits for.
  void loader_versions_arrived(Loader loader, const std::string& game_version, LoaderAnswer answer);
  // The request was carried out: the dialog closes at the next sync.
  void finish_submit();
  // The request failed: the form is editable again and shows `failure`.
  void fail_submit(const Failure& failure);

  // --- the user's changes ---
  void set_name(const std::string& name);
  void choose_loader(Loader loader);
  void choose_pick(LoaderPick pick);
  void toggle_install();
  void pick_game_version(const std::string& version);
  void pick_loader_version(const std::string& version);
  void retry_game_versions();
  void retry_loader_versions();

  // The finished request, or none while incomplete (or, in change mode, unchanged).
  std::optional<NewGameRequest> request() const;
  // Hands the request to the host once the current event has been handled; nothing while busy.
  void submit();

  // Settles what depends on the state and tells the view.
  void sync();

  // --- what the view shows ---
  bool change_mode() const { return runtime_.has_value(); }
  const std::optional<RuntimeChange>& runtime() const { return runtime_; }
  const std::string& name() const { return name_; }
  const std::string& default_name() const { return default_name_; }
  Loader loader() const { return loader_; }
  LoaderPick loader_pick() const { return loader_pick_; }
  bool install_now() const { return install_now_; }
  bool busy() const { return busy_; }
  const std::optional<Failure>& error() const { return error_; }
  const std::optional<LoaderAnswer>& loader_versions() const { return loader_versions_; }
  const PickerState& game_picker() const { return game_picker_; }
  const PickerState& loader_picker() const { return loader_picker_; }
  std::optional<std::string> game_version() const { return game_picker_.selection; }
  QWidget* window() const { return window_; }

 signals:
  void changed();
  // The host asked the dialog to close.
  void closing();

 private:
  void ask_loader_versions();
  std::string placeholder() const;

  FormHost host_;
  QPointer<QWidget> window_;
  std::string name_;
  PickerState game_picker_;
  PickerState loader_picker_;
  Loader loader_ = Loader::Fabric;
  LoaderPick loader_pick_ = LoaderPick::Stable;
  bool install_now_ = true;
  std::optional<RuntimeChange> runtime_;
  std::optional<std::pair<Loader, std::string>> loader_request_;
  std::optional<LoaderAnswer> loader_versions_;
  std::string default_name_;
  std::optional<Failure> error_;
  bool busy_ = false;
  bool close_requested_ = false;
  bool prefilled_ = false;
};

}  // namespace tervane_ui::features::new_game
