// The small file and network work of a game's page that changes nothing in the game: the
// worlds, servers, logs and files sections, a folder of the diagnostics list, what the export
// form offers, a crash report with its analysis, a server ping, a screenshot's bytes, and a log
// read, analysed or saved with the player's names and folders hidden.
//
//   auto choices = game_page::export_choices(service, "pack");   // name, top level, each folder
//   auto bytes = game_page::export_game_log(service, "pack", GameLogSource::latest(), home / "latest.log");
//
// Each blocks; run it on a worker thread. None takes the game's lease.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/plugins/analysis.hpp"
#include "tervane_core/worlds/multiplayer/ping.hpp"
#include "tervane_core/worlds/multiplayer/server_list.hpp"
#include "tervane_core/worlds/saves.hpp"

namespace tervane_core::launcher_service {
class LauncherService;
}

namespace tervane_core::game_page {

using diagnostics::problems::FileEntry;
using diagnostics::reports::GameLogSource;

[[nodiscard]] Result<std::vector<worlds::WorldInfo>> worlds(launcher_service::LauncherService& service,
                                                            std::string_view id);
[[nodiscard]] Result<std::vector<worlds::multiplayer::ServerEntry>> servers(launcher_service::LauncherService& service,
                                                                            std::string_view id);
[[nodiscard]] Result<diagnostics::reports::GameLogs> logs(launcher_service::LauncherService& service,
                                                          std::string_view id);
// One folder inside the game folder; empty for its top level.
[[nodiscard]] Result<std::vector<FileEntry>> files(launcher_service::LauncherService& service, std::string_view id,
                                                   std::string_view relative);

struct ExportChoices {
  std::string name;
  std::vector<FileEntry> top;
  // Each top-level folder's entries; a folder that cannot be listed is left out.
  std::map<std::string, std::vector<FileEntry>> folders;
};
[[nodiscard]] Result<ExportChoices> export_choices(launcher_service::LauncherService& service, std::string_view id);

// The whole report and the analyzers' findings on it.
[[nodiscard]] Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> crash_report(
    launcher_service::LauncherService& service, std::string_view id, std::string_view name);
[[nodiscard]] Result<worlds::multiplayer::ServerStatus> ping(launcher_service::LauncherService& service,
                                                             std::string_view id, std::string_view address);
// A screenshot's bytes; a file over 64 MiB is refused.
[[nodiscard]] Result<std::vector<std::uint8_t>> screenshot_bytes(launcher_service::LauncherService& service,
                                                                 std::string_view id, std::string_view name);

[[nodiscard]] Result<std::string> game_log(launcher_service::LauncherService& service, std::string_view id,
                                           const GameLogSource& source);
// The text and the findings as the analyzers saw them, names and folders hidden.
[[nodiscard]] Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> analyze_game_log(
    launcher_service::LauncherService& service, std::string_view id, std::string_view text, bool crash);
// Writes one log, hidden, through a temporary beside `destination`; the bytes written. `live`
// is the captured output the page holds, for the running game's source.
[[nodiscard]] Result<std::int64_t> export_game_log(launcher_service::LauncherService& service, std::string_view id,
                                                   const GameLogSource& source,
                                                   const std::filesystem::path& destination,
                                                   const std::optional<std::string>& live = std::nullopt);
// The latest log's end, or the named crash report's start, hidden, to `destination`.
[[nodiscard]] Result<void> export_log(launcher_service::LauncherService& service, std::string_view id,
                                      const std::optional<std::string>& crash,
                                      const std::filesystem::path& destination);

}  // namespace tervane_core::game_page
