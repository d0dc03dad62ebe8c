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

#include <QImage>
#include <QObject>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/game_page/section_reads.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/plugins/analysis.hpp"
#include "tervane_core/plugins/tabs.hpp"
#include "tervane_core/worlds/multiplayer/ping.hpp"
#include "tervane_ui/instance_detail/arrived.hpp"
#include "tervane_ui/instance_detail/confirm.hpp"
#include "tervane_ui/instance_detail/content/version_switch.hpp"
#include "tervane_ui/instance_detail/diagnostics/logs.hpp"
#include "tervane_ui/instance_detail/host.hpp"
#include "tervane_ui/instance_detail/intent.hpp"
#include "tervane_ui/instance_detail/panels/screenshots.hpp"
#include "tervane_ui/instance_detail/plugin_tabs/plugin_pages.hpp"
#include "tervane_ui/instance_detail/settings/editors.hpp"
#include "tervane_ui/live/home.hpp"

namespace tervane_ui::instance_detail {

// The outcome of a write: its message (success text, or the failure's title), the sections it
// asks to reload, when it failed the failure's text, and the intent kind that asked for it.
struct Operated {
  std::string message;
  std::vector<Section> reload;
  std::optional<std::string> failure;
  std::optional<std::size_t> cause{};  // `intent_index` of the write's intent
};

using PluginTab = tervane_core::plugins::tabs::PluginTab;

// The picture the screenshot viewer shows: none while it is read, else the picture or why not.
struct ShotPicture {
  std::string name;
  std::int64_t stamp = 0;
  std::optional<Answer<QImage>> picture;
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
  // The one path for operations; dropped (false) while an earlier one is in flight.
  bool send(InstanceIntent intent, QWidget* window);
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
  // `newest`: false when a newer record is shown already; the save is confirmed, that record stays.
  void saved(bool memory, Answer<tervane_core::game_page::PageRecord> result, bool newest);
  void settings_saved(Answer<tervane_core::game_page::PageRecord> result, bool newest);
  void set_machine_memory(std::optional<std::uint64_t> mb);
  // The running game's output: present exactly while it runs.
  void set_running(bool running);
  // The enabled plug-ins changed: tabs of plug-ins no longer enabled go now, and the page asks
  // for its plug-in tabs (and the open tab's view) again when it next draws.
  void plugins_changed(const std::vector<std::string>& enabled);

  // --- plug-in tabs (answers of the plug-in bridges) ---
  void plugin_tabs_arrived(std::vector<PluginTab> tabs, QWidget* window);
  void plugin_view_arrived(const std::string& plugin, plugin_tabs::ViewAnswer answer, QWidget* window);
  // A model preview for the model view or studio whose viewer has this id; dropped without one.
  void plugin_model_arrived(std::uint64_t viewer, plugin_tabs::PreviewResult result);
  // A back end for the map or studio of this id; without one it is dropped, which ends it.
  void plugin_map_arrived(std::uint64_t map, plugin_tabs::ConnectionHandle connection);
  void plugin_studio_arrived(std::uint64_t studio, plugin_tabs::ConnectionHandle connection);
  // A key or row of a tab's view: asks first when `confirm`, then sends the action.
  void plugin_key(const std::string& plugin, const std::string& action, const std::string& label, bool confirm,
                  QWidget* window);
  // The confirmation of a key's action; confirming sends it once, cancelling sends nothing.
  void plugin_act(const std::string& plugin, const std::string& action, const std::string& label, QWidget* window);
  // The running game's output: `running` (its start) is present exactly while it runs.
  void game_output(std::vector<std::string> lines, std::optional<std::int64_t> running);
  // Releases every plug-in page but the kept tab's (all of them without one).
  void drop_plugin_pages(const std::optional<std::string>& keep);
  // Scrolls the plug-in pane to its top on the next drawing.
  void plugin_pane_to_top();
  // Where the embedded map, studio and model views come from (placeholders until set).
  void use_host_views(plugin_tabs::HostViews views) { host_views_ = std::move(views); }
  void use_clock(std::function<std::chrono::steady_clock::time_point()> now) { now_ = std::move(now); }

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
  // A failed session's key: the diagnostics tab opens on its logs with that session's crash.
  void inspect_session(std::uint64_t started, std::uint64_t seconds, QWidget* window);
  void show_more_screenshots();
  // Marks the thumbnails to ask for and sends their requests (the screenshots tab when drawn).
  void ask_thumbnails(QWidget* window);
  void thumbnail_arrived(const std::string& file, panels::screenshots::Thumb thumb);
  std::size_t screenshots_shown() const { return screenshots_shown_; }
  const panels::screenshots::Thumbs& thumbs() const { return thumbs_; }

