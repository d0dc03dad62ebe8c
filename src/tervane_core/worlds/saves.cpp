/*
 * Lists, deletes, copies, imports and exports the world folders of a game, keeping no state
 * between calls: the disk is looked at afresh each time. Paths come from `saves_dir` and
 * `world_dir`, which refuse links before anything is read or written. A copy or import fills a
 * hidden temporary folder, flushes files and then folders, and only then takes its final name by a
 * rename that cannot replace an existing world. An export follows the same pattern with a
 * temporary file beside the destination. Failures come back as `WorldError`, and the half-built
 * temporary is removed first.
 */
#include "tervane_core/worlds/saves.hpp"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/worlds/in_use.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/leftovers.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_nbt/reader.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds {

namespace fs = std::filesystem;
namespace zip = tervane_archive::zip;
using instances::modpack::is_safe_file_name;

std::string WorldError::message() const {
  switch (kind_) {
    case Kind::Io: return fmt::format("world storage failed: {}", detail_);
    case Kind::UnsafeName: return fmt::format("unsafe world name {}", quoted(detail_));
    case Kind::NotFound: return fmt::format("no world {}", quoted(detail_));
    case Kind::AlreadyExists: return fmt::format("world {} already exists", quoted(detail_));
    case Kind::Linked: return fmt::format("{} is a link; it could lead outside the instance", quoted(detail_));
    case Kind::NotAWorld: return "the archive does not contain a world";
    case Kind::BadArchive: return fmt::format("unusable world archive: {}", detail_);
  }
  // Reached only if `kind_` holds a value outside the enum; each named kind returns above.
  return {};
}

namespace saves {
namespace {

constexpr std::string_view temporary_suffix = ".copying";
constexpr std::string_view lock_name = "session.lock";

// Must keep matching what `temporary_of` builds, since `sweep_temporary` finds leftovers by this
// test alone.
bool is_world_temporary(std::string_view name) { return name.starts_with('.') && name.ends_with(temporary_suffix); }

// "Castle" gives ".Castle.copying". It lies in the saves folder itself, so the final rename stays
// within one folder and needs no copying.
fs::path temporary_of(const fs::path& saves, std::string_view name) {
  return saves / fmt::format(".{}{}", name, temporary_suffix);
}

// For cleanup where an earlier error matters more, or where nothing may be there: a missing path
// is no failure, and a link is removed without touching its target.
void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// Any entry at all, of whatever kind, takes the name.
bool taken(const fs::path& saves, std::string_view name) {
  // The link itself is examined, so a dangling link still takes the name. A missing entry sets the
  // code, which is what makes the name free.
  std::error_code code;
  [[maybe_unused]] const auto status = fs::symlink_status(saves / name, code);
  return !code;
}

// Renames without ever replacing what is at `to`: a name checked free a moment ago may have
// been taken since, and a world the player has must never be overwritten.
std::error_code rename_no_replace(const fs::path& from, const fs::path& to) {
  // The kernel checks and renames in one step, leaving no gap for another process. A taken name
  // gives EEXIST, which callers compare with `std::errc::file_exists`.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    return {errno, std::generic_category()};
  }
  return {};
}

// Accepts a number of any of the four integer widths, so a field stored as a byte or as a long
// reads the same. A missing tag, a float or a string gives none.
std::optional<std::int64_t> whole_number(const tervane_nbt::Tag* tag) {
  if (tag == nullptr) return std::nullopt;
  return std::visit(
      [](const auto& value) -> std::optional<std::int64_t> {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::int16_t> ||
                      std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
          return static_cast<std::int64_t>(value);
        } else {
          return std::nullopt;
        }
      },
      tag->value());
}

// The pointer leads into the tag, so the caller must copy the text while the tag is alive.
const std::string* text_of(const tervane_nbt::Tag* tag) {
  return tag == nullptr ? nullptr : tag->get_if<std::string>();
}

