/*
 * Finds entries under `meta` that no game record leads to, and deletes a list of such entries.
 * `scan` matches the release folders against the records, reads the documents of those in use into
 * one `Needed`, and then walks natives, libraries and assets, offering what those sets do not
 * name. The order matters: the sets must be complete before anything is compared with them, which
 * is why an unreadable document or index changes the outcome. `remove` takes the finished list but
 * checks each path against the disk again, as the tree can change between the two calls.
 */
#include "tervane_core/diagnostics/reclaim.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fmt/format.h>
#include <sys/stat.h>

#include "tervane_core/diagnostics/disk.hpp"
#include "tervane_core/display.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::diagnostics::reclaim {

namespace fs = std::filesystem;
using instances::InstanceRecord;
using instances::Loader;

std::string_view message_id(KeptReason reason) noexcept {
  return reason == KeptReason::InstallerLibraries ? "reclaim-kept-installer-libraries" : "reclaim-kept-asset-index";
}

std::uint64_t Reclaimable::bytes() const noexcept {
  std::uint64_t total = 0;
  for (const auto& [path, size] : files) total += size;
  return total;
}

std::string ReclaimError::message() const {
  // For `Io` the detail is a ready description; for the other kind it is the bare release name.
  if (kind_ == Kind::Io) return fmt::format("could not look through the shared files: {}", detail_);
  return fmt::format("the version information of {} cannot be read, so nothing is offered for removal",
                     quoted(detail_));
}

namespace {

struct Entry {
  fs::path path;
  std::string name;
  bool is_dir = false;
};

// The entries of a folder; nothing when unreadable. `is_dir` follows a link only where asked:
// a release folder may be a link (it is then offered by its own length and never deleted).
std::vector<Entry> entries_of(const fs::path& folder, bool utf8_only, bool follow = false) {
  std::vector<Entry> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    // `scan` rebuilds release paths from the name, and a lossy name would lead to a different
    // path, so it asks for such entries to be left out. Callers that use `entry.path` only compare
    // the name and can take the lossy form.
    if (!tervane_text::is_valid_utf8(name)) {
      if (utf8_only) continue;
      name = tervane_text::lossy_utf8(name);
    }
    std::error_code type_ec;
    // `symlink_status` reports a link as a link, so a linked folder counts as a plain entry and
    // recursion does not enter it. When the type cannot be read the entry counts as a non-folder.
    const bool is_dir = (follow ? it->status(type_ec) : it->symlink_status(type_ec)).type() == fs::file_type::directory;
    out.push_back({it->path(), std::move(name), is_dir});
  }
  return out;
}

