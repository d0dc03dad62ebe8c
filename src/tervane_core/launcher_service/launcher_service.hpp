// LauncherService: the core's composition root, the one object the application and the pages
// hold. `open` opens a data folder in a fixed order (writer lock, launcher database and
// instance store, settings, activity log, the start-up recovery passes, partial-download
// sweep, current game, context hub, network, task board, then the services built on those
// handles) and the service owns every part afterwards, together with the worker pool the
// core's blocking work runs on.
//
//   auto service = LauncherService::open({.root = data_root});
//   if (!service) return report(service.error());   // DataInUse while another launcher runs
//   for (const auto& note : (*service)->recovery_notes()) log_info("start-up recovery: {}", note.debug());
//   (*service)->settings_operations().set_auto_update(true);
//
// Parts are released in a fixed order when the service goes: the worker pool first (its jobs
// may use every other part), then the network's executor (the download threads), the services,
// the shared handles, and the writer lock last, so a second launcher can open the folder only
// once nothing of this one writes to it.
//
// Lock order, once for the whole core: the settings lock before the instance store's lock;
// the task board's lock before a cancellation token's. A callback (context hub, store
// announcements, download events) never runs while its caller holds a lock another service
// takes, except where its contract says which lock and forbids taking it again.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/accounts_service/sign_in.hpp"
#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/appearance/profiles.hpp"
#include "tervane_core/clock.hpp"
#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/translation/translation_service.hpp"
#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/endpoints.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/snapshot_files.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launcher_service/game_settings_operations.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/launcher_service/startup_notes.hpp"
#include "tervane_core/launching/coordinator.hpp"
#include "tervane_core/launching/install.hpp"
#include "tervane_core/launching/parts.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/random.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/storage/root_lock.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_runtime/channel.hpp"
#include "tervane_runtime/worker_pool.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::launcher_service {

struct LauncherServiceOptions {
  // The data folder; a relative path is taken from the current folder.
  std::filesystem::path root = {};
  Endpoints endpoints = {};
  // The system clock when none is given; it must outlive the service.
  const Clock* clock = nullptr;
  // The system's random source when none is given; it must outlive the service.
  RandomSource* random = nullptr;
  // The launcher's HTTP(S) transport with its user agent when none is given.
  std::shared_ptr<const tervane_transfer::Transport> transport = nullptr;
  tervane_runtime::WorkerPoolOptions workers = {};
  // The compiled-in plug-ins, in registration order.
  std::vector<std::shared_ptr<const tervane_plugin_api::plugin::Plugin>> plugins = {};
};

class LauncherService {
 public:
  // Opens the data folder. `DataInUse` while another launcher holds it; `Io` for an empty
  // root or a lock that cannot be taken; `Store` or `Settings` for a store that cannot be
  // opened (the writer lock is free again afterwards).
  [[nodiscard]] static Result<std::shared_ptr<LauncherService>> open(LauncherServiceOptions options);

  LauncherService(const LauncherService&) = delete;
  LauncherService& operator=(const LauncherService&) = delete;
  ~LauncherService();

  const storage::Layout& layout() const noexcept { return layout_; }
  // The service addresses the service was opened with; pages read them for their links.
  const Endpoints& endpoints() const noexcept { return endpoints_; }
  const Clock& clock() const noexcept { return *clock_; }
  RandomSource& random() const noexcept { return *random_; }
  tervane_runtime::WorkerPool& workers() noexcept { return *workers_; }
  const std::shared_ptr<plugins::plugin_host::PluginHost>& plugins() const noexcept { return plugins_; }
  // Project bodies and summaries in Chinese; switching translation off invalidates it.
  const std::shared_ptr<content::translation::TranslationService>& translations() const noexcept {
    return translations_;
  }