// Gives none for every failure alike; `read_world` turns that into the `unreadable` mark.
std::optional<tervane_nbt::Tag> read_level(const fs::path& level) {
  std::error_code code;
  const auto size = fs::file_size(level, code);
  // Checked before the buffer is allocated, so an oversized file costs no memory. A file of
  // exactly the limit still passes.
  if (code || size > level_dat_limit) return std::nullopt;
  std::ifstream in(level, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The size was taken before the read. A file that shrank since fails the read, and one that grew
  // still has a byte to peek at; both are refused rather than parsed in part.
  if (!in || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  auto tag = tervane_nbt::parse_maybe_gzip(bytes);
  if (!tag) return std::nullopt;
  return std::move(*tag);
}

// Has no failure result: fields that are missing or of the wrong type keep their defaults, so a
// damaged world is still listed under its folder name.
WorldInfo read_world(const fs::path& folder, const std::string& name) {
  WorldInfo info;
  info.folder = name;
  info.name = name;
  if (auto tag = read_level(folder / "level.dat")) {
    const tervane_nbt::Tag* data = tag->at({"Data"});
    // Treated like a missing "Data", so `field` gives null for each key below.
    if (data != nullptr && data->kind() != tervane_nbt::Kind::Compound) data = nullptr;
    // Several keys walk down nested compounds: {"Version", "Name"} is "Name" inside "Version"
    // inside "Data".
    const auto field = [&](std::initializer_list<std::string_view> keys) -> const tervane_nbt::Tag* {
      return data == nullptr ? nullptr : data->at(keys);
    };
    if (const auto* level_name = text_of(field({"LevelName"})); level_name && !tervane_text::is_blank(*level_name)) {
      info.name = *level_name;
    }
    info.last_played = whole_number(field({"LastPlayed"}));
    if (const auto* version = text_of(field({"Version", "Name"}))) info.version = *version;
    // An empty optional does not equal 1, so a missing flag reads as false.
    info.hardcore = whole_number(field({"hardcore"})) == 1;
    // The range is checked on the full 64-bit value: after the narrowing cast, 256 would have
    // passed as 0.
    if (const auto type = whole_number(field({"GameType"})); type && *type >= 0 && *type <= 3) {
      info.game_type = static_cast<std::uint8_t>(*type);
    }
    info.allow_commands = whole_number(field({"allowCommands"})) == 1;
  } else {
    info.unreadable = true;
  }
  std::error_code code;
  // The code is not looked at: an icon that cannot be examined counts as no icon.
  if (fs::is_regular_file(folder / "icon.png", code)) info.icon = folder / "icon.png";
  info.lock_touched_ms = in_use::lock_touched_ms(folder);
  return info;
}

// Files and folders only; links and other kinds are neither copied nor followed. Every file and
// folder is flushed once written: the copy takes the world's name by a rename, which a power cut
// must not leave standing over empty or short files.
std::error_code copy_tree(const fs::path& from, const fs::path& to) {
  // Reused by each step below, and each step returns at once when it is set. On failure the part
  // already copied stays, and the caller removes it.
  std::error_code code;
  fs::create_directories(to, code);
  if (code) return code;
  fs::directory_iterator it(from, code);
  if (code) return code;
  // A failed increment turns `it` into the end iterator, so the loop simply stops; the check after
  // the loop tells that from a finished listing.
  for (const fs::directory_iterator end; it != end; it.increment(code)) {
    // Taken without following links, so a link is neither a regular file nor a folder below and
    // falls through both branches.
    const auto status = it->symlink_status(code);
    if (code) return code;
    const auto target = to / it->path().filename();
    if (fs::is_regular_file(status)) {
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, code);
      if (code) return code;
      // The guard tells the world a running game has open by the newest lock since the game
      // started: a lock written now, even in a copy's temporary, would hide that world.
      if (it->path().filename() == lock_name) {
        // Has to come after the copy, which stamps the new file with the present time, and before
        // the flush.
        const auto time = it->last_write_time(code);
        if (!code) fs::last_write_time(target, time, code);
        if (code) return code;
      }
      if (auto failed = tervane_io::sync_file(target)) return failed;
    } else if (fs::is_directory(status)) {
      // The inner call flushes its own folder before returning, so folders reach the disk from the
      // innermost outwards.
      if (auto failed = copy_tree(it->path(), target)) return failed;
    }
  }
  if (code) return code;
  // Last, when all the names in this folder exist: flushing a file does not by itself save its
  // entry in the folder.
  return tervane_io::sync_folder(to);
}

// Flushes every folder under `root` and `root` itself, the innermost first, so that the names
// of the files written into them survive with their bytes.
std::error_code sync_tree_folders(const fs::path& root) {
  std::error_code code;
  std::vector<fs::path> folders;
  fs::recursive_directory_iterator it(root, code);
  if (code) return code;
  for (const fs::recursive_directory_iterator end; it != end; it.increment(code)) {
    const auto status = it->symlink_status(code);
    if (code) return code;
    if (fs::is_directory(status)) folders.push_back(it->path());
  }
  if (code) return code;
  // The walk lists a folder before what it contains, so the reverse order puts inner folders
  // first: a, a/b, c is flushed as c, a/b, a and then the root.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    if (auto failed = tervane_io::sync_folder(*folder)) return failed;
  }
  return tervane_io::sync_folder(root);
}

