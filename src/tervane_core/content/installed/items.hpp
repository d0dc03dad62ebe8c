// The file layer of a game's content folders: "mods" (jar files), "resourcepacks" and
// "shaderpacks" (zip files or unpacked folders). An entry is switched off by the exact suffix
// ".disabled"; names starting with "." (temporary copies among them) are never listed. A content
// folder that is a symbolic link is refused, so nothing here reaches outside the game folder.
//
//   auto mods = items::scan(game, ProjectKind::mod);          // sorted by lower-cased name
//   auto name = items::set_enabled(game, ProjectKind::mod, "sodium.jar", false);  // "sodium.jar.disabled"
//   auto installed = items::import(game, ProjectKind::mod, "/home/me/Downloads/sodium.jar");
//
// Every function blocks and keeps no state; the content service runs them on the blocking pool
// and serialises the changing ones per game by the game's lease.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_core/content/installed/content_error.hpp"
#include "tervane_core/content/model.hpp"

namespace tervane_archive::zip {
class Reader;
}

namespace tervane_core::content::installed {

struct ContentItem {
  std::string file_name{};  // on disk, with ".disabled" when disabled
  std::string name{};       // without ".disabled"
  std::uint64_t size = 0;   // 0 for a folder
  std::uint64_t modified = 0;
  bool enabled = true;
  bool is_dir = false;
  bool operator==(const ContentItem&) const = default;
};

namespace items {

inline constexpr std::string_view disabled_suffix = ".disabled";
// The largest manifest entry read from a jar.
inline constexpr std::uint64_t entry_limit = 1'048'576;

template <class T>
using ContentResult = std::expected<T, ContentError>;

ContentResult<std::filesystem::path> folder(const std::filesystem::path& game, ProjectKind kind);
bool is_content_file(ProjectKind kind, std::string_view file_name);
ContentResult<std::vector<ContentItem>> scan(const std::filesystem::path& game, ProjectKind kind);
ContentResult<std::filesystem::path> existing(const std::filesystem::path& game, ProjectKind kind,
                                              std::string_view file_name);
ContentResult<void> remove(const std::filesystem::path& game, ProjectKind kind, std::string_view file_name);
// The entry's name after the change.
ContentResult<std::string> set_enabled(const std::filesystem::path& game, ProjectKind kind, std::string_view file_name,
                                       bool enabled);
// The name the file is installed under; a byte-identical file already there counts as imported.
ContentResult<std::string> import(const std::filesystem::path& game, ProjectKind kind,
                                  const std::filesystem::path& source);
// Copies `source` to `target` (replacing what is there) through a new hidden temporary beside
// it, flushed before the rename: a crash leaves the old entry or the whole copy, and a link at
// either name is never written through.
std::expected<void, std::error_code> copy_in(const std::filesystem::path& source, const std::filesystem::path& target);
std::expected<std::string, std::error_code> sha1_hex(const std::filesystem::path& path);
// The entry's UTF-8 text; nothing for a missing, encrypted, oversized, damaged or non-UTF-8 entry.
std::optional<std::string> read_entry(const tervane_archive::zip::Reader& archive, std::string_view name);

}  // namespace items
}  // namespace tervane_core::content::installed
