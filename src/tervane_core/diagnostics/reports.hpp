// Diagnostics: the core's one entry to a game's logs, crash reports, diagnostic files, history,
// problems and log analysis, and to the redacted exports, disk use and the clean-up of shared
// files. The composition root makes one and shares it.
//
//   Diagnostics diagnostics({.layout = layout, .instances = instances, .plugins = host, .settings = shared});
//   auto logs = diagnostics.logs("my-pack");                    // GameLogs, or "no instance ..."
//   auto text = diagnostics.game_log("my-pack", GameLogSource::crash("crash-2024.txt"));
//   auto problems = diagnostics.inspect_with_analysis(record, settings, runtimes, true);
//   diagnostics.export_diagnostics(desktop / "tervane-diagnostics.zip");
//
// Every operation blocks and is safe to call from several threads: it copies what it needs of
// the settings and the records under their locks, releases them, and runs its file work through
// the blocking runner. A job that fails as a job comes back as `Io` with the failure's text.
// Storage and clean-up operations are in maintenance.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/activity/finished_task.hpp"
#include "tervane_core/diagnostics/bundle.hpp"
#include "tervane_core/diagnostics/disk.hpp"
#include "tervane_core/diagnostics/inspect.hpp"
#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_core/diagnostics/reclaim.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/plugins/analysis.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"

namespace tervane_core::plugins {
class PluginHost;
}

namespace tervane_core::diagnostics::reports {

using problems::CrashReport;
using problems::FileEntry;
using problems::Problem;

struct GameLogs {
  std::vector<CrashReport> crash_reports;
  std::vector<FileEntry> logs;  // without latest.log
  std::optional<std::string> latest;
  bool operator==(const GameLogs&) const = default;
};

// Which log `game_log` reads.
struct GameLogSource {
  struct Live {
    bool operator==(const Live&) const = default;
  };
  struct Latest {
    bool operator==(const Latest&) const = default;
  };
  struct Log {
    std::string name;
    bool operator==(const Log&) const = default;
  };
  struct Crash {
    std::string name;
    bool operator==(const Crash&) const = default;
  };
  std::variant<Live, Latest, Log, Crash> value;

  static GameLogSource live() { return {Live{}}; }
  static GameLogSource latest() { return {Latest{}}; }
  static GameLogSource log(std::string name) { return {Log{std::move(name)}}; }
  static GameLogSource crash(std::string name) { return {Crash{std::move(name)}}; }
  bool operator==(const GameLogSource&) const = default;
};

// Runs a job of file work and waits for it; without one jobs run on the calling thread.
using BlockingRunner = std::function<Result<void>(const std::function<void()>& job)>;

struct DiagnosticsParts {
  storage::Layout layout;
  instances::Instances& instances;
  // Null: no analyzer runs.
  std::shared_ptr<const plugins::PluginHost> plugins;
  std::shared_ptr<settings::SharedSettings> settings;
  BlockingRunner blocking{};
  // The installed-content scan of a game's mods; none: no mods are known.
  inspect::ModScan mods{};
  // For the support bundle: the Java runtimes found, and the newest finished tasks.
  std::function<std::vector<java::installations::InstallationRow>()> java_installations{};
  std::function<std::vector<activity::FinishedTask>(std::size_t limit)> finished_tasks{};
  bundle::EnvironmentLookup environment = bundle::process_environment;
  // The databases under `cache` that services hold open, each with the service's way of
  // emptying it: clearing the cache empties them instead of deleting them under their readers.
  struct CacheDatabase {
    std::filesystem::path file;
    std::function<Result<void>()> empty;
  };
  std::vector<CacheDatabase> cache_databases{};
};

class Diagnostics {
 public:
  explicit Diagnostics(DiagnosticsParts parts) : parts_(std::move(parts)) {}

  const storage::Layout& layout() const noexcept { return parts_.layout; }