// The answer holds only for the moment of the look. Callers that create the folder must still rely
// on `rename_no_replace`.
std::string first_free(const fs::path& saves, const std::string& base) {
  if (!taken(saves, base)) return base;
  // The plain name counts as the first, so numbering starts at 2: with "Castle" and "Castle 2"
  // present, the result is "Castle 3".
  for (std::uint64_t n = 2;; ++n) {
    auto name = fmt::format("{} {}", base, n);
    if (!taken(saves, name)) return name;
  }
}

constexpr std::string_view macos_folder = "__MACOSX/";

// Tested on the whole entry name when the world is searched for, and again on the part below the
// prefix when it is unpacked.
bool is_macos_extra(std::string_view name) { return name.size() > 8 && name.starts_with(macos_folder); }

// The entry's name as the import uses it: the zip layer's cleaned form (no root, no "." or ".."
// parts, single slashes), so no name can climb out of the world's folder. None for a name that
// is absolute or leaves its root.
std::optional<std::string> usable_name(std::string_view stored) { return zip::relative_name(stored); }

// Checks that the entry's data can be read at all (not encrypted, known compression).
std::expected<zip::EntryInfo, WorldError> readable_entry(const zip::Reader& archive, std::uint64_t index) {
  auto entry = archive.entry(index);
  if (!entry) return std::unexpected(archive_error(entry.error()));
  if (auto checked = archive.check(index); !checked) return std::unexpected(archive_error(checked.error()));
  return std::move(*entry);
}

