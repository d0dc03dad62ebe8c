// The worlds facade's schematic file operations: checked writes, removals and undos of a game's
// schematic files under its operation lease, each logged with a backup of what it replaced; the
// log and the kept backups; the saved replacement schemes.
#include <algorithm>

#include "tervane_core/clock.hpp"
#include "tervane_core/plugins/access.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/worlds/operations.hpp"

namespace tervane_core::worlds {

namespace fs = std::filesystem;
namespace operations = schematic_ops::operations;
using operations::FileInfo;
using operations::KeptBackup;
using operations::PluginResult;
using operations::SchematicLogEntry;
using tervane_plugin_api::plugin::Manifest;
using tervane_plugin_api::plugin::PluginError;
using tervane_transfer::CancellationToken;

namespace {

// Only the error's text passes into the host error; the tests see it behind a prefix, as in
// "plugin: permission denied".
ServiceError plugin_error(const PluginError& error) { return ServiceError(plugins::HostError{error.to_string()}); }

// A reading job's plug-in error as the plug-in case, its own failure as it is.
template <class T>
Result<T> read_through(Result<PluginResult<T>> ran) {
  // Two results are nested: the outer fails when the job itself failed, the inner when the plug-in
  // step did, so both must be tested before the value is moved out.
  if (!ran) return std::unexpected(std::move(ran.error()));
  if (!*ran) return std::unexpected(plugin_error(ran->error()));
  return std::move(**ran);
}

}  // namespace

// Gives the manifest the host grants the plug-in. A missing plug-in host and an unlisted id give
// the same "unknown plugin" answer, a disabled plug-in is told apart before the grant is asked
// for, and a refused grant becomes "off or failed".
Result<Manifest> Worlds::granted(std::string_view plugin) const {
  auto unknown = std::unexpected(ServiceError(plugins::HostError{"unknown plugin " + std::string(plugin)}));
  if (!parts_.plugins) return unknown;
  auto info = parts_.plugins->plugin_by_id(plugin);
  if (!info) return unknown;
  if (info->status.kind == plugins::PluginStatus::Kind::Disabled)
    return std::unexpected(ServiceError(plugins::HostError{"the plugin is off"}));
  auto manifest = parts_.plugins->granted(plugin);
  if (!manifest) return std::unexpected(ServiceError(plugins::HostError{"the plugin is off or failed"}));
  return std::move(*manifest);
}

// Runs one changing step for a game after checking record, grant, cancellation and lease, in that
// order. The order decides which error a caller sees: a cancelled call on a busy game reports the
// cancellation.
template <class T>
Result<T> Worlds::schematic_change(
    std::string_view id, std::string_view plugin, const CancellationToken& token,
    const std::function<PluginResult<T>(const fs::path& game, const fs::path& ops, const Manifest& manifest)>& step) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  auto manifest = granted(plugin);
  if (!manifest) return std::unexpected(std::move(manifest.error()));
  if (token.is_cancelled()) return std::unexpected(ServiceError::cancelled());
  // Reserving fails while another operation holds the game. The lease is a local, so every return
  // below releases it.
  auto lease = parts_.instances.reserve(record->id);
  if (!lease) return std::unexpected(std::move(lease.error()));
  const fs::path game = parts_.layout.game(record->id);
  const fs::path ops = parts_.layout.schematic_ops(record->id);
  // The job borrows game, ops and the manifest by reference, so they must live until it ends. It
  // is not given the token: a cancellation during the job only turns a finished run's answer into
  // "cancelled", so that answer does not tell that the files are unchanged.
  auto ran = on_blocking_pool([&] { return step(game, ops, *manifest); });
  // The lease is held until the job has ended, whatever became of the call.
  if (ran && token.is_cancelled()) return std::unexpected(ServiceError::cancelled());
  return read_through(std::move(ran));
}

Result<SchematicLogEntry> Worlds::schematic_apply(std::string_view id, std::string_view plugin, std::string_view file,
                                                  const std::vector<std::uint8_t>& bytes,
                                                  const std::optional<FileInfo>& expected, std::string_view operation,
                                                  std::string_view summary, const CancellationToken& token) {
  return schematic_change<SchematicLogEntry>(
      id, plugin, token,
      [&](const fs::path& game, const fs::path& ops, const Manifest& manifest) -> PluginResult<SchematicLogEntry> {
        // Nothing is written unless the manifest allows this path. The resolved path serves the
        // disk access, the relative one the log entry.
        auto real = plugins::access::resolve_write(game, manifest, file);
        if (!real) return std::unexpected(real.error());
        return operations::apply(ops, *real, file, bytes, expected, operation, summary, clock::now());
      });
}

// Removes the files in the given order under one lease, each with its own log entry. The first
// refusal ends the run without undoing earlier removals, and the caller gets only the error: with
// a, b, c and b refused, a is gone, b and c remain, and the entry for a is found through
// schematic_history.
Result<std::vector<SchematicLogEntry>> Worlds::schematic_remove(
    std::string_view id, std::string_view plugin, const std::vector<std::pair<std::string, FileInfo>>& files,
    std::string_view operation, std::string_view summary, const CancellationToken& token) {
  return schematic_change<std::vector<SchematicLogEntry>>(
      id, plugin, token,
      [&](const fs::path& game, const fs::path& ops,
          const Manifest& manifest) -> PluginResult<std::vector<SchematicLogEntry>> {
        std::vector<SchematicLogEntry> logged;
        for (const auto& [file, expected] : files) {
          auto real = plugins::access::resolve_write(game, manifest, file);
          if (!real) return std::unexpected(real.error());
          auto removed = operations::remove(ops, *real, file, expected, operation, summary, clock::now());
          if (!removed) return std::unexpected(removed.error());
          logged.push_back(std::move(*removed));
        }
        return logged;
      });
}

