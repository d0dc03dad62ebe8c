// `InstanceDetailView`: the state of one game's page and the methods its host answers through.
// The page never reads the core: it asks for each section once something shows it (`ensure`),
// sends every change of the game through `send` (one at a time: a second one while the first
// is in flight is dropped), and keeps what comes back (`loaded`, `arrived`, `operated`, `saved`,
// `settings_saved`). It holds no widget; `PageModel` turns it into what the page draws.
//
//   InstanceDetailView page("pack", [](InstanceIntent intent, QWidget* window) { ... });
//   page.open_tab(4, window);                 // the history tab asks for its section
//   page.arrived(arrived::History{...});      // the host's answer
//
// UI thread only. `changed` fires after every change that alters what is drawn.
#pragma once

#include <QObject>
#include <QWidget>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/game_page/section_reads.hpp"
#include "tervane_ui/instance_detail/arrived.hpp"
#include "tervane_ui/instance_detail/host.hpp"
#include "tervane_ui/instance_detail/intent.hpp"
#include "tervane_ui/instance_detail/panels/screenshots.hpp"
#include "tervane_ui/instance_detail/settings/editors.hpp"

namespace tervane_ui::instance_detail {

// The outcome of a write: its message (success text, or the failure's title), the sections it
// asks to reload and, when it failed, the failure's text.
struct Operated {
  std::string message;
  std::vector<Section> reload;
  std::optional<std::string> failure;
};

enum class Tab : std::uint8_t { Overview, Content, Worlds, Screenshots, History, Diagnostics, Settings };
inline constexpr std::size_t tab_count = 7;

class InstanceDetailView final : public QObject {
  Q_OBJECT

 public:
  InstanceDetailView(std::string instance_id, Host host, QObject* parent = nullptr);

  // Each page gets its own number; loads are keyed by it, never by the page's address.
  std::uint64_t serial() const { return serial_; }
  const std::string& instance_id() const { return instance_id_; }

  // --- talking to the host ---
  // The one path for operations; dropped while an earlier one is in flight.
  void send(InstanceIntent intent, QWidget* window);
  // Asks for a section unless it is answered or already loading.
  void ensure(Section section, QWidget* window);
  // Asks again for an answered section that is not loading (the refresh marks).
  void refresh(Section section, QWidget* window);
  // Sends straight to the host, busy or not (reads, retries, plug-in requests).
  void ask(InstanceIntent intent, QWidget* window) const;

  // --- answers ---
  void arrived(Arrived answer);
  void loaded(Answer<tervane_core::game_page::PageRecord> result);
  // The sections the caller loads again.
  std::vector<Section> operated(Operated outcome);
  void saved(bool memory, Answer<tervane_core::game_page::PageRecord> result);
  void settings_saved(Answer<tervane_core::game_page::PageRecord> result);
  void set_machine_memory(std::optional<std::uint64_t> mb);
  // The running game's output: present exactly while it runs.
  void set_running(bool running);
  void set_plugin_tabs(std::vector<std::string> tabs);
  // The enabled plug-ins changed: tabs of plug-ins no longer enabled go now, and the page asks
  // for its plug-in tabs again when it next draws (a newly enabled one may add a tab).
  void plugins_changed(const std::vector<std::string>& enabled);

  // --- tabs ---
  void select_tab(std::size_t index);
  void open_tab(std::size_t index, QWidget* window);
  // The tab strip's position, with "Plugins" fifth when the game has plug-in tabs.
  void open_shown(std::size_t position, QWidget* window);
  void open_plugin(const std::string& tab, QWidget* window);
  // The strip's label ids in shown order.
  std::vector<std::string_view> tab_labels() const;
  std::size_t highlighted() const;

  // --- the overview, history and screenshots panels ---
  // A failed section's retry key: asks once, however often it is pressed before the answer.
  void retry(Section section, InstanceIntent load, QWidget* window);
  void retry(Section section, QWidget* window) { retry(section, intent::LoadSection{.section = section}, window); }
  // The history tab's segment: 0 changes, 1 play sessions, 2 snapshots.
  void choose_history(std::size_t view, QWidget* window);
  // Carries out a problem's remedy.
  void run_problem(const ProblemAction& action, QWidget* window);
  // A failed session's key: the diagnostics tab opens on its logs.
  void inspect_session(std::uint64_t started, std::uint64_t seconds, QWidget* window);
  void show_more_screenshots();
  // Marks the thumbnails to ask for and sends their requests (the screenshots tab when drawn).
  void ask_thumbnails(QWidget* window);
  void thumbnail_arrived(const std::string& file, panels::screenshots::Thumb thumb);
  std::size_t screenshots_shown() const { return screenshots_shown_; }
  const panels::screenshots::Thumbs& thumbs() const { return thumbs_; }
  const std::optional<std::pair<std::uint64_t, std::uint64_t>>& inspected_session() const {
    return inspected_session_;
  }

  // --- the shell's deferred requests (copy, delete, a problem's action) ---
  void set_pending(InstanceIntent intent);
  std::optional<InstanceIntent> take_pending();
  const std::optional<InstanceIntent>& pending() const { return pending_; }