// `prefix` is empty or ends with a slash, as `import_zip` found it. On failure the temporary is
// left for the caller to remove.
std::expected<void, WorldError> extract_world(const zip::Reader& archive, const std::string& prefix,
                                              const fs::path& temporary) {
  std::error_code code;
  fs::create_directories(temporary, code);
  if (code) return std::unexpected(WorldError::io(code));
  for (std::uint64_t i = 0; i < archive.count(); ++i) {
    auto entry = readable_entry(archive, i);
    if (!entry) return std::unexpected(entry.error());
    // Folders are made from the paths of the files in them, so a folder that is empty in the
    // archive does not appear in the world.
    if (zip::is_folder_name(entry->name)) continue;
    const auto name = usable_name(entry->name);
    if (!name || !name->starts_with(prefix)) continue;
    // With the prefix "Castle/", "Castle/region/a.mca" becomes "region/a.mca". The view points
    // into `name`, which lives to the end of this round.
    const std::string_view relative = std::string_view(*name).substr(prefix.size());
    // No game has the new world open; a lock written now would look like the running game's.
    if (relative.empty() || is_macos_extra(relative) || relative == lock_name) continue;
    // `relative` has no leading slash, as the cleaned name has single slashes and the prefix took
    // its own; an absolute right side would replace `temporary` in the join.
    const fs::path target = temporary / fs::path(std::string(relative));
    fs::create_directories(target.parent_path(), code);
    if (code) return std::unexpected(WorldError::io(code));
    auto written = archive.extract(i, target);
    if (!written) {
      const auto& failure = written.error();
      return std::unexpected(WorldError::io(failure.text, failure.code));
    }
    // Flushed before the rename gives the world its name; see `copy_tree`.
    if (auto failed = tervane_io::sync_file(target)) return std::unexpected(WorldError::io(failed));
  }
  // Once for the whole tree, after the last file, because later entries can still add names to
  // earlier folders.
  if (auto failed = sync_tree_folders(temporary)) return std::unexpected(WorldError::io(failed));
  return {};
}

// `prefix` is the folder's path inside the archive, without a trailing slash, unlike the prefix in
// `extract_world`.
std::expected<void, WorldError> add_folder(zip::Writer& writer, const fs::path& folder, const std::string& prefix) {
  std::error_code code;
  std::vector<fs::directory_entry> entries;
  fs::directory_iterator it(folder, code);
  if (code) return std::unexpected(WorldError::io(code));
  for (const fs::directory_iterator end; it != end; it.increment(code)) entries.push_back(*it);
  if (code) return std::unexpected(WorldError::io(code));
  // Directory order is arbitrary; sorting by name gives the entries the same order on each export
  // of the same files.
  std::ranges::sort(entries, {}, [](const fs::directory_entry& entry) { return entry.path().filename().native(); });
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    // Leaves the entry out without an error; for a folder, that means everything below it too.
    if (!tervane_text::is_valid_utf8(name)) continue;
    // Links match neither branch below, so they are not archived and their targets are not
    // entered.
    const auto status = entry.symlink_status(code);
    if (code) return std::unexpected(WorldError::io(code));
    const std::string path = fmt::format("{}/{}", prefix, name);
    if (fs::is_regular_file(status)) {
      // The running game's lock means nothing in an archive.
      if (name == lock_name) continue;
      if (auto added = writer.add_file(path, entry.path()); !added)
        return std::unexpected(archive_error(added.error()));
    } else if (fs::is_directory(status)) {
      // The trailing slash marks a folder entry. Written even for an empty folder, so that it is
      // not lost from the archive.
      if (auto added = writer.add_folder(path + "/"); !added) return std::unexpected(archive_error(added.error()));
      if (auto inner = add_folder(writer, entry.path(), path); !inner) return inner;
    }
  }
  return {};
}

}  // namespace

std::expected<fs::path, WorldError> saves_dir(const fs::path& game) {
  auto path = game / "saves";
  std::error_code code;
  // The code is ignored because a missing folder simply is not a link; callers deal with its
  // absence.
  if (fs::is_symlink(fs::symlink_status(path, code))) return std::unexpected(WorldError::linked("saves"));
  return path;
}

std::expected<fs::path, WorldError> world_dir(const fs::path& game, std::string_view folder) {
  // Comes before the name is joined to any path, so a name with path parts never reaches the file
  // system.
  if (!is_safe_file_name(folder)) return std::unexpected(WorldError::unsafe_name(std::string(folder)));
  auto saves = saves_dir(game);
  if (!saves) return std::unexpected(saves.error());
  auto path = *saves / folder;
  std::error_code code;
  const auto status = fs::symlink_status(path, code);
  // Has to precede the folder test, which a link would also fail, only to be reported as NotFound.
  if (fs::is_symlink(status)) return std::unexpected(WorldError::linked(std::string(folder)));
  // A plain file under that name, or one that cannot be examined, is reported the same way as a
  // missing world.
  if (code || !fs::is_directory(status)) return std::unexpected(WorldError::not_found(std::string(folder)));
  return path;
}