  // --- worlds, servers, screenshots, logs and files: answers of the file actions and the
  // confirmations of deletions and restores ---
  using Findings = std::pair<std::string, std::vector<tervane_core::plugins::analysis::PluginFinding>>;
  // A read for the chosen log; answers for another source are dropped.
  void log_arrived(const intent::GameLogSource& source, Answer<std::string> outcome);
  // Dropped unless the dialog is open on that request.
  void log_analysis_arrived(std::uint64_t serial, Answer<Findings> outcome);
  // An inspected crash report with its findings; dropped unless it is still the chosen log.
  void crash_arrived(const std::string& file, Answer<Findings> outcome);
  // A ping's answer: the address turns Online (a favicon becomes its picture) or Offline, even
  // when no row shows it any more.
  void server_status_arrived(const std::string& address,
                             Answer<tervane_core::worlds::multiplayer::ServerStatus> outcome);
  // Asks before a deletion or restore: nothing while an operation is in flight; otherwise the
  // pending confirmation and an alert on `window` (when it has an overlay root).
  void ask_confirm(Confirm confirm, QWidget* window);
  // The alert's keys: confirming sends the write, cancelling forgets the question.
  void confirm_answered(bool confirmed, QWidget* window);
  const std::optional<Confirm>& pending_confirm() const { return pending_confirm_; }
  const std::optional<Answer<std::vector<tervane_core::worlds::WorldInfo>>>& worlds() const { return worlds_; }
  const std::optional<Answer<std::vector<tervane_core::worlds::multiplayer::ServerEntry>>>& servers() const {
    return servers_;
  }
  const std::optional<Answer<tervane_core::diagnostics::reports::GameLogs>>& logs() const { return logs_; }
  const std::optional<Answer<std::pair<std::string, std::vector<tervane_core::diagnostics::problems::FileEntry>>>>&
  files() const {
    return files_;
  }

  // --- the diagnostics tab: the log viewer, its analysis, the files and a session's crash ---
  // The part switch: 0 problems, 1 logs, 2 files; the part's section is asked for.
  void choose_diagnostics(std::size_t part, QWidget* window);
  // Makes the source the chosen log: a read is sent unless it is live output or already chosen.
  void choose_log(const intent::GameLogSource& source, QWidget* window);
  void set_log_levels(diagnostics::logs::Levels levels);
  void set_log_search(std::string text);
  void set_files_search(std::string text);
  // A wheel step toward the top while following live output stops the following.
  void stop_following();
  void go_to_bottom();
  // Copies the shown lines and posts its toast; false when there was nothing to copy.
  bool copy_log();
  // Sends the whole current text for saving (the latest log when no game runs).
  void export_log(QWidget* window);
  // Starts an analysis of the current text and returns its request number; none without text.
  std::optional<std::uint64_t> open_log_analysis(QWidget* window);
  // The dialog of that request closed; a newer analysis stays.
  void close_log_analysis(std::uint64_t request);
  // Lists one folder of the game unless a listing is already on its way.
  void open_folder(const std::string& folder, QWidget* window);
  // Opens the pending session's crash once the logs section is ready; the request goes either way.
  void open_inspected_crash(QWidget* window);
  // The text of the chosen log: its read, the running game's output, or the section's latest log.
  diagnostics::logs::SharedText current_log_text() const;
  std::vector<diagnostics::logs::SourceEntry> log_entries(std::uint64_t now) const;
  // The lines shown now, split and filtered again only after a change of text, search or levels.
  std::shared_ptr<const diagnostics::logs::ShownRows> shown_log_rows();
  const intent::GameLogSource& log_source() const { return log_source_; }
  const std::optional<diagnostics::logs::LogRead>& log_read() const { return log_read_; }
  diagnostics::logs::Levels log_levels() const { return log_levels_; }
  const std::string& log_search() const { return log_search_; }
  const std::string& files_search() const { return files_search_; }
  bool log_follow() const { return log_follow_; }
  // Whether the list follows the output now: live output chosen and present, following on.
  bool following() const;
  const std::optional<diagnostics::logs::LogAnalysis>& log_analysis() const { return log_analysis_; }
  const std::optional<std::pair<std::uint64_t, std::uint64_t>>& crash_request() const { return crash_request_; }
  // The line list's scroll position, kept across drawings.
  int log_scroll = 0;

