/*
 * Lists, finds, removes, renames and imports the entries of one content folder, and reads text
 * entries out of zip archives. folder() turns a kind into a path, and scan, existing and import
 * pass through it before they touch that folder. remove and set_enabled start from existing, so a
 * name is checked before it is joined to a path. import leaves the copying to copy_in and compares
 * files with sha1_hex; both return bare error codes, which import wraps as storage errors.
 */
#include "tervane_core/content/installed/items.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>

#include <sys/stat.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::content::installed::items {
namespace {

namespace fs = std::filesystem;
using instances::modpack::is_safe_file_name;

// The comparison is byte for byte, so "a.jar.DISABLED" counts as enabled and then fails the
// extension check for a mod.
bool ends_with_disabled(std::string_view name) { return name.ends_with(disabled_suffix); }

// Takes off one suffix at most: "a.jar.disabled.disabled" becomes "a.jar.disabled". The result is
// a view into `name`, so callers copy it to keep it.
std::string_view without_disabled(std::string_view name) {
  return ends_with_disabled(name) ? name.substr(0, name.size() - disabled_suffix.size()) : name;
}

// The entry's own status; a link is not followed.
bool present(const fs::path& path) {
  std::error_code code;
  return fs::symlink_status(path, code).type() != fs::file_type::not_found && !code;
}

// Times before 1970 are negative and become 0; cast straight to unsigned they would turn into huge
// values.
std::uint64_t modified_seconds(const struct stat& status) {
  return status.st_mtim.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(status.st_mtim.tv_sec);
}

// Must be called right after the failing call, before anything else can overwrite errno.
std::error_code errno_code() { return {errno, std::generic_category()}; }

}  // namespace

ContentResult<fs::path> folder(const fs::path& game, ProjectKind kind) {
  const auto name = content_folder(kind);
  if (!name) return std::unexpected(ContentError::modpack());
  fs::path path = game / *name;
  std::error_code code;
  const auto status = fs::symlink_status(path, code);
  // A status failure, a missing folder included, is not reported here. The caller meets it on
  // first use: scan turns a missing folder into an empty list, and import creates it.
  if (code) return path;
  if (status.type() == fs::file_type::symlink) return std::unexpected(ContentError::link(std::string(*name)));
  return path;
}

// Expects the name without ".disabled": scan strips the suffix first, while import passes the raw
// name and so refuses "z.jar.disabled". Letter case is ignored, so "A.JAR" is a mod.
bool is_content_file(ProjectKind kind, std::string_view file_name) {
  const std::string lowered = tervane_text::ascii_lower(file_name);
  switch (kind) {
    case ProjectKind::mod: return lowered.ends_with(".jar");
    case ProjectKind::resource_pack:
    case ProjectKind::shader: return lowered.ends_with(".zip");
    case ProjectKind::modpack: return false;
  }
  return false;
}