std::expected<std::vector<WorldInfo>, WorldError> scan(const fs::path& game) {
  auto saves = saves_dir(game);
  if (!saves) return std::unexpected(saves.error());
  std::vector<WorldInfo> worlds;
  std::error_code code;
  fs::directory_iterator it(*saves, code);
  // A game that has no saves folder yet has no worlds, which is an empty list and not an error.
  if (code == std::errc::no_such_file_or_directory) return worlds;
  if (code) return std::unexpected(WorldError::io(code));
  for (const fs::directory_iterator end; it != end; it.increment(code)) {
    std::string name = it->path().filename().string();
    if (!tervane_text::is_valid_utf8(name) || name.starts_with('.')) continue;
    const auto status = it->symlink_status(code);
    if (code) return std::unexpected(WorldError::io(code));
    if (!fs::is_directory(status)) continue;
    // Separate from `code`, so a folder whose "level.dat" cannot be examined is passed over
    // instead of failing the scan.
    std::error_code ignored;
    if (!fs::is_regular_file(it->path() / "level.dat", ignored)) continue;
    worlds.push_back(read_world(it->path(), name));
  }
  if (code) return std::unexpected(WorldError::io(code));
  // Lower-casing is done once per world instead of at each comparison. The sort moves indices, so
  // `worlds` and `keys` stay aligned by position.
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(worlds.size());
  for (std::size_t i = 0; i < worlds.size(); ++i) keys.emplace_back(tervane_text::unicode_lower(worlds[i].name), i);
  std::vector<std::size_t> order(worlds.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    const auto& x = worlds[a];
    const auto& y = worlds[b];
    // Worlds without a time go last: times of 300, none and 500 come out as 500, 300, none. The
    // name decides between equal times and between two worlds without one.
    if (x.last_played.has_value() != y.last_played.has_value()) return x.last_played.has_value();
    if (x.last_played && *x.last_played != *y.last_played) return *x.last_played > *y.last_played;
    return keys[a].first < keys[b].first;
  });
  std::vector<WorldInfo> sorted;
  sorted.reserve(worlds.size());
  // Moving out is possible only now, since the comparison above reads from `worlds`.
  for (const std::size_t i : order) sorted.push_back(std::move(worlds[i]));
  return sorted;
}

std::expected<void, WorldError> remove(const fs::path& game, std::string_view folder) {
  auto world = world_dir(game, folder);
  if (!world) return std::unexpected(world.error());
  std::error_code code;
  // Deletes entry by entry, so after an error the world may already be partly gone. Links inside
  // are removed, not followed.
  fs::remove_all(*world, code);
  if (code) return std::unexpected(WorldError::io(code));
  return {};
}

// Only a suggestion: neither the world nor the name is checked here, and `duplicate` does both.
std::string copy_name(const fs::path& game, std::string_view folder) {
  const fs::path saves = game / "saves";
  return first_free(saves, fmt::format("{} copy", folder));
}