  // --- the shell's deferred requests (copy, delete, a problem's action) ---
  void set_pending(InstanceIntent intent);
  std::optional<InstanceIntent> take_pending();
  const std::optional<InstanceIntent>& pending() const { return pending_; }

  // --- the content tab ---
  // Shows another kind: the selection empties and the kind's section is asked for.
  void choose_content_kind(std::size_t index, QWidget* window);
  void set_content_filter(std::uint8_t filter);
  void set_content_search(std::string text);
  void toggle_selected(const std::string& file);
  void clear_selection();
  // One row's switch: the selection stays.
  void set_content_enabled(const std::string& file, bool enable, QWidget* window);
  // The bulk bar's Enable or Disable: one intent with the selected names, and the selection empties.
  void set_selected_enabled(bool enable, QWidget* window);
  // Whether a delete confirmation may open for these names (not while busy, not for none).
  bool may_confirm_delete(const std::vector<std::string>& files) const;
  // A confirmed delete: the whole selection empties and the delete is sent.
  void delete_content(std::vector<std::string> files, QWidget* window);
  // Reads the shown kind again (the refresh key), busy or not.
  void reread_content(QWidget* window);
  void set_pending_downloads(std::vector<tervane_core::instances::modpack::PendingDownload> list);
  // Whether the update-all confirmation may open; `update_all` sends after it.
  bool may_confirm_update_all(const std::vector<ContentUpdateItem>& items) const;
  void update_all(std::vector<ContentUpdateItem> items, QWidget* window);

  // --- the version switch dialog ---
  // Opens the dialog for a recognised row (nothing while busy or without a record) and asks for
  // the project's versions. True when a dialog opened.
  bool open_switch(const tervane_core::content::installed::ContentEntry& entry, bool prefer_update, QWidget* window);
  // The host's answers; the changelog request that should follow the list, if any.
  std::optional<intent::LoadChangelog> versions_arrived(const std::string& project,
                                                        Answer<std::vector<tervane_core::content::Version>> answer);
  void changelog_arrived(const std::string& project, const std::string& version, const Answer<std::string>& answer);
  void select_switch_version(const std::string& id, QWidget* window);
  void submit_switch(QWidget* window);
  void close_switch();
  content::VersionSwitch* version_switch() { return version_switch_.get(); }
  const content::VersionSwitch* version_switch() const { return version_switch_.get(); }