ContentResult<std::vector<ContentItem>> scan(const fs::path& game, ProjectKind kind) {
  auto path = folder(game, kind);
  if (!path) return std::unexpected(path.error());
  std::error_code code;
  fs::directory_iterator it(*path, code);
  if (code == std::errc::no_such_file_or_directory) return std::vector<ContentItem>{};
  if (code) return std::unexpected(ContentError::storage(code));
  std::vector<ContentItem> listed;
  for (; it != fs::directory_iterator(); it.increment(code)) {
    if (code) return std::unexpected(ContentError::storage(code));
    const std::string file_name = it->path().filename().native();
    // Names that are not UTF-8 are skipped rather than failing the whole listing.
    if (!tervane_text::is_valid_utf8(file_name) || file_name.starts_with('.')) continue;
    struct stat status {};
    // lstat describes a link itself, so a link is neither a regular file nor a directory below and
    // is left out, even when it points to a jar.
    if (::lstat(it->path().c_str(), &status) != 0) return std::unexpected(ContentError::storage(errno_code()));
    ContentItem item{.file_name = file_name,
                     .name = std::string(without_disabled(file_name)),
                     .modified = modified_seconds(status),
                     .enabled = !ends_with_disabled(file_name)};
    if (S_ISREG(status.st_mode)) {
      // The stripped name is tested, so "b.jar.disabled" is still listed as a jar.
      if (!is_content_file(kind, item.name)) continue;
      item.size = static_cast<std::uint64_t>(status.st_size);
    } else if (S_ISDIR(status.st_mode)) {
      // Unpacked folders count for resource packs and shaders, but not for mods.
      if (kind == ProjectKind::mod) continue;
      item.is_dir = true;
    } else {
      continue;
    }
    listed.push_back(std::move(item));
  }
  // A failed increment makes the iterator equal to the end, which stops the loop before its own
  // check runs. Without this test a listing cut short would pass as complete.
  if (code) return std::unexpected(ContentError::storage(code));
  std::vector<std::pair<std::string, ContentItem>> keyed;
  keyed.reserve(listed.size());
  // std::move is only a cast here; the item is moved when the pair is built, after the lowered
  // name has been computed. Keeping the key beside the item lowers each name once instead of at
  // every comparison.
  for (auto& item : listed) keyed.emplace_back(tervane_text::unicode_lower(item.name), std::move(item));
  // "x.jar" and "x.jar.disabled" share the key "x.jar"; the stable sort leaves such ties in
  // directory order.
  std::ranges::stable_sort(keyed, {}, &std::pair<std::string, ContentItem>::first);
  std::vector<ContentItem> sorted;
  sorted.reserve(keyed.size());
  for (auto& [_, item] : keyed) sorted.push_back(std::move(item));
  return sorted;
}

// Checks the name, then the folder, then presence. It does not ask whether the entry is of the
// given kind, and a link counts as present even if its target is gone.
ContentResult<fs::path> existing(const fs::path& game, ProjectKind kind, std::string_view file_name) {
  if (!is_safe_file_name(file_name)) return std::unexpected(ContentError::unsafe_name(std::string(file_name)));
  auto path = folder(game, kind);
  if (!path) return std::unexpected(path.error());
  fs::path entry = *path / fs::path(std::string(file_name));
  if (!present(entry)) return std::unexpected(ContentError::not_installed(std::string(file_name)));
  return entry;
}

ContentResult<void> remove(const fs::path& game, ProjectKind kind, std::string_view file_name) {
  auto path = existing(game, kind, file_name);
  if (!path) return std::unexpected(path.error());
  std::error_code code;
  // The link's own type is read, so a link to a directory takes the plain remove branch and loses
  // only the link.
  const auto status = fs::symlink_status(*path, code);
  if (code) return std::unexpected(ContentError::storage(code));
  if (status.type() == fs::file_type::directory) {
    fs::remove_all(*path, code);
  } else {
    fs::remove(*path, code);
  }
  if (code) return std::unexpected(ContentError::storage(code));
  return {};
}

ContentResult<std::string> set_enabled(const fs::path& game, ProjectKind kind, std::string_view file_name,
                                       bool enabled) {
  auto path = existing(game, kind, file_name);
  if (!path) return std::unexpected(path.error());
  const bool disabled = ends_with_disabled(file_name);
  // The two flags are opposites, so being unequal means the entry is already in the wanted state.
  // For "a.jar" with enabled true, disabled is false and the name comes back unchanged.
  if (enabled != disabled) return std::string(file_name);
  const std::string renamed =
      enabled ? std::string(without_disabled(file_name)) : std::string(file_name) + std::string(disabled_suffix);
  const fs::path target = path->parent_path() / renamed;
  // On POSIX a rename silently replaces an existing file, so a clash has to be caught beforehand.
  if (present(target)) return std::unexpected(ContentError::already_exists(renamed));
  std::error_code code;
  fs::rename(*path, target, code);
  if (code) return std::unexpected(ContentError::storage(code));
  return renamed;
}