std::expected<std::string, WorldError> duplicate(const fs::path& game, std::string_view folder,
                                                 std::string_view new_name) {
  auto source = world_dir(game, folder);
  if (!source) return std::unexpected(source.error());
  if (!is_safe_file_name(new_name)) return std::unexpected(WorldError::unsafe_name(std::string(new_name)));
  auto saves = saves_dir(game);
  if (!saves) return std::unexpected(saves.error());
  // Spares a long copy when the name is plainly in use; the rename below has the final word.
  if (taken(*saves, new_name)) return std::unexpected(WorldError::already_exists(std::string(new_name)));
  const fs::path temporary = temporary_of(*saves, new_name);
  // `copy_tree` accepts an existing folder, so files left by an interrupted copy would otherwise
  // end up in the new world.
  remove_quietly(temporary);
  if (auto failed = copy_tree(*source, temporary)) {
    remove_quietly(temporary);
    return std::unexpected(WorldError::io(failed));
  }
  if (auto failed = rename_no_replace(temporary, *saves / new_name)) {
    remove_quietly(temporary);
    if (failed == std::errc::file_exists) return std::unexpected(WorldError::already_exists(std::string(new_name)));
    return std::unexpected(WorldError::io(failed));
  }
  // The copy's bytes are on disk already; a failed flush here risks only its new name.
  (void)tervane_io::sync_folder(*saves);
  return std::string(new_name);
}

std::size_t sweep_temporary(const fs::path& game) {
  auto saves = saves_dir(game);
  if (!saves) return 0;
  // The test sees names alone and cannot tell the temporary of a running copy from an abandoned
  // one.
  return tervane_io::sweep_leftovers(*saves, is_world_temporary);
}

std::expected<std::string, WorldError> import_zip(const fs::path& game, const fs::path& archive_path) {
  std::error_code code;
  if (!fs::is_regular_file(archive_path, code)) {
    // A folder or other non-file sets no code of its own, so it is reported as a missing file.
    return std::unexpected(WorldError::io(code ? code : std::make_error_code(std::errc::no_such_file_or_directory)));
  }
  auto archive = zip::Reader::open(archive_path);
  if (!archive) {
    // A code means the file system failed, reported as Io; without one the archive's content is at
    // fault.
    if (archive.error().code) return std::unexpected(WorldError::io(archive.error().code));
    return std::unexpected(archive_error(archive.error()));
  }
  if (archive->count() == 0) return std::unexpected(WorldError::not_a_world());

  // A first pass over all entries, before anything is written: it checks that each can be read,
  // adds up the declared sizes and finds where the world lies.
  std::uint64_t total = 0;
  std::optional<std::string> prefix;
  for (std::uint64_t i = 0; i < archive->count(); ++i) {
    auto entry = readable_entry(*archive, i);
    if (!entry) return std::unexpected(entry.error());
    // Stops at the maximum instead of wrapping round to a small sum that would pass the limit.
    // With a total of 10, any size above UINT64_MAX - 10 gives UINT64_MAX.
    total = entry->size > UINT64_MAX - total ? UINT64_MAX : total + entry->size;
    if (zip::is_folder_name(entry->name)) continue;
    const auto name = usable_name(entry->name);
    if (!name || is_macos_extra(*name)) continue;
    if (*name != "level.dat" && !name->ends_with("/level.dat")) continue;
    // "Castle/level.dat" leaves "Castle/", and "level.dat" at the root leaves an empty prefix,
    // which is still a found world.
    std::string candidate = name->substr(0, name->size() - std::string_view("level.dat").size());
    // "a/b/" has two slashes and lies too deep.
    if (std::ranges::count(candidate, '/') > 1) continue;
    // The shortest prefix wins, so a world at the root beats one in a folder; among equal lengths
    // the first entry stays.
    if (!prefix || candidate.size() < prefix->size()) prefix = std::move(candidate);
  }
  if (total > import_limit) return std::unexpected(WorldError::bad_archive("it is too large"));
  if (!prefix) return std::unexpected(WorldError::not_a_world());

  std::string name = *prefix;
  while (name.ends_with('/')) name.pop_back();
  // A world at the archive's root has no folder to name it, so "Castle.zip" gives "Castle". A file
  // name that is not UTF-8 gives "World".
  if (name.empty()) {
    const std::string stem = archive_path.stem().string();
    name = std::string(tervane_text::trim(tervane_text::is_valid_utf8(stem) ? stem : std::string("World")));
  }
  // A leading dot is refused because `scan` passes over such folders, and the imported world would
  // not be listed.
  if (!is_safe_file_name(name) || name.starts_with('.')) return std::unexpected(WorldError::unsafe_name(name));

  auto saves = saves_dir(game);
  if (!saves) return std::unexpected(saves.error());
  fs::create_directories(*saves, code);
  if (code) return std::unexpected(WorldError::io(code));
  // At most four rounds, 0 to 3. Each looks for a free name again and unpacks anew, since the
  // temporary is named after the final name and was removed.
  for (int attempt = 0;; ++attempt) {
    const std::string final_name = first_free(*saves, name);
    const fs::path temporary = temporary_of(*saves, final_name);
    remove_quietly(temporary);
    if (auto extracted = extract_world(*archive, *prefix, temporary); !extracted) {
      remove_quietly(temporary);
      return std::unexpected(extracted.error());
    }
    const auto failed = rename_no_replace(temporary, *saves / final_name);
    if (!failed) {
      (void)tervane_io::sync_folder(*saves);
      return final_name;
    }
    remove_quietly(temporary);
    // Someone took the name meanwhile: try the next free one, a few times at most.
    if (failed != std::errc::file_exists || attempt == 3) return std::unexpected(WorldError::io(failed));
  }
}

