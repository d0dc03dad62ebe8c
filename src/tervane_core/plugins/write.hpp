// Checked writes with backups: a file is replaced or removed only when it still is the version
// the writer last read (its SHA-256, length and modification time), and every version replaced
// is kept as a backup, one folder per file under the caller's backups folder.
//
//   auto read = write::describe(path);                          // bytes + FileInfo
//   ... edit read->bytes ...
//   auto saved = write::write_checked_keeping(path, "cfg/a.json", edited, read->info, backups, 10);
//   // "map-edit-conflict" when the file changed in between; nothing is touched then
//
// The new content goes to a uniquely named temporary beside the target (created with
// O_EXCL|O_NOFOLLOW), is flushed to disk and renamed over the target. Writers of one target in
// this process take turns on one mutex, so the check and the rename of one never interleave with
// another's. Blocking functions; all state lives in the file system.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "tervane_io/descriptor.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_core::plugins::write {

using tervane_plugin_api::plugin::Bytes;
using tervane_plugin_api::plugin::FileInfo;
using tervane_plugin_api::plugin::FileRead;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr std::string_view conflict = "map-edit-conflict";

// Unavailable "{action} {path}: {error}".
PluginError io_error(std::string_view action, const std::filesystem::path& path, std::error_code error);
PluginError unavailable(std::string message);

// The whole file and what a later checked write compares against.
PluginResult<FileRead> describe(const std::filesystem::path& path);
// The same for a file already open; `path` names it in errors.
PluginResult<FileRead> describe_open(int descriptor, const std::filesystem::path& path);

// Writes `bytes` over `target` when it is still `expected` (none: it must not exist; its
// missing folders are then made). Gives the backup made of the replaced version, if any.
PluginResult<std::optional<std::filesystem::path>> write_checked_keeping(const std::filesystem::path& target,
                                                                         std::string_view name, const Bytes& bytes,
                                                                         const std::optional<FileInfo>& expected,
                                                                         const std::filesystem::path& backups,
                                                                         std::optional<std::size_t> keep);

// The same inside a folder already open (a confined write keeps to the folder it checked);
// `target` is that folder's path joined with the file name, used for the mutex and in errors.
PluginResult<std::optional<std::filesystem::path>> write_checked_in(const tervane_io::Descriptor& folder,
                                                                    const std::filesystem::path& target,
                                                                    std::string_view name, const Bytes& bytes,
                                                                    const std::optional<FileInfo>& expected,
                                                                    const std::filesystem::path& backups,
                                                                    std::optional<std::size_t> keep);

// Removes `target` when it is still `expected`, keeping a backup (old backups are all kept).
PluginResult<std::filesystem::path> remove_checked_keeping(const std::filesystem::path& target, std::string_view name,
                                                           const FileInfo& expected,
                                                           const std::filesystem::path& backups);

// Copies `target` into its backup folder under a number above every earlier one; with `keep`,
// the oldest backups beyond that count are deleted.
PluginResult<std::filesystem::path> backup(const std::filesystem::path& target, std::string_view name,
                                           const std::filesystem::path& backups, std::optional<std::size_t> keep);

// The folder of one file's backups: `name` with "/" and "\" replaced by "__". A name too long
// for one folder name keeps its first part, then '~' and a digest of the whole name; such a
// folder holds the name in its `backup_name_file`.
std::filesystem::path backup_folder(const std::filesystem::path& backups, std::string_view name);

inline constexpr std::string_view backup_name_file = "name";
// The file name a shortened backup folder keeps; none for a folder named after its file.
std::optional<std::string> kept_name(const std::filesystem::path& folder);

}  // namespace tervane_core::plugins::write
