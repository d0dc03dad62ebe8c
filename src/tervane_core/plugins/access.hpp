// Confined file access for plug-in calls: every path a plug-in names is relative to the call's
// root folder and must lie below a folder its manifest grants. Paths are opened one component
// at a time with openat(O_NOFOLLOW), so a symbolic link anywhere along the path is refused, also
// when it is swapped in after the check.
//
//   auto bytes = access::read(game_folder, manifest, "config/a.json");
//   auto page = access::list_dir(game_folder, manifest, "saves", std::nullopt, 100);
//
// Plain blocking functions; they keep no state between calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_io/descriptor.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_core::plugins::access {

using tervane_plugin_api::plugin::Bytes;
using tervane_plugin_api::plugin::DirPage;
using tervane_plugin_api::plugin::FileRead;
using tervane_plugin_api::plugin::FileStat;
using tervane_plugin_api::plugin::Manifest;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr std::uint64_t whole_file_limit = 33'554'432;
inline constexpr std::uint64_t range_limit = 8'388'608;
inline constexpr std::size_t list_limit = 5'000;
inline constexpr int list_depth = 8;
inline constexpr std::uint32_t page_limit = 1'000;

// The path's names only ("." skipped); a root, prefix, ".." or a NUL byte is PermissionDenied.
PluginResult<std::filesystem::path> plain(std::string_view text);
// The full path under `root`, each existing component checked without following links; the
// components after the first missing one are appended unchecked.
PluginResult<std::filesystem::path> below(const std::filesystem::path& root, const std::filesystem::path& relative);

// A readable location, by the manifest's read grants.
PluginResult<std::filesystem::path> resolve(const std::filesystem::path& root, const Manifest& manifest,
                                            std::string_view path);
// A writable file, by the manifest's write grants (folder prefix and file-name pattern).
PluginResult<std::filesystem::path> resolve_write(const std::filesystem::path& root, const Manifest& manifest,
                                                  std::string_view path);

PluginResult<Bytes> read(const std::filesystem::path& root, const Manifest& manifest, std::string_view path);
PluginResult<Bytes> read_range(const std::filesystem::path& root, const Manifest& manifest, std::string_view path,
                               std::uint64_t offset, std::uint64_t length);
PluginResult<FileRead> read_info(const std::filesystem::path& root, const Manifest& manifest, std::string_view path);
PluginResult<std::optional<FileStat>> stat(const std::filesystem::path& root, const Manifest& manifest,
                                           std::string_view path);
// Every file below a folder (links skipped, 8 levels, 5,000 at most), relative to the root with
// "/" separators, sorted by bytes. A missing folder or a file lists nothing.
PluginResult<std::vector<std::string>> list(const std::filesystem::path& root, const Manifest& manifest,
                                            std::string_view path);
PluginResult<DirPage> list_dir(const std::filesystem::path& root, const Manifest& manifest, std::string_view path,
                               const std::optional<std::string>& cursor, std::uint32_t page_size);

// Whether `name` matches `pattern`: the text before the first "*" begins it, the text after
// ends it (literally), without overlap; no "*" means equality.
bool name_matches(std::string_view pattern, std::string_view name);

// Opens the folder `relative` below `root` one component at a time without following links;
// with `create`, missing folders are made. For checked writes, which keep working on the
// folder they were given.
// Without `create`, a missing folder gives no descriptor.
PluginResult<std::optional<tervane_io::Descriptor>> open_folder_beneath(const std::filesystem::path& root,
                                                                        const std::filesystem::path& relative,
                                                                        bool create);

}  // namespace tervane_core::plugins::access