  std::uint8_t content_filter() const { return content_filter_; }
  const std::string& content_search() const { return content_search_; }
  const std::set<std::string>& selection() const { return selection_; }
  const std::vector<tervane_core::instances::modpack::PendingDownload>& pending_downloads() const {
    return pending_downloads_;
  }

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
  const std::vector<PluginTab>& plugin_tabs() const { return plugin_tabs_; }
  const std::optional<std::string>& open_plugin_tab() const { return open_plugin_tab_; }
  const std::map<std::string, plugin_tabs::PluginPage>& plugin_pages() const { return plugin_pages_; }
  const plugin_tabs::PluginPage* plugin_page(const std::string& plugin) const;
  const std::map<std::string, plugin_tabs::ViewAnswer>& waiting_views() const { return waiting_views_; }
  const std::optional<std::vector<std::string>>& output() const { return output_; }
  const std::optional<std::int64_t>& running_marker() const { return running_marker_; }
  // Counts the requests to scroll the pane to its top.
  std::uint64_t plugin_pane_tops() const { return plugin_pane_tops_; }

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
  // The Options group's review: the undecided changes the user ticked, and those the preset
  // changed at the same time (marked until the selection changes). Both keep only the keys
  // the options still list whenever they arrive again.
  const std::set<std::string>& options_picked() const { return options_picked_; }
  const std::vector<std::string>& options_conflicts() const { return options_conflicts_; }
  void toggle_option(const std::string& key);
  void pick_all_options(bool all, const std::vector<std::string>& keys);
  // Takes every ticked key out and sends them with the decision; nothing without one.
  void resolve_options(tervane_core::game_settings::SettingResolution resolution,
                       const tervane_core::game_settings::GameSettingsView& view, QWidget* window);
  void options_conflicted(std::vector<std::string> keys);
  // Opens an editor with its inputs filled from the record; refused while busy, without a
  // record or while another editor is open.
  void open_editor(settings::editors::EditorKind kind, QWidget* window);
  // The open editor's primary key: checks its inputs and sends, or shows what is wrong.
  void commit(QWidget* window);
  // Empties both memory inputs and saves at once: the game follows the defaults.
  void reset_memory(QWidget* window);
  // Closed without success (cancel, escape): the inputs keep their texts.
  void close_editor();
  // The host's answer while an editor is open: success closes it, a failure stays in it, in the
  // page's words with the library's text under Technical details. False when no editor was open.
  bool editor_result(const std::optional<std::string>& failure, const std::optional<std::string>& detail = {});
  // The progress of the game's running work (bytes done, in all), as the activity has it: a busy
  // editor shows it. Tells `work_progressed` when it changed; nothing is drawn again.
  void set_work_progress(std::optional<std::pair<std::uint64_t, std::uint64_t>> progress);
  const std::optional<std::pair<std::uint64_t, std::uint64_t>>& work_progress() const { return work_progress_; }
  // The inputs; typing changes them without a redraw.
  settings::editors::EditorState& editor() { return editor_; }
  const settings::editors::EditorState& editor() const { return editor_; }
  const std::optional<Answer<std::vector<tervane_core::worlds::WorldInfo>>>& loaded_worlds() const { return worlds_; }

  // --- the worlds tab, the servers sub-view and the screenshot viewer ---
  // 0 worlds, 1 servers: the servers are read once, or pinged again when they are.
  void open_worlds_sub(std::size_t index, QWidget* window);
  void set_world_sort(std::size_t sort);
  void set_world_search(std::string text);
  const std::string& world_search() const { return world_search_; }
  // Files dropped on the world list: the first world archive is imported.
  void import_dropped(const std::vector<std::filesystem::path>& paths, QWidget* window);
  // The ping step of each drawing: pings the listed servers when a refresh is due and the
  // servers show; a refresh due at another time is forgotten.
  void ping_servers(QWidget* window);
  // The refresh key: the servers are pinged again at the next drawing (the list is not read).
  void refresh_statuses() {
    status_refresh = true;
    redraw();
  }
  const std::map<std::string, live::ServerState, std::less<>>& server_states() const { return server_states_; }
  const std::map<std::string, QImage, std::less<>>& server_icons() const { return server_icons_; }
  // Opens the server editor on the server at `position`, or on a new one without.
  void open_server_editor(std::optional<std::size_t> position, QWidget* window);
  // A quick-play start has begun or failed: its busy mark ends (any other write's stays).
  void launch_settled();
  // The viewer: opens on a screenshot unless one is open, moves through all screenshots
  // (wrapping), closes. Opening or moving asks for the screenshot's picture.
  bool open_screenshot(const std::string& name, QWidget* window);
  void step_screenshot(int step, QWidget* window);
  void close_screenshot();
  const std::optional<std::string>& open_shot() const { return open_shot_; }
  // The viewer's picture for a screenshot version; a failure (too large, unreadable) shows its
  // thumbnail instead. Answers for another screenshot or version are dropped.
  void screenshot_arrived(const std::string& name, std::int64_t stamp, Answer<QImage> picture);
  const std::optional<ShotPicture>& shot_picture() const { return shot_picture_; }
  bool status_refresh = false;
  std::size_t world_sort = 0;

