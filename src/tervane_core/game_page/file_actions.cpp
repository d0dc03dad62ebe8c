/*
 * Passes the game page's reads, log exports and server ping on to the world operations, the
 * diagnostics or the launcher service's own functions, keeping no state between calls. Errors come
 * back in the `Result`. Two functions add steps of their own: `export_choices` joins the record's
 * name with folder lists, and `export_game_log` measures the file it had written.
 */
#include "tervane_core/game_page/file_actions.hpp"

#include <system_error>

#include "tervane_core/launcher_service/diagnostics_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/worlds/operations.hpp"

namespace tervane_core::game_page {

using launcher_service::LauncherService;

// Shares its name with the `worlds` namespace. Lookup of a name before `::` skips functions, so
// `worlds::multiplayer` below still means the namespace.
Result<std::vector<worlds::WorldInfo>> worlds(LauncherService& service, std::string_view id) {
  return service.world_operations().worlds(id);
}

Result<std::vector<worlds::multiplayer::ServerEntry>> servers(LauncherService& service, std::string_view id) {
  return service.world_operations().servers(id);
}

Result<diagnostics::reports::GameLogs> logs(LauncherService& service, std::string_view id) {
  return service.diagnostics().logs(id);
}

Result<std::vector<FileEntry>> files(LauncherService& service, std::string_view id, std::string_view relative) {
  return service.diagnostics().list_files(id, relative);
}

// The name and the top level are required, and an error in either ends the call. Folders are
// listed one level deep only.
Result<ExportChoices> export_choices(LauncherService& service, std::string_view id) {
  auto record = service.instances().record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  auto top = files(service, id, "");
  if (!top) return std::unexpected(std::move(top.error()));
  // `top` is moved from here, so the loop reads `out.top`. It adds only to `out.folders`, which
  // leaves the list it walks untouched.
  ExportChoices out{.name = record->name, .top = std::move(*top), .folders = {}};
  for (const auto& entry : out.top) {
    if (!entry.is_dir) continue;
    // An unreadable folder is only left out: the rest of the game can still be exported.
    if (auto inside = files(service, id, entry.name)) out.folders.emplace(entry.name, std::move(*inside));
  }
  return out;
}

Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> crash_report(LauncherService& service,
                                                                                           std::string_view id,
                                                                                           std::string_view name) {
  // The qualifier selects the launcher service's function instead of this one, which has the same
  // name.
  return launcher_service::crash_report(service, id, name);
}

Result<worlds::multiplayer::ServerStatus> ping(LauncherService& service, std::string_view id,
                                               std::string_view address) {
  return service.world_operations().server_status(id, address);
}

Result<std::vector<std::uint8_t>> screenshot_bytes(LauncherService& service, std::string_view id,
                                                   std::string_view name) {
  return service.world_operations().screenshot_bytes(id, name);
}

Result<std::string> game_log(LauncherService& service, std::string_view id, const GameLogSource& source) {
  return service.diagnostics().game_log(id, source);
}

Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> analyze_game_log(LauncherService& service,
                                                                                               std::string_view id,
                                                                                               std::string_view text,
                                                                                               bool crash) {
  // Qualified for the same reason as in `crash_report`.
  return launcher_service::analyze_game_log(service, id, text, crash);
}

Result<std::int64_t> export_game_log(LauncherService& service, std::string_view id, const GameLogSource& source,
                                     const std::filesystem::path& destination, const std::optional<std::string>& live) {
  // The size can only be read once this has succeeded; a failed export returns its own error.
  if (auto written = service.diagnostics().export_game_log(id, source, destination, live); !written) {
    return std::unexpected(std::move(written.error()));
  }
  std::error_code ec;
  // Measures the finished file on disk. The overload with an error code reports a failure through
  // `ec` instead of throwing.
  const auto size = std::filesystem::file_size(destination, ec);
  // An error here concerns only the size: the export itself has already reported success.
  if (ec) return std::unexpected(ServiceError(ec));
  return static_cast<std::int64_t>(size);
}

Result<void> export_log(LauncherService& service, std::string_view id, const std::optional<std::string>& crash,
                        const std::filesystem::path& destination) {
  return service.diagnostics().export_log(id, crash, destination);
}

}  // namespace tervane_core::game_page