Result<SchematicLogEntry> Worlds::schematic_restore(std::string_view id, std::string_view plugin, std::uint64_t line,
                                                    const CancellationToken& token) {
  return schematic_change<SchematicLogEntry>(
      id, plugin, token,
      [&](const fs::path& game, const fs::path& ops, const Manifest& manifest) -> PluginResult<SchematicLogEntry> {
        auto logged = operations::entry(ops, line);
        if (!logged) return std::unexpected(logged.error());
        // The path comes from the log entry, not the caller, and is checked against the manifest
        // as granted now, so a permission lost since the logged change refuses the undo.
        auto real = plugins::access::resolve_write(game, manifest, logged->file);
        if (!real) return std::unexpected(real.error());
        return operations::restore(ops, *real, *logged, clock::now());
      });
}

Result<SchematicLogEntry> Worlds::schematic_restore_backup(std::string_view id, std::string_view plugin,
                                                           std::string_view backup, const CancellationToken& token) {
  return schematic_change<SchematicLogEntry>(
      id, plugin, token,
      [&](const fs::path& game, const fs::path& ops, const Manifest& manifest) -> PluginResult<SchematicLogEntry> {
        auto kept = operations::backups(ops);
        if (!kept) return std::unexpected(kept.error());
        // A name that is not in the listing ends here, before it can reach restore_backup.
        const auto found = std::ranges::find(*kept, backup, &KeptBackup::backup);
        if (found == kept->end()) return std::unexpected(PluginError::unavailable("no such backup"));
        // The folder's name folds '/' into "__", so a file whose own name holds "__" reads back
        // wrong from it: the log line that made the backup names the file as it was.
        std::string file = found->file;
        auto logged = operations::history(ops);
        if (!logged) return std::unexpected(logged.error());
        // For schematics/my__house.litematic the folder reads back as
        // schematics/my/house.litematic, and the entry with the matching backup gives the true
        // name. Without such an entry the folder's reading stands.
        const auto maker = std::ranges::find_if(
            *logged, [&](const SchematicLogEntry& entry) { return entry.backup && *entry.backup == backup; });
        if (maker != logged->end()) file = maker->file;
        // Resolving comes after the name is settled, so the permission check covers the path that
        // is really written.
        auto real = plugins::access::resolve_write(game, manifest, file);
        if (!real) return std::unexpected(real.error());
        return operations::restore_backup(ops, *real, file, backup, clock::now());
      });
}

// Needs neither a plug-in nor the lease, so the log can be read while a change runs on the same
// game.
Result<std::vector<SchematicLogEntry>> Worlds::schematic_history(std::string_view id) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  const fs::path ops = parts_.layout.schematic_ops(record->id);
  return read_through(on_blocking_pool([&] { return operations::history(ops); }));
}

// Takes no lease either, so the list is a snapshot; schematic_restore_backup reads it afresh under
// the lease.
Result<std::vector<KeptBackup>> Worlds::schematic_backups(std::string_view id) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  const fs::path ops = parts_.layout.schematic_ops(record->id);
  return read_through(on_blocking_pool([&] { return operations::backups(ops); }));
}

// The schemes file belongs to no single game, hence no id and no lease. Reading has no error of
// its own, so only a failed job can fail the call.
Result<schematic_ops::schemes::ReplaceSchemes> Worlds::schematic_schemes() {
  const fs::path file = parts_.layout.replace_schemes();
  return on_blocking_pool([&] { return schematic_ops::schemes::read(file); });
}

// Returns the document as stored, which can hold more than was sent, because schemes saved by
// others are kept beside the sender's.
Result<schematic_ops::schemes::ReplaceSchemes> Worlds::schematic_schemes_save(
    schematic_ops::schemes::ReplaceSchemes schemes) {
  const fs::path file = parts_.layout.replace_schemes();
  auto saved = on_blocking_pool([&] { return schematic_ops::schemes::save(file, schemes); });
  if (!saved) return std::unexpected(std::move(saved.error()));
  // A save error is wrapped directly and not through plugin_error, as no plug-in takes part.
  if (!*saved) return std::unexpected(ServiceError(saved->error()));
  return std::move(**saved);
}

// Needs the plug-in's grant, since the read is given the manifest, but no lease: a running change
// does not block it, and the content may be outdated soon after.
Result<tervane_plugin_api::plugin::FileRead> Worlds::schematic_read(std::string_view id, std::string_view plugin,
                                                                    std::string_view file) {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  auto manifest = granted(plugin);
  if (!manifest) return std::unexpected(std::move(manifest.error()));
  const fs::path game = parts_.layout.game(record->id);
  return read_through(on_blocking_pool([&] { return plugins::access::read_info(game, *manifest, file); }));
}

}  // namespace tervane_core::worlds
