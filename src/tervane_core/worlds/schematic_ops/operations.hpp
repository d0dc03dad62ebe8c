// Changes of a game's schematic files with an append-only log and kept backups. Every change goes
// through the plug-in host's checked writes (refused with "map-edit-conflict" when the file
// changed since it was read; the old content kept as a backup) and is logged as one JSON line of
// "log.jsonl" in the game's schematic operations folder. Undoing a change or putting a backup
// back is itself a logged change. Backups are never deleted here.
//
//   auto logged = operations::apply(ops, real, "schematics/house.litematic", bytes, read->info,
//                                   "metadata", "name house", clock::now());
//   for (const auto& entry : *operations::history(ops)) ...   // newest first
//   operations::restore(ops, real, *operations::entry(ops, logged->line), clock::now());
//
// Blocking file work; the caller holds the game's operation lease around every change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_json/record.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_core::worlds::schematic_ops::operations {

using tervane_plugin_api::plugin::FileInfo;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::PluginResult;
using Bytes = std::vector<std::uint8_t>;

struct SchematicLogEntry {
  std::uint64_t time = 0;             // seconds since the Unix epoch
  std::string operation;              // the caller's text, or "restore"
  std::string file;                   // relative to the game folder, '/' separators
  std::optional<std::string> backup;  // backup key of the content before; none for a new file
  std::string summary;
  std::optional<std::uint64_t> restores;  // the line this entry undid
  std::uint64_t line = 0;                 // 1-based line in the log; not stored
  friend bool operator==(const SchematicLogEntry&, const SchematicLogEntry&) = default;
};

struct KeptBackup {
  std::string backup;  // "backups/<folder>/<stamp>"
  std::string file;    // the folder name with "__" as '/'
  std::uint64_t size = 0;
  std::uint64_t time = 0;  // the stamp in whole seconds
  friend bool operator==(const KeptBackup&, const KeptBackup&) = default;
};

tervane_json::Record<SchematicLogEntry> json_record(tervane_json::Tag<SchematicLogEntry>);

PluginResult<SchematicLogEntry> append(const std::filesystem::path& ops, SchematicLogEntry entry);
// Every readable entry, newest first; damaged lines are skipped but keep their numbers.
PluginResult<std::vector<SchematicLogEntry>> history(const std::filesystem::path& ops);
PluginResult<SchematicLogEntry> entry(const std::filesystem::path& ops, std::uint64_t line);

// Writes `bytes` over the file when it is still `expected` (none: it must not exist).
PluginResult<SchematicLogEntry> apply(const std::filesystem::path& ops, const std::filesystem::path& real,
                                      std::string_view relative_path, const Bytes& bytes,
                                      const std::optional<FileInfo>& expected, std::string_view operation,
                                      std::string_view summary, std::uint64_t time);
PluginResult<SchematicLogEntry> remove(const std::filesystem::path& ops, const std::filesystem::path& real,
                                       std::string_view relative_path, const FileInfo& expected,
                                       std::string_view operation, std::string_view summary, std::uint64_t time);
// Undoes a logged change: puts its backup back, or removes the file it created.
PluginResult<SchematicLogEntry> restore(const std::filesystem::path& ops, const std::filesystem::path& real,
                                        const SchematicLogEntry& logged, std::uint64_t time);
PluginResult<SchematicLogEntry> restore_backup(const std::filesystem::path& ops, const std::filesystem::path& real,
                                               std::string_view relative_path, std::string_view backup_key,
                                               std::uint64_t time);
PluginResult<SchematicLogEntry> put_back(const std::filesystem::path& ops, const std::filesystem::path& real,
                                         std::string_view relative_path, std::string_view backup_key,
                                         std::optional<std::uint64_t> restored_line, std::uint64_t time);

// The backup key of a backup file inside `ops`.
PluginResult<std::string> relative(const std::filesystem::path& ops, const std::filesystem::path& backup);
// The kept backups, newest first.
PluginResult<std::vector<KeptBackup>> backups(const std::filesystem::path& ops);

}  // namespace tervane_core::worlds::schematic_ops::operations
