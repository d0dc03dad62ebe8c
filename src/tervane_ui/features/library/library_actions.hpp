// The Library page's controller: the live lists the shell hands it, the page's own choices
// (tab, order, loader filter), the requests its page sends, and the library's writes
// (favourites and collections), each one job that ends in `change`: the toast, then `changed`.
//
//   library.set_worker(worker);
//   library.on_live = router;                       // every request of the page goes here
//   library.set_inputs(inputs);                     // redraws only on a real change
//   connect(&library, &Library::changed, shell, &LauncherShell::reload_lists);
//
// Nothing here patches the page's copy of the library: after a write the shell reloads its
// lists and hands them back. Without a worker every write is dropped silently. UI thread only.
#pragma once

#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/game_settings/records.hpp"
#include "tervane_core/instances/import_game/instance_folder.hpp"
#include "tervane_ui/features/feature.hpp"
#include "tervane_ui/features/library/collections.hpp"
#include "tervane_ui/game_settings/preset_intent.hpp"
#include "tervane_ui/live/library.hpp"

class QWidget;

namespace tervane_ui::live {
struct LiveIntent;
}
namespace tervane_ui::platform {
class FilePanels;
}
namespace tervane_ui::game_settings::preset_dialogs {
class CreatePreset;
class NamePreset;
struct NewPreset;
}  // namespace tervane_ui::game_settings::preset_dialogs

namespace tervane_ui::features::library {

class LibraryView;

struct LibraryInputs {
  std::vector<live::LibraryCard> cards;  // in the shell's order
  std::vector<live::CollectionRow> collections;
  std::vector<tervane_core::game_settings::SettingsPreset> presets;
  std::vector<tervane_core::game_settings::GameSettingsView> game_settings;
  std::optional<std::string> presets_failure;
  bool loaded = false;

  bool operator==(const LibraryInputs&) const = default;
};

class Library final : public Feature {
  Q_OBJECT

 public:
  explicit Library(QObject* parent = nullptr);
  ~Library() override;

  using LiveCallback = std::function<void(live::LiveIntent intent, QWidget* window)>;
  // Where every request of the page goes; the shell installs its router.
  LiveCallback on_live;

  // A live request the router sends here; `window` hosts any dialog or picker it opens.
  void answer(live::LiveIntent intent, QWidget* window);

  // Takes the shell's lists; false (and no redraw) when they equal the present ones.
  bool set_inputs(LibraryInputs inputs);
  const LibraryInputs& inputs() const { return inputs_; }
  // The cards' name keys, one per card of `inputs()`, worked out when the inputs change.
  const std::vector<std::string>& name_keys() const { return name_keys_; }
  // Counts the changes of the inputs: the page re-checks which games exist only after one.
  std::uint64_t input_changes() const { return input_changes_; }
  // The remembered order and loader filter, stored unchanged (the page clamps them at use).
  void apply_preferences(std::uint8_t order, std::uint8_t loader_filter);

  std::uint32_t tab() const { return tab_; }
  std::uint32_t order() const { return order_; }
  std::uint32_t loader_filter() const { return loader_filter_; }
  std::uint64_t redraws() const { return redraws_; }

  // The page's own choices, as its controls report them. The order and the filter are
  // remembered: each emits `remembered`.
  void choose_tab(std::uint32_t tab);
  void choose_order(std::uint32_t order);
  void choose_loader_filter(std::uint32_t filter);

  // Sends a request upward through `on_live` from the page's window; nothing without it.
  void send(live::LiveIntent intent);

  // The page, made on first use; the controller owns nothing of it but a weak handle.
  QWidget* page();
  LibraryView* view() const;

  // --- writes ---
  void toggle_favorite(const std::string& game);
  void save_collection(const std::optional<std::string>& current, const std::string& name);
  void delete_collection(const std::string& name);
  void file_game(const std::string& game, const Membership& membership);
  // The prompts; each opens after the current event in `window`.
  void ask_collection_name(const std::optional<std::string>& current, QWidget* window);
  void ask_collections_of(std::string game, QWidget* window);
  std::vector<std::string> collection_names() const;
  std::vector<std::pair<std::string, bool>> memberships_of(const std::string& game) const;

  // Folders in the desktop's file manager; nothing without a worker.
  void reveal_game(const std::string& game);
  void open_games_folder();
  // The reveal itself, replaceable in tests.
  std::function<void(const std::string& path)> reveal_path;

  // --- games of other launchers and backups ---
  // Asks for another launcher's folder and looks for games in it: one is imported at once,
  // several open the game picker in `window`. Nothing without a worker.
  void import_game(QWidget* window);
  // One import job (and activity task) per game, all started at once, in list order.
  void bring_over(std::vector<tervane_core::instances::import_game::FoundGame> games);
  // Asks for a backup file and restores it as a new game.
  void restore_backup(QWidget* window);
  void restore(const std::filesystem::path& archive);
  // The folder and file panels; the system's unless a test answers for the user.
  void set_file_panels(platform::FilePanels* panels) { panels_ = panels; }

  // --- game-options presets ---
  // The presets tab's chosen preset; 0 (or one no longer stored) shows the first.
  std::int64_t preset_choice() const { return preset_choice_; }
  void choose_preset(std::int64_t preset);
  // One request of the presets tab: a dialog opens in `window` first, or the write runs at
  // once (delete, a yes/no switch). Each write ends with `changed`, failed or not.
  void preset(const game_settings::preset_intent::PresetIntent& request, QWidget* window);
  // The writes of the name dialogs; `preset` is as the dialog read it.
  void name_preset(bool copy, const tervane_core::game_settings::SettingsPreset& preset, const std::string& name,
                   const QPointer<game_settings::preset_dialogs::NamePreset>& dialog, QWidget* window);
  void create_preset(const game_settings::preset_dialogs::NewPreset& request,
                     const QPointer<game_settings::preset_dialogs::CreatePreset>& dialog, QWidget* window);
  // Written at once: the toast tells the outcome.
  void delete_preset(std::int64_t preset);
  void set_preset_value(const game_settings::preset_intent::Set& change);

 signals:
  // The library's data changed (every write ends with it, failures too): reload the lists.
  void changed();
  // The order or the loader filter changed: store them as `library_sort`, `library_loader`.
  void remembered(std::uint8_t order, std::uint8_t loader_filter);

 private:
  template <class T, class Work, class Toaster>
  void change(Work work, Toaster toaster);
  void redraw();
  // Runs `work` on the worker and hands its value to `apply` inside `window`, while the window
  // and the page still exist; `stopped` runs instead when the work was cut off.
  template <class Work, class Apply>
  void in_window(QWidget* window, Work work, Apply apply, std::function<void(Library&, QWidget*)> stopped = {});
  // Reads the stored presets again and opens a dialog on the one with `id`.
  template <class Opener>
  void with_preset(std::int64_t id, QWidget* window, Opener opener);
  // A preset write whose outcome goes to `dialog` (dropped when it has closed), then `changed`.
  template <class T, class Dialog, class Success>
  void preset_write(QWidget* window, QPointer<Dialog> dialog, std::function<tervane_core::Result<T>()> work,
                    Success success);

  LibraryInputs inputs_;
  std::int64_t preset_choice_ = 0;
  std::vector<std::string> name_keys_;
  std::uint64_t input_changes_ = 0;
  std::uint32_t tab_ = 0;
  std::uint32_t order_ = 0;
  std::uint32_t loader_filter_ = 0;
  std::uint64_t redraws_ = 0;
  QPointer<LibraryView> view_;
  platform::FilePanels* panels_ = nullptr;
};

}  // namespace tervane_ui::features::library
