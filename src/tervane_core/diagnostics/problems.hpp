// A game's logs and crash reports on disk, the levels of log lines, and the diagnosis of a
// game's problems.
//
// The file side reads the game's own `logs/` and `crash-reports/` folders and any folder of the
// game for the diagnostics tab, always capped in size and never following a link where a name
// came from outside:
//
//   auto logs = problems::list_game_logs(game);               // newest first, latest.log left out
//   auto text = problems::read_game_log(game, "2024-01-01-1.log.gz");   // gunzipped, <= 64 MiB
//   auto lines = problems::log_lines(*text);                  // views into `*text`
//   auto shown = problems::filter_log(lines, LogLevel::Warn, "mixin");
//
// `diagnose` turns the facts gathered about a game (see inspect.hpp) into its problem list,
// ordered by severity, most serious first. It is pure and never fails.
//
// The I/O functions block; their errors carry the sentence the user reads.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/content/installed/items.hpp"
#include "tervane_core/content/installed/mod_metadata.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/io_error.hpp"
#include "tervane_core/java/runtime.hpp"
#include "tervane_minecraft/environment.hpp"
#include "tervane_plugin_api/analysis.hpp"

namespace tervane_core::java {
struct JavaNeeds;
}

namespace tervane_core::diagnostics::problems {

using instances::IoError;
template <class T>
using IoResult = std::expected<T, IoError>;

// Whole reads stop here: a longer log is refused rather than cut.
inline constexpr std::uint64_t log_read_limit = 67'108'864;

struct FileEntry {
  std::string name;
  std::uint64_t size = 0;      // regular files only
  std::uint64_t modified = 0;  // Unix seconds, 0 when unknown
  bool is_dir = false;         // a link is neither a folder nor a file
  bool operator==(const FileEntry&) const = default;
};

struct CrashReport {
  std::string name;
  std::uint64_t modified = 0;
  bool operator==(const CrashReport&) const = default;
};

enum class LogLevel : std::uint8_t { Debug, Info, Warn, Error };

struct LogLine {
  std::string_view text;  // into the caller's text, without the line break
  LogLevel level = LogLevel::Info;
  bool operator==(const LogLine&) const = default;
};

// One folder of the game: `relative` is split at slashes, empty pieces skipped; a piece that
// is not one plain name fails with "unsafe path". Folders first, then files, each by lower-cased
// name.
[[nodiscard]] IoResult<std::vector<FileEntry>> list_dir(const std::filesystem::path& game, std::string_view relative);
// The older logs of `logs/` (".log", ".log.gz", ".txt"), newest first; none without the folder.
[[nodiscard]] IoResult<std::vector<FileEntry>> list_game_logs(const std::filesystem::path& game);
// The ".txt" files of `crash-reports/`, newest first; none without the folder.
[[nodiscard]] IoResult<std::vector<CrashReport>> list_crash_reports(const std::filesystem::path& game);
// The last `maximum` bytes of `logs/latest.log`, starting at a whole line when cut; none when
// the file does not exist.
[[nodiscard]] IoResult<std::optional<std::string>> read_latest_log(const std::filesystem::path& game,
                                                                   std::uint64_t maximum);
// A whole file of `logs/` by name (gunzipped for ".gz").
[[nodiscard]] IoResult<std::string> read_game_log(const std::filesystem::path& game, std::string_view name);
// The first `maximum` bytes of a crash report.
[[nodiscard]] IoResult<std::string> read_crash_report(const std::filesystem::path& game, std::string_view name,
                                                      std::uint64_t maximum);
// A whole file `game/folder/name`: a safe name, no link, at most 64 MiB (after gunzip).
[[nodiscard]] IoResult<std::string> read_complete_file(const std::filesystem::path& game, std::string_view folder,
                                                       std::string_view name, bool gzip);
[[nodiscard]] IoResult<std::string> read_complete_crash(const std::filesystem::path& game, std::string_view name);

// The level named in the line's first three bracket groups ("[12:00:01] [main/WARN]: ...").
std::optional<LogLevel> log_level(std::string_view line);
// Lines without a level of their own take the level of the nearest line above that has one.
std::vector<LogLine> log_lines(std::string_view text);
std::vector<LogLine> filter_log(std::span<const LogLine> lines, std::optional<LogLevel> minimum,
                                std::string_view query);

// --- Diagnosis ---

using Severity = tervane_plugin_api::analysis::Severity;

// The kinds of problem, told apart by their index in this order.
namespace kind {
struct GameFolderMissing {
  bool operator==(const GameFolderMissing&) const = default;
};
struct NotInstalled {
  bool operator==(const NotInstalled&) const = default;
};
struct LoaderUnsupported {
  instances::Loader loader = instances::Loader::Vanilla;
  bool operator==(const LoaderUnsupported&) const = default;
};
struct NoJava {
  std::optional<std::uint32_t> major;
  bool operator==(const NoJava&) const = default;
};
struct JavaWillDownload {
  std::optional<std::uint32_t> major;
  bool operator==(const JavaWillDownload&) const = default;
};
struct JavaMismatch {
  std::uint32_t chosen = 0;
  std::uint32_t needed = 0;
  bool operator==(const JavaMismatch&) const = default;
};
struct JavaAdvice {
  std::uint32_t advised = 0;
  bool from_game_path = false;
  bool operator==(const JavaAdvice&) const = default;
};
struct NoAccount {
  bool operator==(const NoAccount&) const = default;
};
struct Damaged {
  std::uint64_t count = 0;
  bool operator==(const Damaged&) const = default;
};
struct WrongLoader {
  std::vector<std::string> files;
  bool operator==(const WrongLoader&) const = default;
};
struct DuplicateMods {
  std::vector<std::string> ids;
  bool operator==(const DuplicateMods&) const = default;
};
struct LowMemory {
  std::uint32_t max = 0;
  bool operator==(const LowMemory&) const = default;
};
struct LastSession {
  instances::SessionOutcome outcome = instances::SessionOutcome::Crashed;
  bool operator==(const LastSession&) const = default;
};
struct Plugin {
  std::string plugin_id;
  std::string rule_id;
  std::string title;
  std::string advice;
  std::optional<std::string> evidence;
  Severity severity = Severity::Info;
  bool operator==(const Plugin&) const = default;
};
}  // namespace kind

using ProblemKind =
    std::variant<kind::GameFolderMissing, kind::NotInstalled, kind::LoaderUnsupported, kind::NoJava,
                 kind::JavaWillDownload, kind::JavaMismatch, kind::JavaAdvice, kind::NoAccount, kind::Damaged,
                 kind::WrongLoader, kind::DuplicateMods, kind::LowMemory, kind::LastSession, kind::Plugin>;

struct Problem {
  ProblemKind kind;
  Severity severity = Severity::Info;
  template <class K>
  bool is() const noexcept {
    return std::holds_alternative<K>(kind);
  }
  bool operator==(const Problem&) const = default;
};

// The installed-content scan's records of a `mods` folder entry and of what a jar declares.
using content::installed::ContentItem;
using content::installed::ModMetadata;

struct ModEntry {
  ContentItem item;
  std::optional<ModMetadata> metadata;
  bool operator==(const ModEntry&) const = default;
};

struct DiagnosisFacts {
  std::optional<std::uint64_t> damaged;
  const java::JavaNeeds* needs = nullptr;
  const instances::InstanceRecord* record = nullptr;
  std::span<const instances::Loader> loaders;
  std::span<const java::JavaRuntime> runtimes;
  std::span<const ModEntry> mods;
  tervane_minecraft::HostProfile host;
  std::optional<std::uint32_t> max_memory_mb;
  bool folder_exists = true;
  bool auto_install_java = true;
  bool account_usable = true;
  // Never `Clean`: a clean session is no outcome to report.
  std::optional<instances::SessionOutcome> last_outcome;
};

// The five loaders this system runs, in this order.
std::span<const instances::Loader> supported_loaders() noexcept;

std::vector<Problem> diagnose(const DiagnosisFacts& facts);

// Most serious first; equal severities keep their order.
void sort_by_severity(std::vector<Problem>& problems);

}  // namespace tervane_core::diagnostics::problems