ContentResult<std::string> import(const fs::path& game, ProjectKind kind, const fs::path& source) {
  const std::string name = source.filename().native();
  if (name.empty() || !tervane_text::is_valid_utf8(name))
    return std::unexpected(ContentError::unsafe_name(display(source)));
  if (!is_safe_file_name(name)) return std::unexpected(ContentError::unsafe_name(name));
  std::error_code code;
  // A missing source or a folder is reported as the wrong kind too. A link to a regular file
  // passes, and its content is what gets copied.
  if (!fs::is_regular_file(source, code) || !is_content_file(kind, name))
    return std::unexpected(ContentError::wrong_kind(name));
  auto path = folder(game, kind);
  if (!path) return std::unexpected(path.error());
  fs::create_directories(*path, code);
  if (code) return std::unexpected(ContentError::storage(code));
  const fs::path target = *path / name;
  // Equal digests make a repeated import succeed without writing; different bytes under the same
  // name are refused, not replaced.
  if (present(target)) {
    auto installed = sha1_hex(target);
    if (!installed) return std::unexpected(ContentError::storage(installed.error()));
    auto chosen = sha1_hex(source);
    if (!chosen) return std::unexpected(ContentError::storage(chosen.error()));
    if (*installed == *chosen) return name;
    return std::unexpected(ContentError::already_exists(name));
  }
  // A disabled twin blocks the import whatever its bytes. With both names present, set_enabled
  // could switch neither of them.
  if (present(*path / (name + std::string(disabled_suffix))))
    return std::unexpected(ContentError::already_exists(name));
  if (auto copied = copy_in(source, target); !copied) return std::unexpected(ContentError::storage(copied.error()));
  return name;
}

std::expected<void, std::error_code> copy_in(const fs::path& source, const fs::path& target) {
  // Under a dot name first, so a listing never shows a half-written file; the name is new, so
  // nothing left there earlier is written through.
  auto temporary = tervane_io::create_temporary_sibling(target);
  if (!temporary) return std::unexpected(temporary.error().code);
  // Drops the temporary and passes on the first error; a failure of the clean-up itself is ignored
  // so that it cannot hide the cause.
  const auto failed = [&](std::error_code code) {
    std::error_code ignored;
    fs::remove(temporary->path, ignored);
    return std::unexpected(code);
  };
  if (auto code = temporary->file.close()) return failed(code);
  std::error_code code;
  // The temporary already exists as an empty file, so without overwrite_existing the copy would
  // fail.
  fs::copy_file(source, temporary->path, fs::copy_options::overwrite_existing, code);
  if (code) return failed(code);
  if (auto published = tervane_io::publish(temporary->path, target, tervane_io::durable); !published)
    return failed(published.error().code);
  return {};
}

std::expected<std::string, std::error_code> sha1_hex(const fs::path& path) {
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha1);
  if (auto hashed = tervane_io::hash_file(path, hasher); !hashed) return std::unexpected(hashed.error().code);
  // Finishing consumes the hasher, hence the move.
  return std::move(hasher).finish_hex();
}

std::optional<std::string> read_entry(const tervane_archive::zip::Reader& archive, std::string_view name) {
  const auto index = archive.find(name);
  if (!index) return std::nullopt;
  auto info = archive.entry(*index);
  // The declared size only rejects early. It may be untrue, so the bytes really read are measured
  // again below.
  if (!info || info->encrypted || info->size > entry_limit) return std::nullopt;
  // One byte past the limit, so a read that stops there has also reached the end and its
  // integrity check.
  auto text = archive.read_prefix(*index, entry_limit + 1);
  if (!text || text->size() > entry_limit || !tervane_text::is_valid_utf8(*text)) return std::nullopt;
  return std::move(*text);
}

}  // namespace tervane_core::content::installed::items
