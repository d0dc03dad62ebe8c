/*
 * Gives the schematic studio free functions that take the launcher service and pass their
 * arguments on to its worlds facade. Nearly all are a single call whose result or error comes back
 * unchanged, so checks, leases and logging belong to the facade and not here. Two functions do
 * their own work: the file listing asks the plug-in host, and the game version is read from the
 * instance record. Both look the record up first, so an unknown id ends the call before anything
 * else happens. No state is kept between calls.
 */
#include "tervane_core/launcher_service/schematic_operations.hpp"

#include "tervane_core/instances/access.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_core/worlds/schematic_assets/preview.hpp"
#include "tervane_block_assets/block_names.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::launcher_service {

Result<std::vector<std::pair<std::string, std::uint32_t>>> schematic_versions(LauncherService& service) {
  return service.world_operations().schematic_versions();
}

// Joins three parts of the service: the instances give the record, the layout turns its id into
// the game's folder, and the plug-in host lists what the plug-in may see below it. The lookup
// comes first so that a wrong id is reported as such and no path is built from it.
Result<std::vector<std::string>> schematic_files(LauncherService& service, std::string_view id,
                                                 std::string_view plugin, std::string_view folder) {
  auto record = service.instances().record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  auto listed = service.plugins()->list_granted(plugin, service.layout().game(record->id), folder);
  // The host's error is of another type than ServiceError, so it is wrapped as a HostError first.
  // An unknown plug-in test.nope then reads "plugin: unknown plugin test.nope".
  if (!listed) return std::unexpected(ServiceError(plugins::HostError{std::move(listed.error())}));
  // The host's result has its own error type and cannot be returned whole, so the list is moved
  // out of it into this function's Result.
  return std::move(*listed);
}

Result<tervane_plugin_api::plugin::FileRead> schematic_read(LauncherService& service, std::string_view id,
                                                            std::string_view plugin, std::string_view file) {
  return service.world_operations().schematic_read(id, plugin, file);
}

Result<std::vector<SchematicLogEntry>> schematic_history(LauncherService& service, std::string_view id) {
  return service.world_operations().schematic_history(id);
}

Result<std::vector<worlds::schematic_ops::operations::KeptBackup>> schematic_backups(LauncherService& service,
                                                                                     std::string_view id) {
  return service.world_operations().schematic_backups(id);
}

// Answered from the instance record alone, without the worlds facade. The record is a local
// result, so its text can be moved out rather than copied.
Result<std::string> schematic_game_version(LauncherService& service, std::string_view id) {
  auto record = service.instances().record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  return std::move(record->game_version);
}

Result<worlds::SchematicCatalogs> schematic_catalogs(LauncherService& service, std::string_view version,
                                                     std::uint32_t data_version) {
  return service.world_operations().schematic_catalogs(version, data_version);
}

Result<tervane_block_assets::BlockNames> schematic_names(LauncherService& service, std::string_view id,
                                                         const tervane_transfer::CancellationToken& token) {
  return service.world_operations().schematic_names(id, token);
}

Result<std::vector<std::uint8_t>> schematic_thumbnail(LauncherService& service, std::string_view id,
                                                      std::string_view plugin, std::string_view file,
                                                      std::string_view key, const worlds::RenderThumbnail& render,
                                                      const tervane_transfer::CancellationToken& token) {
  return service.world_operations().schematic_thumbnail(id, plugin, file, key, render, token);
}

// Picks what to restore by the number of a log entry, while schematic_restore_backup picks it by
// the backup's name. The token has no default here, so callers must pass one.
Result<SchematicLogEntry> schematic_restore(LauncherService& service, std::string_view id, std::string_view plugin,
                                            std::uint64_t entry, const tervane_transfer::CancellationToken& token) {
  return service.world_operations().schematic_restore(id, plugin, entry, token);
}

// `expected` describes the file as the caller last read it, and is std::nullopt when the caller
// expects no file yet, as when a new schematic is written. `operation` and `summary` are the words
// for the log, for example "new" with an empty summary.
Result<SchematicLogEntry> schematic_apply(LauncherService& service, std::string_view id, std::string_view plugin,
                                          std::string_view file, const std::vector<std::uint8_t>& bytes,
                                          const std::optional<FileInfo>& expected, std::string_view operation,
                                          std::string_view summary, const tervane_transfer::CancellationToken& token) {
  return service.world_operations().schematic_apply(id, plugin, file, bytes, expected, operation, summary, token);
}

// Each file comes paired with the description the caller read, the counterpart of `expected` in
// schematic_apply, and the result is a list of log entries rather than one.
Result<std::vector<SchematicLogEntry>> schematic_remove(LauncherService& service, std::string_view id,
                                                        std::string_view plugin,
                                                        const std::vector<std::pair<std::string, FileInfo>>& files,
                                                        std::string_view operation, std::string_view summary,
                                                        const tervane_transfer::CancellationToken& token) {
  return service.world_operations().schematic_remove(id, plugin, files, operation, summary, token);
}

Result<SchematicLogEntry> schematic_restore_backup(LauncherService& service, std::string_view id,
                                                   std::string_view plugin, std::string_view backup,
                                                   const tervane_transfer::CancellationToken& token) {
  return service.world_operations().schematic_restore_backup(id, plugin, backup, token);
}

Result<ReplaceSchemes> schematic_schemes(LauncherService& service) {
  return service.world_operations().schematic_schemes();
}

// Takes the schemes by value and moves them on, so a caller that still needs its own copy can pass
// it without losing it.
Result<ReplaceSchemes> schematic_schemes_save(LauncherService& service, ReplaceSchemes schemes) {
  return service.world_operations().schematic_schemes_save(std::move(schemes));
}

Result<void> schematic_pack_add(LauncherService& service, std::string_view id, const std::filesystem::path& pack,
                                std::string_view folder) {
  return service.world_operations().schematic_pack_add(id, pack, folder);
}

Result<void> schematic_pack_remove(LauncherService& service, std::string_view id, const std::filesystem::path& pack) {
  return service.world_operations().schematic_pack_remove(id, pack);
}

Result<void> schematic_source_set(LauncherService& service, std::string_view id, std::string_view folder,
                                  const std::filesystem::path& source, bool on) {
  return service.world_operations().schematic_source_set(id, folder, source, on);
}

// The order of `a` and `b` matters and is kept as given; the bool is the facade's answer and is
// separate from a failure, which comes back as the error.
Result<bool> schematic_source_move(LauncherService& service, std::string_view id, const std::filesystem::path& a,
                                   const std::filesystem::path& b) {
  return service.world_operations().schematic_source_move(id, a, b);
}

Result<worlds::schematic_assets::ModelPreview> plugin_model(LauncherService& service, std::string_view id,
                                                            std::string_view plugin, std::string_view file) {
  // The last argument is optional in the facade; this entry has no parameter for it, so it is left
  // out with std::nullopt.
  return service.world_operations().model_switched(id, plugin, file, std::nullopt);
}

}  // namespace tervane_core::launcher_service