std::expected<std::uint64_t, WorldError> export_zip(const fs::path& game, std::string_view folder,
                                                    const fs::path& destination) {
  auto world = world_dir(game, folder);
  if (!world) return std::unexpected(world.error());
  // What killed exports left in the player's folder goes first: their temporaries name their
  // process, so one that another export is still writing stays.
  tervane_io::sweep_leftovers(tervane_io::destination_folder(destination), tervane_io::is_abandoned_temporary_sibling);
  // A name of its own: two exports to one file must not write, publish or remove each other's
  // temporary, nor write through a file or link someone left beside the destination. The folder
  // is the player's: one gone since they chose it is an error, not made again.
  auto made = tervane_io::create_temporary_sibling(destination, tervane_io::MissingFolder::Fail);
  if (!made) return std::unexpected(WorldError::io(made.error().code));
  const fs::path temporary = std::move(made->path);
  // The writer opens the file by its path; the empty file stays behind and keeps the name
  // reserved.
  made->file.close();
  // Each failure from here until the archive is published must go through this, or the temporary
  // stays in the player's folder.
  const auto fail = [&](WorldError error) -> std::expected<std::uint64_t, WorldError> {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return std::unexpected(std::move(error));
  };
  auto writer = zip::Writer::create(temporary, {.deflate_level = 6});
  if (!writer) return fail(writer.error().code ? WorldError::io(writer.error().code) : archive_error(writer.error()));
  // The world's folder is the top level of the archive, so "Castle/level.dat" lies one folder
  // deep, where `import_zip` looks for it.
  const std::string root(folder);
  if (auto added = writer->add_folder(root + "/"); !added) return fail(archive_error(added.error()));
  if (auto added = add_folder(*writer, *world, root); !added) return fail(added.error());
  if (auto finished = writer->finish(); !finished) {
    return fail(finished.error().code ? WorldError::io(finished.error().code) : archive_error(finished.error()));
  }
  // Flushed before the rename: a player's earlier archive under that name must not give way
  // to one whose bytes a power cut can still lose.
  std::error_code code;
  if (auto published = tervane_io::publish(temporary, destination, tervane_io::durable); !published)
    return fail(WorldError::io(published.error().code));
  const auto size = fs::file_size(destination, code);
  // Does not use `fail`: the temporary has already become the destination, and the finished
  // archive stays even if its size cannot be read.
  if (code) return std::unexpected(WorldError::io(code));
  return size;
}

// Keeps the text and drops the code, so callers that want a file-system failure reported as Io
// test the code first.
WorldError archive_error(const zip::ZipError& error) { return WorldError::bad_archive(error.text); }

}  // namespace saves
}  // namespace tervane_core::worlds