  // A game's installed mods, resource packs and shader packs, and the content sources.
  content::installed::Content& content() noexcept { return *content_; }
  // The projects of `source` installed in the game, with their update marks.
  Result<std::map<std::string, content::installed::InstalledProject>> installed_projects(std::string_view id,
                                                                                         std::string_view source,
                                                                                         content::ProjectKind kind);
  // The Discover page's installs, once per project; each is a task of its own on the board.
  Result<std::string> install_version(std::string_view id, std::string_view source, std::string_view project,
                                      std::string version, content::ProjectKind kind,
                                      const tervane_transfer::CancellationToken& token);
  Result<std::string> install_content(std::string_view id, std::string_view source, std::string_view project,
                                      content::ProjectKind kind, const tervane_transfer::CancellationToken& token);
  // The content tab: listing, recognised rows, per-file changes and imports.
  Result<std::vector<content::installed::ContentItem>> content(std::string_view id, content::ProjectKind kind);
  Result<content::installed::ContentList> content_details(std::string_view id, content::ProjectKind kind,
                                                          content::installed::CachePolicy policy);
  Result<std::vector<content::installed::ContentChange>> delete_content(std::string_view id, content::ProjectKind kind,
                                                                        const std::vector<std::string>& files);
  Result<std::vector<content::installed::ContentChange>> set_content_state(std::string_view id,
                                                                           content::ProjectKind kind,
                                                                           const std::vector<std::string>& files,
                                                                           bool enabled);
  Result<std::vector<std::pair<std::string, content::installed::items::ContentResult<std::string>>>> import_content(
      std::string_view id, content::ProjectKind kind, const std::vector<std::filesystem::path>& paths);
  Result<content::installed::DiscoverFilters> discover_filters(std::string_view source);
  // The files a modpack left for the user to download by hand, and placing the ones brought.
  Result<std::vector<instances::modpack::PendingDownload>> pending_downloads(std::string_view id);
  Result<std::vector<std::pair<std::string, content::installed::AddedFile>>> add_pending_files(
      std::string_view id, const std::vector<std::filesystem::path>& paths);
  // What else a mod version needs before it is installed; only reads.
  Result<content::installed::DependencyReport> dependency_report(std::string_view id, std::string_view source,
                                                                 std::string_view project,
                                                                 std::optional<std::string> version,
                                                                 content::ProjectKind kind);
  // Replaces an installed file by another version of its project; gives the new file's name.
  Result<std::string> switch_content_version(std::string_view id, content::ProjectKind kind, std::string_view file_name,
                                             std::string_view source, std::string_view project,
                                             std::string_view version_id,
                                             const tervane_transfer::CancellationToken& token);
  Result<std::string> save_version_as(std::string_view source, std::string_view project, std::string_view version_id,
                                      const std::filesystem::path& destination,
                                      const tervane_transfer::CancellationToken& token);
  std::vector<content::installed::ContentSourceInfo> content_sources();
  // Fewer or no entries when translation is off or the exchanges fail; never an error.
  std::map<std::string, std::string> translate_summaries(std::string_view source,
                                                         const std::vector<std::pair<std::string, std::string>>& items);

  const std::shared_ptr<settings::SharedSettings>& settings() const noexcept { return settings_; }
  instances::Instances& instances() noexcept { return *instances_; }
  const context::ContextHub& context() const noexcept { return *context_; }
  activity::Tasks& tasks() noexcept { return *tasks_; }
  const network::Network& network() const noexcept { return *network_; }

  Settings& settings_operations() noexcept { return *settings_operations_; }
  GameSettings& game_settings() noexcept { return *game_settings_; }
  accounts::Accounts& accounts() noexcept { return *accounts_; }
  // Skins, capes and the skin library; its operations take `accounts()` where a token is needed.
  appearance::Appearance& appearance() noexcept { return *appearance_; }

  std::vector<accounts::yggdrasil::AuthServer> auth_servers();
  // The server found from an address as the user typed it.
  Result<accounts::yggdrasil::AuthServer> locate_auth_server(std::string_view typed);
  Result<std::pair<std::string, std::string>> microsoft_sign_in(
      const tervane_transfer::CancellationToken& cancel,
      const std::function<void(std::string, std::string)>& show_code);
  // Creating, copying, deleting, backing up and snapshotting games; the library's reads.
  library::InstanceLibrary& instance_library() noexcept { return *library_; }
  // A game's worlds, servers and screenshots (the page's world, server and screenshot tabs).
  worlds::Worlds& world_operations() noexcept { return *worlds_; }
  const std::shared_ptr<java::installations::Java>& java() const noexcept { return java_; }
  // Launches, tracked installs and the automatic-Java marks.
  const launching::LaunchParts& launch_parts() const noexcept { return *launch_parts_; }
  launching::Launching& launching() noexcept { return launching_; }