// A missing file, a failed read and malformed JSON all give nothing; callers treat the three
// alike.
std::optional<tervane_json::Value> read_json(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  auto parsed = tervane_json::parse(text);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

bool used_by(std::string_view name, const InstanceRecord& record) {
  // Comes before the loader check, so a modded game keeps the plain release of its game version as
  // well as the loader's own.
  if (name == record.game_version) return true;
  if (!record.loader_version) return false;
  const std::string& loader = *record.loader_version;
  switch (record.loader) {
    case Loader::Vanilla: return false;
    case Loader::Fabric: return name == fmt::format("fabric-loader-{}-{}", loader, record.game_version);
    case Loader::Quilt: return name == fmt::format("quilt-loader-{}-{}", loader, record.game_version);
    case Loader::Forge:
      // "neoforge" contains "forge" and has to be ruled out by name. The loader version is
      // searched for anywhere in the folder name and the game version is not compared: 47.2.0
      // matches "1.20.1-forge-47.2.0" for a game of any version.
      return name.find("forge") != std::string_view::npos && name.find("neoforge") == std::string_view::npos &&
             name.find(loader) != std::string_view::npos;
    case Loader::NeoForge:
      return name.find("neoforge") != std::string_view::npos && name.find(loader) != std::string_view::npos;
  }
  return false;
}

// The union over the releases in use. Libraries are paths relative to `meta/libraries` with
// forward slashes, asset indexes are ids without ".json", and log configs are file names.
struct Needed {
  std::set<std::string> libraries;
  std::set<std::string> asset_indexes;
  std::set<std::string> log_configs;
};

void collect(const tervane_json::Value& release, Needed& needed) {
  if (auto libraries = release.find("libraries"); libraries && libraries->is_array()) {
    for (std::size_t i = 0; i < libraries->size(); ++i) {
      const auto library = libraries->at(i);
      if (auto name = library.find("name")) {
        if (auto text = name->as_string()) {
          // The path derived from the name and the paths listed under "downloads" are both added,
          // so a library described in only one of the two ways is still kept.
          if (auto path = library_path(*text)) needed.libraries.insert(std::move(*path));
        }
      }
      collect_paths(library, false, needed.libraries);
    }
  }
  std::optional<std::string_view> index;
  if (auto asset_index = release.find("assetIndex")) {
    if (auto id = asset_index->find("id")) index = id->as_string();
  }
  // "assets" is consulted only when "assetIndex" gave no text id.
  if (!index) {
    if (auto assets = release.find("assets")) index = assets->as_string();
  }
  if (index) needed.asset_indexes.emplace(*index);
  if (auto logging = release.find("logging")) {
    if (auto client = logging->find("client")) {
      if (auto file = client->find("file")) {
        if (auto id = file->find("id")) {
          if (auto text = id->as_string()) needed.log_configs.emplace(*text);
        }
      }
    }
  }
}

// Gives a file on disk the same form as the entries of `Needed::libraries`, so the two can be
// compared as text.
std::string relative_text(const fs::path& path, const fs::path& base) {
  std::string text = tervane_text::lossy_utf8(path.lexically_relative(base).generic_string());
  std::ranges::replace(text, '\\', '/');
  return text;
}

// Compares whole components, so "/a/metadata" does not lie under "/a/meta". A path equal to the
// prefix counts as inside, and ".." is not resolved; `remove` handles both cases itself.
bool starts_with(const fs::path& path, const fs::path& prefix) {
  auto p = path.begin();
  for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p) {
    if (q->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *q) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> library_path(std::string_view coordinate) {
  std::string_view extension = "jar";
  // The extension is cut off first, or it would stay attached to the last part:
  // "com.example:pack:1.0@zip" has version "1.0", not "1.0@zip".
  if (const auto at = coordinate.find('@'); at != std::string_view::npos) {
    extension = coordinate.substr(at + 1);
    coordinate = coordinate.substr(0, at);
  }
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto colon = coordinate.find(':', start);
    parts.push_back(coordinate.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() < 3) return std::nullopt;
  std::string group(parts[0]);
  // Only the group's dots become folders; those of the artifact and version stay.
  std::ranges::replace(group, '.', '/');
  const std::string file = parts.size() > 3 ? fmt::format("{}-{}-{}.{}", parts[1], parts[2], parts[3], extension)
                                            : fmt::format("{}-{}.{}", parts[1], parts[2], extension);
  return fmt::format("{}/{}/{}/{}", group, parts[1], parts[2], file);
}

void collect_paths(tervane_json::ValueRef value, bool in_downloads, std::set<std::string>& out) {
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) collect_paths(value.at(i), in_downloads, out);
    return;
  }
  if (!value.is_object()) return;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto key = value.key_at(i);
    const auto member = value.at(i);
    if (in_downloads && key == "path") {
      if (auto text = member.as_string()) out.emplace(*text);
    }
    // Once below "downloads" the flag stays set, so paths nested deeper, as under "classifiers",
    // are found too.
    collect_paths(member, in_downloads || key == "downloads", out);
  }
}

// Folders themselves are not listed, so an empty folder adds nothing.
std::vector<fs::path> files_below(const fs::path& folder) {
  std::vector<fs::path> out;
  for (auto& entry : entries_of(folder, false)) {
    if (entry.is_dir) {
      auto inner = files_below(entry.path);
      std::ranges::move(inner, std::back_inserter(out));
    } else {
      out.push_back(std::move(entry.path));
    }
  }
  return out;
}