  // --- logs, crash reports, files and history of one game ---
  [[nodiscard]] Result<GameLogs> logs(std::string_view id) const;
  // `Live` is the running process's own output and is never read here.
  [[nodiscard]] Result<std::string> game_log(std::string_view id, const GameLogSource& source) const;
  [[nodiscard]] Result<std::vector<FileEntry>> list_files(std::string_view id, std::string_view relative) const;
  // The whole crash report and the game's facts for its analysis.
  [[nodiscard]] Result<std::pair<std::string, tervane_plugin_api::analysis::GameFacts>> crash_report(
      std::string_view id, std::string_view name, std::span<const java::JavaRuntime> runtimes) const;
  [[nodiscard]] Result<instances::HistoryRead> history(std::string_view id) const;
  // What the plug-ins are told about the game, gathered on the blocking pool.
  [[nodiscard]] Result<tervane_plugin_api::analysis::GameFacts> game_facts(
      const instances::InstanceRecord& record, std::span<const java::JavaRuntime> runtimes) const;

  // --- problems and analysis ---
  // The game's problems; after a failed or crashed last session the analyzers' findings on the
  // newest crash report (first 256 KiB) or the end of the latest log (64 KiB) join them.
  std::vector<Problem> inspect_with_analysis(const instances::InstanceRecord& record,
                                             const settings::LauncherSettings& settings,
                                             std::span<const java::JavaRuntime> runtimes, bool check_files) const;
  // The text and the findings, both redacted (with the game folder as "<game>").
  [[nodiscard]] Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> analyze_game_log(
      const instances::InstanceRecord& record, const settings::LauncherSettings& settings,
      std::span<const java::JavaRuntime> runtimes, std::string_view text, bool crash) const;

  // --- redacted exports ---
  bundle::Redactor redactor(const settings::LauncherSettings& settings) const;
  // The end of the latest log (8 MiB), or the start of the named crash report (8 MiB).
  [[nodiscard]] Result<void> export_log(std::string_view id, const std::optional<std::string>& crash,
                                        const std::filesystem::path& destination) const;
  // One log as the log viewer shows it; `live_text` is the caller's captured output for `Live`.
  [[nodiscard]] Result<void> export_game_log(std::string_view id, const GameLogSource& source,
                                             const std::filesystem::path& destination,
                                             const std::optional<std::string>& live_text = std::nullopt) const;
  // The support bundle: facts, every game's latest log and captured output, the launcher logs.
  [[nodiscard]] Result<void> export_diagnostics(const std::filesystem::path& destination) const;

  // --- storage (maintenance.cpp) ---
  // All zero when the measurement cannot run.
  disk::StorageUsage storage_usage() const;
  // Refused while any game is busy (the natives of a running game are in use); otherwise under
  // the "(shared files)" lease empties the open cache databases, then deletes the rest of
  // `cache` and `meta/natives`. The bytes freed.
  [[nodiscard]] Result<std::uint64_t> clear_cache() const;
  [[nodiscard]] Result<std::uint64_t> instance_size(std::string_view id) const;
  [[nodiscard]] Result<reclaim::Reclaimable> reclaimable() const;
  // Refused while any game is busy; scans again under the "(shared files)" lease, then deletes.
  [[nodiscard]] Result<std::uint64_t> reclaim() const;

 private:
  template <class F>
  auto on_blocking_pool(F&& job) const -> Result<std::invoke_result_t<F&>>;
  [[nodiscard]] Result<std::filesystem::path> game_folder(std::string_view id) const;
  std::vector<instances::InstanceRecord> records() const;

  DiagnosticsParts parts_;
};

// Reading one game's log or crash report by source, as `game_log` does.
[[nodiscard]] problems::IoResult<std::string> read_source(const std::filesystem::path& game,
                                                          const GameLogSource& source);

// A module error as the service error the user reads.
ServiceError io_failure(const instances::IoError& error);

template <class F>
auto Diagnostics::on_blocking_pool(F&& job) const -> Result<std::invoke_result_t<F&>> {
  using Value = std::invoke_result_t<F&>;
  if (!parts_.blocking) return Result<Value>(std::in_place, job());
  std::optional<Value> out;
  if (auto ran = parts_.blocking([&] { out.emplace(job()); }); !ran) return std::unexpected(std::move(ran.error()));
  if (!out) return std::unexpected(ServiceError::io("the blocking job gave no result"));
  return std::move(*out);
}

}  // namespace tervane_core::diagnostics::reports