  // What the start-up recovery passes settled or could not settle, in the order of the passes;
  // the application logs each and shows them to the user.
  const std::vector<RecoveryNote>& recovery_notes() const noexcept { return recovery_notes_; }

  // The activity page's snapshot: running tasks, the newest `limit` finished ones, and the
  // shared connection budget's traffic read just before.
  activity::ActivityView activity(std::size_t limit) const;

  // --- copies, backups and snapshots of a game (the library's steps, file work on the blocking
  // pool; a blocking job that fails as a job is `Io`) ---
  // A new game made of `source`: its game folder (its worlds only when asked; never its logs or
  // crash reports) built in a staging folder and published under a new id from `name`, with the
  // source's version, loader, settings and installed flag. `InstanceBusy` while the source has
  // an operation or runs. Reports as a "copy_game" task with a `CopyInstance` retry action;
  // cancelling it stops before the next file and leaves neither a record nor a folder.
  Result<instances::InstanceRecord> copy_instance(std::string_view source, std::string name, bool include_worlds,
                                                  const tervane_transfer::CancellationToken& token = {});
  // A chosen or dropped archive as a new game: a Modrinth or CurseForge pack through the
  // modpack import, a backup of this launcher restored under a free name.
  Result<instances::InstanceRecord> import_modpack_file(const std::filesystem::path& file,
                                                        const tervane_transfer::CancellationToken& token = {});
  // The game as a backup archive at `destination`, as a "backup_game" task with a
  // `BackupInstance` retry action. A cancelled backup is `Cancelled`, any other failure
  // `InstallFailed` with the backup's sentence. No history entry.
  Result<void> backup_instance(std::string_view id, const std::filesystem::path& destination,
                               const tervane_transfer::CancellationToken& token = {});
  // A snapshot into the game's snapshot folder, noted as "snapshot_created" in its history; gives
  // its name. A full snapshot is refused while the game runs; a world's only while the running
  // game has that world open (`WorldOpen`). No task: it cannot be paused or cancelled.
  Result<std::string> create_snapshot(const instances::snapshot_files::SnapshotScope& scope, std::string_view id,
                                      std::string_view label);

  // --- putting a game's files in place without starting it (the launch's installation pass,
  // under the game's operation lease; `InstanceBusy` while it has an operation or runs) ---
  // Installs what the game needs to start, a Java runtime too when asked for, and marks it
  // installed; an "install_game" task with an `InstallInstance` retry action.
  Result<void> install_instance(std::string_view id, const tervane_transfer::CancellationToken& token,
                                tervane_runtime::Channel<launching::launcher::LaunchUpdate>& updates);
  // The same pass again, as a "repair_game" task; notes "repaired" in the game's history.
  Result<void> repair_instance(std::string_view id, const tervane_transfer::CancellationToken& token,
                               tervane_runtime::Channel<launching::launcher::LaunchUpdate>& updates);
  // Installs the new game version and loader, then stores them, as a "change_version" task; the
  // record is unchanged when the installation fails. Gives the record as stored afterwards.
  Result<instances::InstanceRecord> change_runtime(
      std::string_view id, std::string_view game_version, instances::Loader loader,
      const std::optional<std::string>& loader_version, const tervane_transfer::CancellationToken& token,
      tervane_runtime::Channel<launching::launcher::LaunchUpdate>& updates);

  // Runs the operation a finished task's retry action names again, with its stored inputs and
  // a new cancellation token, as a new task of its own; gives that operation's error unchanged.
  // The installation's progress messages are drained and dropped: the task shows the progress.
  // Actions of operations this build does not have yet (modpacks, restores) are
  // refused with `Unexpected`.
  Result<void> retry_task(const activity::RetryAction& action);