  // Counts the changes: a body drawn from an older revision is out of date.
  std::uint64_t revision() const { return revision_; }

  // One-shot marks the next drawing carries out (`PageModel::before_drawing`).
  bool java_stale = false;
  bool first_frame_done = false;
  bool thumbnails_wanted = false;
  bool plugin_tabs_stale = false;
  bool plugin_view_stale = false;  // asks again for the open plug-in tab's view
  // Sections the running game may have changed, read again by the next drawing when loaded.
  std::vector<Section> reload_marks;
  std::size_t history_view = 0;  // 2 shows the snapshots
  std::size_t diagnostics_view = 0;
  std::size_t worlds_view = 0;
  std::size_t settings_group = 0;

 signals:
  void changed();
  void work_progressed();

 private:
  void redraw() {
    ++revision_;
    emit changed();
  }
  void store(Arrived answer);
  void keep_enabled_plugin_tabs();
  bool listed(const std::string& plugin) const;
  void submit(settings::editors::EditorKind kind, QWidget* window);
  void editor_failed(std::string text);
  // A save's record: shown when `newest`, else only the page's busy state ends.
  void take_saved(Answer<tervane_core::game_page::PageRecord> result, bool newest);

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
  std::optional<std::pair<std::uint64_t, std::uint64_t>> work_progress_;
  bool running_ = false;
  std::optional<InstanceIntent> pending_;
  std::vector<Section> loading_;
  Tab tab_ = Tab::Overview;
  std::size_t content_kind_ = 0;
  std::vector<PluginTab> plugin_tabs_;
  std::optional<std::vector<std::string>> enabled_plugins_;
  std::optional<std::string> open_plugin_tab_;
  std::map<std::string, plugin_tabs::PluginPage> plugin_pages_;
  std::map<std::string, plugin_tabs::ViewAnswer> waiting_views_;
  plugin_tabs::HostViews host_views_ = plugin_tabs::placeholder_views();
  std::function<std::chrono::steady_clock::time_point()> now_ = [] { return std::chrono::steady_clock::now(); };
  std::optional<std::vector<std::string>> output_;
  std::optional<std::int64_t> running_marker_;
  std::optional<std::chrono::steady_clock::time_point> worlds_refreshed_;
  std::uint64_t plugin_pane_tops_ = 0;
  std::size_t screenshots_shown_ = panels::screenshots::page_step;
  panels::screenshots::Thumbs thumbs_;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> crash_request_;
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

  std::set<std::string> options_picked_;
  std::vector<std::string> options_conflicts_;

  // The content tab.
  std::uint8_t content_filter_ = 0;
  std::string content_search_;
  std::set<std::string> selection_;
  std::vector<tervane_core::instances::modpack::PendingDownload> pending_downloads_;
  std::unique_ptr<content::VersionSwitch> version_switch_;
  std::optional<Confirm> pending_confirm_;

  // The diagnostics tab.
  void filter_plugin_results();
  intent::GameLogSource log_source_ = intent::GameLogSource::live();
  std::optional<diagnostics::logs::LogRead> log_read_;
  diagnostics::logs::SharedText live_text_;    // the output joined, made when it changes
  diagnostics::logs::SharedText latest_text_;  // the logs section's latest log
  diagnostics::logs::Levels log_levels_ = diagnostics::logs::all_levels;
  std::string log_search_;
  std::string files_search_;
  bool log_follow_ = true;
  std::uint64_t analysis_requests_ = 0;
  std::optional<diagnostics::logs::LogAnalysis> log_analysis_;
  diagnostics::logs::LineCache line_cache_;

  // The worlds, servers and screenshots tabs.
  std::string world_search_;
  std::map<std::string, live::ServerState, std::less<>> server_states_;
  std::map<std::string, QImage, std::less<>> server_icons_;
  std::optional<std::size_t> in_flight_;  // the intent kind `send` let through last
  std::optional<std::string> open_shot_;
  std::optional<ShotPicture> shot_picture_;
};

}  // namespace tervane_ui::instance_detail