  // --- state read by the model and the tests ---
  const std::optional<tervane_core::instances::InstanceRecord>& record() const { return record_; }
  const tervane_core::settings::LauncherSettings& launcher_settings() const { return launcher_settings_; }
  std::optional<std::uint64_t> machine_memory_mb() const { return machine_memory_mb_; }
  const std::optional<std::string>& read_failure() const { return read_failure_; }
  const std::optional<std::string>& read_failure_detail() const { return read_failure_detail_; }
  bool busy() const { return busy_; }
  bool running() const { return running_; }
  const std::vector<Section>& loading() const { return loading_; }
  bool is_loading(Section section) const;
  bool answered(Section section) const;
  Tab tab() const { return tab_; }
  std::size_t content_kind() const { return content_kind_; }
  const std::vector<std::string>& plugin_tabs() const { return plugin_tabs_; }
  const std::optional<std::string>& open_plugin_tab() const { return open_plugin_tab_; }

  const std::optional<Answer<tervane_core::content::installed::ContentList>>& content(std::uint8_t kind) const;
  const std::optional<Answer<std::vector<tervane_core::instances::snapshot_files::SnapshotInfo>>>& snapshots() const {
    return snapshots_;
  }
  const std::optional<Answer<tervane_core::instances::HistoryRead>>& history() const { return history_; }
  const std::optional<Answer<std::vector<tervane_core::worlds::ScreenshotInfo>>>& screenshots() const {
    return screenshots_;
  }
  const std::optional<Answer<std::uint64_t>>& size() const { return size_; }
  const std::optional<Answer<tervane_core::game_settings::InstanceOptions>>& options() const { return options_; }
  const std::optional<Answer<tervane_core::java::installations::InstanceJava>>& java() const { return java_; }
  const std::optional<Answer<std::vector<tervane_core::diagnostics::problems::Problem>>>& problems() const {
    return problems_;
  }

  // --- the settings tab and the page's editors (rename, memory, copy, snapshot) ---
  // Shows a settings group (the last for an index beyond it); the Options group reads the
  // options again each time it is chosen, unless a read is under way.
  void select_settings_group(std::size_t group, QWidget* window);
  // Opens an editor with its inputs filled from the record; refused while busy, without a
  // record or while another editor is open.
  void open_editor(settings::editors::EditorKind kind, QWidget* window);
  // The open editor's primary key: checks its inputs and sends, or shows what is wrong.
  void commit(QWidget* window);
  // Empties both memory inputs and saves at once: the game follows the defaults.
  void reset_memory(QWidget* window);
  // Closed without success (cancel, escape): the inputs keep their texts.
  void close_editor();
  // The host's answer while an editor is open: success closes it, a failure stays in it.
  // False when no editor was open.
  bool editor_result(const std::optional<std::string>& failure);
  // The inputs; typing changes them without a redraw.
  settings::editors::EditorState& editor() { return editor_; }
  const settings::editors::EditorState& editor() const { return editor_; }
  const std::optional<Answer<std::vector<tervane_core::worlds::WorldInfo>>>& loaded_worlds() const { return worlds_; }

  // Counts the changes: a body drawn from an older revision is out of date.
  std::uint64_t revision() const { return revision_; }

  // One-shot marks the next drawing carries out (`PageModel::before_drawing`).
  bool java_stale = false;
  bool first_frame_done = false;
  bool thumbnails_wanted = false;
  bool plugin_tabs_stale = false;
  std::size_t history_view = 0;  // 2 shows the snapshots
  std::size_t diagnostics_view = 0;
  std::size_t worlds_view = 0;
  std::size_t settings_group = 0;

 signals:
  void changed();

 private:
  void redraw() {
    ++revision_;
    emit changed();
  }
  void store(Arrived answer);
  void submit(settings::editors::EditorKind kind, QWidget* window);
  void editor_failed(std::string text);

  std::uint64_t serial_;
  std::uint64_t revision_ = 0;
  std::string instance_id_;
  Host host_;
  std::optional<tervane_core::instances::InstanceRecord> record_;
  tervane_core::settings::LauncherSettings launcher_settings_{};
  std::optional<std::uint64_t> machine_memory_mb_;
  std::optional<std::string> read_failure_;
  std::optional<std::string> read_failure_detail_;
  bool busy_ = false;
  bool running_ = false;
  std::optional<InstanceIntent> pending_;
  std::vector<Section> loading_;
  Tab tab_ = Tab::Overview;
  std::size_t content_kind_ = 0;
  std::vector<std::string> plugin_tabs_;
  std::optional<std::string> open_plugin_tab_;
  std::size_t screenshots_shown_ = panels::screenshots::page_step;
  panels::screenshots::Thumbs thumbs_;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> inspected_session_;
  settings::editors::EditorState editor_;

  // Section slots: absent until answered, then the data or the failure's text.
  std::array<std::optional<Answer<tervane_core::content::installed::ContentList>>, 3> content_;
  std::optional<Answer<std::vector<tervane_core::worlds::WorldInfo>>> worlds_;
  std::optional<Answer<std::vector<tervane_core::worlds::multiplayer::ServerEntry>>> servers_;
  std::optional<Answer<std::vector<tervane_core::worlds::ScreenshotInfo>>> screenshots_;
  std::optional<Answer<std::vector<tervane_core::instances::snapshot_files::SnapshotInfo>>> snapshots_;
  std::optional<Answer<tervane_core::instances::HistoryRead>> history_;
  std::optional<Answer<std::vector<tervane_core::diagnostics::problems::Problem>>> problems_;
  std::optional<Answer<tervane_core::diagnostics::reports::GameLogs>> logs_;
  std::optional<Answer<std::pair<std::string, std::vector<tervane_core::diagnostics::problems::FileEntry>>>> files_;
  std::optional<Answer<std::uint64_t>> size_;
  std::optional<Answer<tervane_core::game_settings::InstanceOptions>> options_;
  std::optional<Answer<tervane_core::java::installations::InstanceJava>> java_;
};

}  // namespace tervane_ui::instance_detail