  // --- a game's worlds and servers (the `Worlds` operations of the same names, unchanged) ---
  Result<std::vector<worlds::WorldInfo>> worlds(std::string_view id);
  Result<std::vector<worlds::ServerEntry>> servers(std::string_view id);
  // Called once per server by the game page's server list and the home page's places.
  Result<worlds::ServerStatus> server_status(std::string_view id, std::string_view address);
  Result<void> add_server(std::string_view id, const worlds::ServerEntry& entry);
  Result<void> update_server(std::string_view id, std::size_t position, const worlds::ServerEntry& expected,
                             const worlds::ServerEntry& entry);
  Result<void> remove_server(std::string_view id, std::size_t position, const worlds::ServerEntry& expected);
  Result<void> move_server(std::string_view id, std::size_t position, const worlds::ServerEntry& expected,
                           std::size_t new_position);

  // --- a game's logs, files and problems, redacted exports and disk use (the Diagnostics
  // service; the operations below run its operations and return their results unchanged) ---
  const diagnostics::reports::Diagnostics& diagnostics() const noexcept { return *diagnostics_; }
  Result<std::vector<diagnostics::problems::FileEntry>> list_files(std::string_view id, std::string_view relative);
  Result<std::string> game_log(std::string_view id, const diagnostics::reports::GameLogSource& source);
  // The whole crash report and the analyzers' findings on it (not redacted: it stays here).
  Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> crash_report(std::string_view id,
                                                                                             std::string_view name);
  // The game's problems with the full file check, and the analyzers' findings after a failed
  // last session.
  Result<std::vector<diagnostics::problems::Problem>> problems(std::string_view id);
  // The redacted text and the redacted findings of the analyzers.
  Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> analyze_game_log(std::string_view id,
                                                                                                 std::string_view text,
                                                                                                 bool crash);
  // The end of the latest log, or the start of the named crash report, redacted.
  Result<void> export_log(std::string_view id, const std::optional<std::string>& crash,
                          const std::filesystem::path& destination);
  Result<void> export_game_log(std::string_view id, const diagnostics::reports::GameLogSource& source,
                               const std::filesystem::path& destination,
                               const std::optional<std::string>& live_text = std::nullopt);
  Result<void> export_diagnostics(const std::filesystem::path& destination);
  diagnostics::disk::StorageUsage storage_usage();
  Result<std::uint64_t> clear_cache();
  Result<std::uint64_t> instance_size(std::string_view id);
  Result<diagnostics::reclaim::Reclaimable> reclaimable();
  Result<std::uint64_t> reclaim();

 private:
  LauncherService(storage::Layout layout, storage::RootLock lock);

  // Declared in the reverse of the release order: members go last declared first.
  storage::RootLock writer_lock_;
  storage::Layout layout_;
  Endpoints endpoints_;
  const Clock* clock_ = nullptr;
  RandomSource* random_ = nullptr;
  std::shared_ptr<const tervane_transfer::Transport> transport_;
  std::shared_ptr<settings::SharedSettings> settings_;
  std::unique_ptr<instances::Instances> instances_;
  std::optional<context::ContextHub> context_;
  std::unique_ptr<activity::Tasks> tasks_;
  std::vector<RecoveryNote> recovery_notes_;
  std::optional<network::Network> network_;
  std::shared_ptr<java::installations::Java> java_;
  std::shared_ptr<content::translation::TranslationService> translations_;
  std::unique_ptr<Settings> settings_operations_;
  std::unique_ptr<GameSettings> game_settings_;
  std::unique_ptr<accounts::Accounts> accounts_;
  std::unique_ptr<library::InstanceLibrary> library_;
  std::unique_ptr<worlds::Worlds> worlds_;
  // Also held by the accounts service as its appearance link.
  std::shared_ptr<appearance::Appearance> appearance_;
  // The launch's own connection, for bound game options; used under the store lock.
  std::unique_ptr<tervane_core::storage::Database> launch_database_;
  launching::Launching launching_;
  std::unique_ptr<launching::LaunchParts> launch_parts_;
  std::unique_ptr<tervane_runtime::WorkerPool> workers_;
  // Its calls run on `workers_`, which it does not own.
  std::shared_ptr<plugins::plugin_host::PluginHost> plugins_;
  // Reaches `plugins_`, the network, the task board and the instances.
  std::unique_ptr<content::installed::Content> content_;
  // Runs its file work on `workers_` and reaches `plugins_`, so it goes first.
  std::unique_ptr<diagnostics::reports::Diagnostics> diagnostics_;
};

}  // namespace tervane_core::launcher_service
