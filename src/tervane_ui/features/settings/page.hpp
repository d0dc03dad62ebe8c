// The Settings page's controller: the page's data (read by `load`), the requests of the page
// (`answer`), and the page's background work. Every change that writes the settings is one
// save job: no toast while it runs; at its end the row's failure toast (with the core's
// sentence) or its success toast, the follow-up event where there is one, and a reload. The
// toasts' texts are looked up when the request arrives. The Java download, the cache clearing,
// the map cache clearing and the clean-up of unused game files are jobs of their own.
//
//   settings.set_worker(worker);
//   settings.on_event = [](const SettingsEvent& e) { ... };
//   settings.answer(LiveIntent(intent::SetMemory{1024, 4096}), window);
//
// `view()` is what the page draws; `changed` fires once per completed read and once per new
// update state. Without a worker every request that needs one is dropped without a word. UI
// thread only.
#pragma once

#include <QPointer>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_core/settings/preferences.hpp"
#include "tervane_ui/features/feature.hpp"
#include "tervane_ui/live/update.hpp"

class QWidget;

namespace tervane_core::launcher_service {
class LauncherService;
}

namespace tervane_ui::live {
struct LiveIntent;
struct SettingsView;
}
namespace tervane_ui::platform {
class FilePanels;
}
namespace tervane_ui::theme::look {
struct Catalog;
}

namespace tervane_ui::features::settings {

struct SettingsData;
struct SettingsEvent;
class SaveTurns;

// What the shell hands the page besides its own reads.
struct SettingsInputs {
  live::UpdateStatus update;
  bool operator==(const SettingsInputs&) const = default;
};

class Settings final : public Feature {
  Q_OBJECT

 public:
  explicit Settings(QObject* parent = nullptr);
  ~Settings() override;

  using Work = std::function<tervane_core::Result<void>(tervane_core::launcher_service::LauncherService&)>;
  using LiveCallback = std::function<void(live::LiveIntent intent, QWidget* window)>;

  // Where the page's events go (the shell and the application listen).
  std::function<void(const SettingsEvent&)> on_event;
  // Where the page's dialogs send their requests; none: straight to `answer`.
  LiveCallback on_live;

  // A live request the router sends here; `window` hosts any dialog it opens.
  void answer(live::LiveIntent intent, QWidget* window);
  // The kinds of every request that reached `answer`, in arrival order.
  const std::vector<std::size_t>& answered_kinds() const { return answered_; }

  // Reads the page's data again in the background and redraws the page with it.
  void load();
  int loads() const { return loads_; }
  // Completed reads and new update states; the page redraws after each.
  int redraws() const { return redraws_; }
  const SettingsData& data() const { return *data_; }
  // The view of the last read, with its plug-ins and Java offers.
  const live::SettingsView& view() const { return *view_; }
  // The ids of the enabled plug-ins, for a game page made now.
  std::vector<std::string> enabled_plugins() const;

  // The shell's update state; the page redraws only when it differs.
  void set_inputs(const SettingsInputs& inputs);
  const SettingsInputs& inputs() const { return inputs_; }

  // --- save jobs ---
  // Runs `work` as a save job: `failure` (and `success`, when given) are texts already looked up.
  void save(Work work, const std::string& failure, const std::optional<std::string>& success,
            std::function<void(Settings&)> follow_up = {});
  void save_preferences(tervane_core::settings::Preferences preferences);
  // Copies the picture into the themes folder and makes its file name the wallpaper.
  void save_wallpaper(const std::filesystem::path& picture);

  // --- the Java download and the storage jobs ---
  void download_java(tervane_core::settings::JavaSource source, std::uint32_t major);
  void clear_map_cache();
  void clear_cache();
  // Scans for unused shared game files: none gives "settings-reclaim-none", else a confirmation
  // with their size whose confirm key starts `reclaim`.
  void check_reclaimable(QWidget* window);
  void reclaim();
  // Asks for a Java folder (through `panels`, else the program's) and adds the runtime in it.
  void add_java(QWidget* window);
  void add_java_at(const std::filesystem::path& folder);
  platform::FilePanels* panels = nullptr;
  // The dialog of one plug-in setting.
  void edit_plugin_setting(const std::string& plugin, const std::string& key, QWidget* window);

  // Sends a request of the page's dialogs through `on_live`, else to `answer`.
  void send(live::LiveIntent intent, QWidget* window);

  // Shows a folder or file in the desktop's file manager; replaceable in tests.
  std::function<void(const std::filesystem::path&)> reveal_path;

  // Asks where to save the support bundle (through `panels`, else the program's) and writes it.
  void export_diagnostics();

  // --- the themes folder ---
  // Reads the data folder's themes again in the background. The new catalogue goes to
  // `use_catalog` (the application's looks) and to the page: its theme names and what it refused.
  void reload_themes();
  const theme::look::Catalog& themes() const { return *themes_; }
  std::function<void(const theme::look::Catalog&)> use_catalog;

 signals:
  void changed();

 private:
  void emit_event(SettingsEvent event);
  void redraw();

  std::unique_ptr<SettingsData> data_;
  std::unique_ptr<live::SettingsView> view_;
  SettingsInputs inputs_;
  std::unique_ptr<SaveTurns> turns_;
  std::unique_ptr<theme::look::Catalog> themes_;
  std::vector<std::size_t> answered_;
  int loads_ = 0;
  int redraws_ = 0;
};

}  // namespace tervane_ui::features::settings