std::expected<Reclaimable, ReclaimError> scan(const fs::path& root, std::span<const InstanceRecord> records) {
  const fs::path meta = root / "meta";
  const fs::path versions = meta / "versions";
  std::vector<std::string> releases;
  for (auto& entry : entries_of(versions, true, true)) {
    if (entry.is_dir) releases.push_back(std::move(entry.name));
  }
  // Directory order is unspecified; sorting makes the release named in an error the same on each
  // run.
  std::ranges::sort(releases);
  std::set<std::string> in_use;
  Needed needed;
  for (const auto& name : releases) {
    // Documents of unused releases are not read, so a broken one does not block the scan.
    if (std::ranges::none_of(records, [&](const InstanceRecord& r) { return used_by(name, r); })) continue;
    auto document = read_json(versions / name / (name + ".json"));
    // Without this document `needed` would lack entries, and files still in use would be offered.
    if (!document) return std::unexpected(ReclaimError::version_unreadable(name));
    collect(*document, needed);
    in_use.insert(name);
  }

  Reclaimable found;
  auto offer = [&](const fs::path& path) { found.files.emplace_back(path, disk::directory_size(path)); };
  for (const auto& name : releases) {
    if (!in_use.contains(name)) offer(versions / name);
  }
  // Natives folders carry the name of their release, so the name alone decides.
  for (const auto& entry : entries_of(meta / "natives", false)) {
    if (!in_use.contains(entry.name)) offer(entry.path);
  }

  const bool installer_libraries = std::ranges::any_of(
      records, [](const InstanceRecord& r) { return r.loader == Loader::Forge || r.loader == Loader::NeoForge; });
  if (installer_libraries) {
    found.kept.push_back(KeptReason::InstallerLibraries);
  } else {
    const fs::path libraries = meta / "libraries";
    for (const auto& file : files_below(libraries)) {
      if (!needed.libraries.contains(relative_text(file, libraries))) offer(file);
    }
  }

  const fs::path assets = meta / "assets";
  std::set<std::string> objects;
  bool indexes_readable = true;
  for (const auto& id : needed.asset_indexes) {
    auto index = read_json(assets / "indexes" / (id + ".json"));
    if (!index) {
      indexes_readable = false;
      // One missing index already leaves `objects` incomplete, so reading the others would not
      // help.
      break;
    }
    if (auto members = index->find("objects"); members && members->is_object()) {
      for (std::size_t i = 0; i < members->size(); ++i) {
        if (auto hash = members->at(i).find("hash")) {
          if (auto text = hash->as_string()) objects.emplace(*text);
        }
      }
    }
  }
  if (!indexes_readable) {
    found.kept.push_back(KeptReason::AssetIndex);
  } else {
    for (const auto& file : files_below(assets / "objects")) {
      // Objects are matched by file name alone: "objects/aa/aaaa" is kept when some index lists
      // the hash "aaaa".
      const std::string name = file.filename().string();
      if (name.empty() || !objects.contains(name)) offer(file);
    }
    for (const auto& entry : entries_of(assets / "indexes", false)) {
      std::string_view id = entry.name;
      if (id.ends_with(".json")) id.remove_suffix(5);
      if (!needed.asset_indexes.contains(std::string(id))) offer(entry.path);
    }
  }
  // Log configs depend only on the release documents, so they are checked even when an index was
  // unreadable.
  for (const auto& entry : entries_of(assets / "log_configs", false)) {
    if (!needed.log_configs.contains(entry.name)) offer(entry.path);
  }
  std::ranges::sort(found.files);
  return found;
}

std::expected<std::uint64_t, ReclaimError> remove(const fs::path& root, const Reclaimable& found) {
  const fs::path guard = root / "meta";
  std::error_code ec;
  // Parents are resolved below, so the guard must be resolved too, or a root reached through a
  // link would match nothing.
  fs::path canonical_guard = fs::canonical(guard, ec);
  if (ec) canonical_guard = guard;
  std::uint64_t freed = 0;
  for (const auto& [path, size] : found.files) {
    if (!starts_with(path, guard)) continue;
    // "meta/../outside" begins with the components of `meta` and passes the check above.
    if (std::ranges::any_of(path, [](const fs::path& part) { return part == ".."; })) continue;
    if (!path.has_parent_path() || path.parent_path() == path) continue;
    // Only the parent is resolved: a link along the way then shows its real target, while a link
    // as the last component is left for `lstat` to see. A parent that no longer exists skips the
    // entry. `meta` itself is skipped as well, since its parent lies outside the guard.
    const fs::path parent = fs::canonical(path.parent_path(), ec);
    if (ec || !starts_with(parent, canonical_guard)) continue;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) continue;
    if (S_ISDIR(info.st_mode)) {
      fs::remove_all(path, ec);
    } else {
      fs::remove(path, ec);
    }
    if (ec) return std::unexpected(ReclaimError::io(fmt::format("{}: {}", display(path), ec.message())));
    // Adds the size recorded by the scan, not a new measurement; skipped entries add nothing.
    freed += size;
    // Folders emptied by the removal go too, up to (not including) meta itself.
    for (fs::path folder = path.parent_path(); folder != guard && starts_with(folder, guard);
         folder = folder.parent_path()) {
      // Removing a folder that still has entries fails, and that ends the climb. The separate
      // error code keeps this expected failure from being reported as a failed removal.
      std::error_code rm;
      if (!fs::remove(folder, rm) || rm) break;
    }
  }
  return freed;
}

}  // namespace tervane_core::diagnostics::reclaim
