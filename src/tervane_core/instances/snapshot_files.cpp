#include "tervane_core/instances/snapshot_files.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/storage/persist.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::instances::snapshot_files {

namespace fs = std::filesystem;
using modpack::is_safe_file_name;
using tervane_json::ObjectOnly;
using tervane_json::Record;
using tervane_json::Tag;

// ---- errors ----

SnapshotError SnapshotError::io(std::string text, std::error_code code) {
  SnapshotError error(Kind::Io, std::move(text));
  error.code_ = code;
  return error;
}
SnapshotError SnapshotError::archive(std::string text) { return {Kind::Archive, std::move(text)}; }
SnapshotError SnapshotError::unsafe_name(std::string_view name) { return {Kind::UnsafeName, std::string(name)}; }
SnapshotError SnapshotError::not_found(std::string_view name) { return {Kind::NotFound, std::string(name)}; }
SnapshotError SnapshotError::nothing_to_back_up() { return {Kind::NothingToBackUp, {}}; }
SnapshotError SnapshotError::not_a_snapshot() { return {Kind::NotASnapshot, {}}; }
SnapshotError SnapshotError::too_large() { return {Kind::TooLarge, {}}; }
SnapshotError SnapshotError::restore_unsettled(fs::path folder) {
  SnapshotError error(Kind::RestoreUnsettled, {});
  error.folder_ = std::move(folder);
  return error;
}
SnapshotError SnapshotError::restore_failed(fs::path folder, std::string text) {
  SnapshotError error(Kind::RestoreFailed, std::move(text));
  error.folder_ = std::move(folder);
  return error;
}

std::string SnapshotError::message() const {
  switch (kind_) {
    case Kind::Io: return fmt::format("snapshot storage failed: {}", detail_);
    case Kind::Archive: return fmt::format("snapshot archive error: {}", detail_);
    case Kind::UnsafeName: return fmt::format("unsafe name {}", quoted(detail_));
    case Kind::NotFound: return fmt::format("no snapshot or world {}", quoted(detail_));
    case Kind::NothingToBackUp: return "there is nothing to back up";
    case Kind::NotASnapshot: return "not a Tervanex snapshot";
    case Kind::TooLarge: return "snapshot is larger than the restore limit";
    case Kind::RestoreUnsettled: return fmt::format("an earlier restore is unsettled at {}", display(folder_));
    case Kind::RestoreFailed:
      return fmt::format("restore failed and could not be undone ({}); recovery data is kept at {}", detail_,
                         display(folder_));
  }
  return {};
}

// ---- JSON forms ----

void json_read(Tag<SnapshotScope>, tervane_json::Reader& in, SnapshotScope& out) {
  in.begin_object("adjacently tagged enum SnapshotScope");
  std::optional<std::string> kind;
  std::optional<std::string> world;
  std::string key;
  while (in.next_key(key)) {
    if (key == "kind") {
      if (kind) in.fail("duplicate field `kind`");
      kind = in.read_string("a string");
    } else if (key == "world") {
      if (world) in.fail("duplicate field `world`");
      world = in.read_string("a string");
    } else {
      in.skip();
    }
  }
  if (!kind) in.fail("missing field `kind`");
  if (*kind == "full") {
    out = SnapshotScope::full();
  } else if (*kind == "world") {
    if (!world) in.fail("missing field `world`");
    out = SnapshotScope::of_world(std::move(*world));
  } else {
    in.fail(fmt::format("unknown variant `{}`, expected `full` or `world`", *kind));
  }
}

void json_write(tervane_json::Writer& out, const SnapshotScope& scope) {
  out.begin_object();
  out.key("kind");
  out.string(scope.is_full() ? "full" : "world");
  if (!scope.is_full()) {
    out.key("world");
    out.string(*scope.world);
  }
  out.end_object();
}

Record<Manifest> json_record(Tag<Manifest>) {
  return Record<Manifest>("struct Manifest", ObjectOnly)
      .field("label", &Manifest::label)
      .field("created", &Manifest::created)
      .field("scope", &Manifest::scope);
}

Record<RestoreJournal> json_record(Tag<RestoreJournal>) {
  return Record<RestoreJournal>("struct RestoreJournal", ObjectOnly)
      .field("schema", &RestoreJournal::schema)
      .field("instance_id", &RestoreJournal::instance_id)
      .field("snapshot", &RestoreJournal::snapshot)
      .field("units", &RestoreJournal::units, tervane_json::KeepEmpty);
}

namespace {

constexpr std::string_view kManifestEntry = "snapshot.json";
constexpr std::string_view kJournal = "restore.json";

SnapshotError io_at(const fs::path& path, std::error_code code) {
  return SnapshotError::io(fmt::format("{}: {}", display(path), code.message()), code);
}

SnapshotError from_zip(const tervane_archive::zip::ZipError& error) {
  if (error.code) return SnapshotError::io(error.text, error.code);
  return SnapshotError::archive(error.text);
}

bool is_regular_following(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::status(path, ec));
}

void remove_quietly(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

// The parts of a relative path with "/" between them.
std::vector<std::string_view> parts_of(std::string_view relative) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = relative.find('/', start);
    parts.push_back(relative.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

fs::path join(const fs::path& base, std::string_view relative) {
  fs::path out = base;
  for (const auto part : parts_of(relative)) out /= fs::path(std::string(part));
  return out;
}

}  // namespace

fs::path directory(const fs::path& root, std::string_view instance_id) {
  return storage::Layout(root).snapshots(instance_id);
}

fs::path restore_dir(const fs::path& root, std::string_view instance_id, std::string_view snapshot_id) {
  return storage::Layout(root).operations() / fmt::format("restore-{}-{}", instance_id, snapshot_id);
}

bool present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// ---- collecting and writing ----

std::expected<void, SnapshotError> collect(const fs::path& game, const std::string& relative,
                                           std::vector<std::string>& files) {
  const fs::path at = join(game, relative);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(at, ec);
  if (ec == std::errc::no_such_file_or_directory || (!ec && status.type() == fs::file_type::not_found)) return {};
  if (ec) return std::unexpected(io_at(at, ec));
  if (fs::is_regular_file(status)) {
    files.push_back(relative);
    return {};
  }
  if (!fs::is_directory(status)) return {};
  fs::directory_iterator entries(at, ec);
  if (ec) return std::unexpected(io_at(at, ec));
  std::vector<std::string> names;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (tervane_text::is_valid_utf8(name)) names.push_back(std::move(name));
  }
  // An entry that cannot be read is skipped; a listing that breaks off is not a complete walk.
  if (ec) return std::unexpected(io_at(at, ec));
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    if (auto more = collect(game, relative + "/" + name, files); !more) return more;
  }
  return {};
}

std::expected<std::string, SnapshotError> create(const fs::path& root, std::string_view instance_id,
                                                 const fs::path& game, const SnapshotScope& scope,
                                                 std::string_view label, std::uint64_t created) {
  if (!is_safe_file_name(instance_id)) return std::unexpected(SnapshotError::unsafe_name(instance_id));
  std::vector<std::string> files;
  if (scope.is_full()) {
    for (const char* relative : {"saves", "config", "options.txt", "servers.dat"}) {
      if (auto found = collect(game, relative, files); !found) return std::unexpected(found.error());
    }
  } else {
    const std::string& world = *scope.world;
    if (!is_safe_file_name(world)) return std::unexpected(SnapshotError::unsafe_name(world));
    std::error_code ec;
    if (!fs::is_directory(fs::status(game / "saves" / world, ec))) {
      return std::unexpected(SnapshotError::not_found(world));
    }
    if (auto found = collect(game, "saves/" + world, files); !found) return std::unexpected(found.error());
  }
  if (files.empty()) return std::unexpected(SnapshotError::nothing_to_back_up());

  const fs::path folder = directory(root, instance_id);
  // A snapshots folder lost to a power cut would take the new snapshot with it; a failed flush
  // of a folder made now is no reason to refuse the snapshot.
  std::error_code flush_failure;
  if (auto made = tervane_io::create_folders_durably(folder, flush_failure)) {
    return std::unexpected(io_at(folder, made));
  }

  // A failure to look counts as free: the rename at the end would then fail instead.
  const auto taken = [&](const std::string& candidate) {
    std::error_code look;
    return fs::exists(fs::status(folder / (candidate + ".zip"), look));
  };
  std::string id = fmt::format("snapshot-{}", created);
  for (std::uint64_t counter = 2; taken(id); ++counter) id = fmt::format("snapshot-{}-{}", created, counter);

  const Manifest manifest{std::string(tervane_text::trim(label)), created, scope};
  auto text = tervane_json::write_compact(manifest);
  if (!text) return std::unexpected(SnapshotError::archive(text.error().message()));

  const fs::path temporary = folder / (id + ".zip.tmp");
  auto written = [&]() -> std::expected<void, SnapshotError> {
    auto zip = tervane_archive::zip::Writer::create(temporary, {.force_zip64 = false});
    if (!zip) return std::unexpected(from_zip(zip.error()));
    if (auto added = zip->add_bytes(kManifestEntry, std::move(*text)); !added)
      return std::unexpected(from_zip(added.error()));
    for (const auto& relative : files) {
      if (auto added = zip->add_file(relative, join(game, relative)); !added) {
        return std::unexpected(from_zip(added.error()));
      }
    }
    if (auto finished = zip->finish(); !finished) return std::unexpected(from_zip(finished.error()));
    return {};
  }();
  if (!written) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return std::unexpected(written.error());
  }
  // Flushed before the rename: a name without ".tmp" is the sign of a whole snapshot, which a
  // power cut must not leave standing over an empty or short archive.
  if (auto published = tervane_io::publish(temporary, folder / (id + ".zip"), tervane_io::durable); !published) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return std::unexpected(io_at(published.error().path, published.error().code));
  }
  return id;
}

std::expected<Manifest, SnapshotError> read_manifest(const fs::path& snapshot_file) {
  auto zip = tervane_archive::zip::Reader::open(snapshot_file);
  if (!zip) return std::unexpected(from_zip(zip.error()));
  const auto index = zip->find(kManifestEntry);
  if (!index) return std::unexpected(SnapshotError::not_a_snapshot());
  auto text = zip->read_prefix(*index, manifest_limit);
  if (!text) {
    if (zip->check(*index)) return std::unexpected(SnapshotError::io(text.error().text));
    return std::unexpected(SnapshotError::not_a_snapshot());
  }
  if (!tervane_text::is_valid_utf8(*text)) {
    return std::unexpected(SnapshotError::io(fmt::format("{} is not UTF-8 text", kManifestEntry)));
  }
  auto manifest = tervane_json::read<Manifest>(*text);
  if (!manifest) return std::unexpected(SnapshotError::not_a_snapshot());
  return std::move(*manifest);
}

std::expected<std::vector<SnapshotInfo>, SnapshotError> list(const fs::path& root, std::string_view instance_id) {
  if (!is_safe_file_name(instance_id)) return std::unexpected(SnapshotError::unsafe_name(instance_id));
  const fs::path folder = directory(root, instance_id);
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  if (ec == std::errc::no_such_file_or_directory) return std::vector<SnapshotInfo>{};
  if (ec) return std::unexpected(io_at(folder, ec));
  std::vector<SnapshotInfo> found;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (!tervane_text::is_valid_utf8(name) || !name.ends_with(".zip") || name.size() == 4) continue;
    auto manifest = read_manifest(it->path());
    if (!manifest) continue;
    std::error_code size_error;
    const std::uint64_t size = fs::file_size(it->path(), size_error);
    if (size_error) return std::unexpected(io_at(it->path(), size_error));
    found.push_back({name.substr(0, name.size() - 4), std::move(manifest->label), manifest->created,
                     std::move(manifest->scope), size});
  }
  if (ec) return std::unexpected(io_at(folder, ec));
  std::stable_sort(found.begin(), found.end(), [](const SnapshotInfo& a, const SnapshotInfo& b) {
    if (a.created != b.created) return a.created > b.created;
    return a.id > b.id;
  });
  return found;
}

std::expected<void, SnapshotError> delete_snapshot(const fs::path& root, std::string_view instance_id,
                                                   std::string_view snapshot_id) {
  if (!is_safe_file_name(snapshot_id)) return std::unexpected(SnapshotError::unsafe_name(snapshot_id));
  if (!is_safe_file_name(instance_id)) return std::unexpected(SnapshotError::unsafe_name(instance_id));
  const fs::path file = directory(root, instance_id) / fmt::format("{}.zip", snapshot_id);
  if (!is_regular_following(file)) return std::unexpected(SnapshotError::not_found(snapshot_id));
  std::error_code ec;
  fs::remove(file, ec);
  if (ec) return std::unexpected(io_at(file, ec));
  return {};
}

// ---- restore ----

std::optional<std::string> restore_unit(std::string_view relative) {
  const auto parts = parts_of(relative);
  if (!tervane_text::is_valid_utf8(parts[0])) return std::nullopt;
  if (parts[0] == "options.txt" || parts[0] == "servers.dat" || parts[0] == "config") return std::string(parts[0]);
  if (parts[0] == "saves" && parts.size() >= 2 && !parts[1].empty() && tervane_text::is_valid_utf8(parts[1])) {
    return fmt::format("saves/{}", parts[1]);
  }
  return std::nullopt;
}

namespace {

std::string file_message(std::string_view unit, std::error_code code) {
  return fmt::format("{}: {}", unit, code.message());
}

std::expected<void, std::error_code> move_to(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  if (ec) return std::unexpected(ec);
  fs::rename(from, to, ec);
  if (ec) return std::unexpected(ec);
  return {};
}

std::expected<bool, std::error_code> exists_here(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec == std::errc::no_such_file_or_directory || status.type() == fs::file_type::not_found) return false;
  if (ec) return std::unexpected(ec);
  return true;
}

// Stages every entry that belongs to a unit under "new"; the units in order of first appearance.
// The staged files and folders are flushed: once the restore commits, the player's originals are
// deleted, and a power cut must not leave empty or short files in their place.
std::expected<std::vector<std::string>, SnapshotError> stage(const tervane_archive::zip::Reader& zip,
                                                             const fs::path& fresh) {
  std::vector<std::string> units;
  std::set<fs::path> folders{fresh};
  for (std::uint64_t i = 0; i < zip.count(); ++i) {
    auto entry = zip.entry(i);
    if (!entry) return std::unexpected(SnapshotError::archive(entry.error().text));
    const auto name = tervane_archive::zip::enclosed_name(entry->name);
    if (!name) continue;
    auto unit = restore_unit(*name);
    if (!unit || tervane_archive::zip::is_folder_name(entry->name)) continue;
    const fs::path target = join(fresh, *name);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return std::unexpected(io_at(target.parent_path(), ec));
    if (auto copied = zip.extract(i, target); !copied) {
      if (copied.error().archive) return std::unexpected(SnapshotError::archive(copied.error().text));
      return std::unexpected(SnapshotError::io(copied.error().text, copied.error().code));
    }
    if (auto flushed = tervane_io::sync_file(target)) return std::unexpected(io_at(target, flushed));
    for (fs::path at = target.parent_path(); at != fresh && folders.insert(at).second;) at = at.parent_path();
    if (std::find(units.begin(), units.end(), *unit) == units.end()) units.push_back(std::move(*unit));
  }
  // The innermost first, "new" itself last.
  for (auto at = folders.rbegin(); at != folders.rend(); ++at) {
    if (auto flushed = tervane_io::sync_folder(*at)) return std::unexpected(io_at(*at, flushed));
  }
  return units;
}

// Flushes the folders of the game that `units` were moved into, the innermost first, up to
// the game folder itself (a "saves" made by the swap is a name in it); one that is not there
// holds nothing to flush.
std::optional<std::string> flush_unit_folders(const fs::path& game, const std::vector<std::string>& units) {
  std::set<fs::path> folders{game};
  for (const auto& unit : units) {
    for (fs::path at = join(game, unit).parent_path(); at != game && folders.insert(at).second;) at = at.parent_path();
  }
  for (auto at = folders.rbegin(); at != folders.rend(); ++at) {
    if (!present(*at)) continue;
    if (auto flushed = tervane_io::sync_folder(*at)) return fmt::format("{}: {}", display(*at), flushed.message());
  }
  return std::nullopt;
}

}  // namespace

std::expected<void, std::string> rollback(const fs::path& work, const fs::path& game,
                                          const std::vector<std::string>& units) {
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    const std::string& unit = *it;
    const fs::path staged = join(work / "new", unit);
    const fs::path held = join(work / "old", unit);
    const fs::path live = join(game, unit);
    if (!present(staged)) {
      auto live_there = exists_here(live);
      if (!live_there) return std::unexpected(file_message(unit, live_there.error()));
      // The restored unit goes back under "new" rather than being deleted: a unit already
      // rolled back looks the same (no staged copy, none held), and a rollback run again after
      // a stop or a failure must find it staged instead of deleting the player's original.
      if (*live_there) {
        if (auto moved = move_to(live, staged); !moved) return std::unexpected(file_message(unit, moved.error()));
      }
      if (present(held)) {
        if (auto moved = move_to(held, live); !moved) return std::unexpected(file_message(unit, moved.error()));
      }
    } else if (present(held)) {
      if (present(live)) return std::unexpected(fmt::format("{} was recreated during the restore", unit));
      if (auto moved = move_to(held, live); !moved) return std::unexpected(file_message(unit, moved.error()));
    }
  }
  return {};
}

std::expected<std::vector<std::string>, SnapshotError> restore(const fs::path& root, std::string_view instance_id,
                                                               std::string_view snapshot_id, const fs::path& game,
                                                               const RestoreProbe& probe) {
  if (!is_safe_file_name(snapshot_id)) return std::unexpected(SnapshotError::unsafe_name(snapshot_id));
  if (!is_safe_file_name(instance_id)) return std::unexpected(SnapshotError::unsafe_name(instance_id));
  const fs::path file = directory(root, instance_id) / fmt::format("{}.zip", snapshot_id);
  if (!is_regular_following(file)) return std::unexpected(SnapshotError::not_found(snapshot_id));
  if (auto manifest = read_manifest(file); !manifest) return std::unexpected(manifest.error());
  auto zip = tervane_archive::zip::Reader::open(file);
  if (!zip) return std::unexpected(from_zip(zip.error()));

  std::uint64_t declared = 0;
  for (std::uint64_t i = 0; i < zip->count(); ++i) {
    auto entry = zip->entry(i);
    if (!entry) return std::unexpected(SnapshotError::archive(entry.error().text));
    if (auto opened = zip->check(i); !opened) return std::unexpected(SnapshotError::archive(opened.error().text));
    declared = entry->size > UINT64_MAX - declared ? UINT64_MAX : declared + entry->size;
  }
  if (declared > restore_limit) return std::unexpected(SnapshotError::too_large());

  const fs::path work = restore_dir(root, instance_id, snapshot_id);
  if (present(work)) return std::unexpected(SnapshotError::restore_unsettled(work));
  std::error_code ec;
  fs::create_directories(work / "new", ec);
  if (ec) return std::unexpected(io_at(work / "new", ec));

  auto units = stage(*zip, work / "new");
  if (!units) {
    remove_quietly(work);
    return std::unexpected(units.error());
  }

  // The journal must be whole and on disk before the first live unit moves: a torn or lost
  // journal beside moved units would leave the game folder outside what recovery can settle.
  const RestoreJournal journal{restore_journal_schema, std::string(instance_id), std::string(snapshot_id), *units};
  auto text = tervane_json::write_compact(journal);
  if (!text) {
    remove_quietly(work);
    return std::unexpected(SnapshotError::io(text.error().message()));
  }
  if (auto saved = storage::persist::write_text(work / kJournal, *text); !saved) {
    remove_quietly(work);
    return std::unexpected(SnapshotError::io(saved.error().message(), saved.error().code()));
  }
  if (auto flushed = tervane_io::sync_folder(work.parent_path())) {
    remove_quietly(work);
    return std::unexpected(io_at(work.parent_path(), flushed));
  }
  if (probe.at) probe.at("journal written");

  std::optional<std::string> swap_error;
  for (const auto& unit : *units) {
    const fs::path live = join(game, unit);
    if (present(live)) {
      if (auto moved = move_to(live, join(work / "old", unit)); !moved) {
        swap_error = fmt::format("{}: {}", display(live), moved.error().message());
        break;
      }
      if (probe.at) probe.at("unit held");
    }
    if (auto moved = move_to(join(work / "new", unit), live); !moved) {
      swap_error = fmt::format("{}: {}", display(live), moved.error().message());
      break;
    }
    if (probe.at) probe.at("unit swapped");
  }
  // The commit deletes the journal, after which nothing undoes the swap and the originals go:
  // the restored units' names in the game must be on disk first.
  if (!swap_error) {
    if (auto flushed = flush_unit_folders(game, *units)) swap_error = std::move(*flushed);
  }
  if (!swap_error) {
    if (probe.at) probe.at("swap done");
    // The commit point. A journal that stays would make the next start undo a finished
    // restore, so a failed deletion undoes it now, while the caller can still be told.
    fs::remove(work / kJournal, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
      swap_error = fmt::format("could not commit the restore: {}: {}", display(work / kJournal), ec.message());
    } else {
      // Until the deletion is on disk a power cut can bring the journal back, and its
      // rollback needs "old" whole: then the folder is left for the next start to remove.
      if (!tervane_io::sync_folder(work)) remove_quietly(work);
      return std::move(*units);
    }
  }

  if (auto undone = rollback(work, game, *units); !undone) {
    return std::unexpected(
        SnapshotError::restore_failed(work, fmt::format("{}; rollback: {}", *swap_error, undone.error())));
  }
  // The originals are back under their names in the game, which go to disk before the journal
  // that could still put them back does; otherwise the next start settles the folder again.
  if (!flush_unit_folders(game, *units)) remove_quietly(work);
  return std::unexpected(SnapshotError::io(*swap_error));
}

// ---- start-up recovery ----

namespace {

// Every part a plain name (as a restore's cleaned entry names are) and the path exactly one
// unit.
bool names_a_unit(const std::string& unit) {
  const auto mapped = restore_unit(unit);
  if (!mapped || *mapped != unit) return false;
  for (const auto part : parts_of(unit)) {
    // Cleaning leaves a plain part as it is; a drive, a separator, NUL or dots change it.
    if (part.empty() || tervane_archive::zip::enclosed_name(part) != std::string(part)) return false;
  }
  return true;
}

// Whether anything but folders lies under `folder`; a folder that cannot be read counts as holding.
bool holds_a_file(const fs::path& folder) {
  std::error_code ec;
  if (!present(folder)) return false;
  for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
    if (ec) return true;
    std::error_code type_ec;
    if (it->symlink_status(type_ec).type() != fs::file_type::directory || type_ec) return true;
  }
  return static_cast<bool>(ec);
}

Interrupted settle(const fs::path& folder, const storage::Layout& layout, bool& removed) {
  removed = false;
  const fs::path journal_path = folder / kJournal;
  auto text = storage::persist::read_text(journal_path);
  std::optional<RestoreJournal> journal;
  if (text && *text) {
    if (auto parsed = tervane_json::read<RestoreJournal>(**text)) journal = std::move(*parsed);
  }
  if (!journal) {
    if (!present(journal_path)) {
      remove_quietly(folder);
      removed = true;
      return {};
    }
    return {std::string("restore journal could not be read"), {}, {}, folder};
  }
  Interrupted record{{}, journal->instance_id, journal->snapshot, folder};
  if (journal->schema > restore_journal_schema) {
    record.outcome = std::string("restore journal is from a newer launcher");
    return record;
  }
  if (!is_safe_file_name(journal->instance_id) || !storage::is_plain_component(journal->instance_id)) {
    record.outcome = std::string("restore journal names an unsafe instance id");
    return record;
  }
  if (!std::all_of(journal->units.begin(), journal->units.end(), names_a_unit)) {
    record.outcome = std::string("restore journal names a path outside the restorable units");
    return record;
  }
  // A restore writes its journal only into the folder named after it; one naming another game
  // (a hand edit, a copied folder) would roll that game's files back to this folder's.
  if (restore_dir(layout.root(), journal->instance_id, journal->snapshot) != folder) {
    record.outcome = std::string("restore journal names another restore than its folder");
    return record;
  }
  if (auto undone = rollback(folder, layout.game(journal->instance_id), journal->units); !undone) {
    record.outcome = undone.error();
    return record;
  }
  // Every held unit is back in the game now; one still held is not in the journal, and removing
  // the folder would lose the player's original.
  if (holds_a_file(folder / "old")) {
    record.outcome = std::string("restore work folder holds files its journal does not name");
    return record;
  }
  if (auto flushed = flush_unit_folders(layout.game(journal->instance_id), journal->units)) {
    record.outcome = std::move(*flushed);
    return record;
  }
  std::error_code ec;
  fs::remove(journal_path, ec);
  fs::remove_all(folder, ec);
  if (ec) {
    record.outcome = fmt::format("{}: {}", display(folder), ec.message());
    return record;
  }
  record.outcome = journal->units;
  return record;
}

}  // namespace

std::vector<Interrupted> recover_interrupted(const storage::Layout& layout) {
  std::vector<fs::path> folders;
  std::error_code ec;
  fs::directory_iterator entries(layout.operations(), ec);
  if (ec) return {};
  for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = tervane_text::lossy_utf8(it->path().filename().string());
    std::error_code look;
    if (name.starts_with("restore-") && fs::is_directory(fs::status(it->path(), look))) folders.push_back(it->path());
  }
  std::sort(folders.begin(), folders.end());
  std::vector<Interrupted> records;
  for (const auto& folder : folders) {
    bool removed = false;
    Interrupted record = settle(folder, layout, removed);
    if (!removed) records.push_back(std::move(record));
  }
  return records;
}

RecoveryNote recovery_note(const Interrupted& record) {
  RecoveryNote note;
  if (const auto* units = std::get_if<std::vector<std::string>>(&record.outcome)) {
    note.kind = RecoveryNote::Kind::RestoreRolledBack;
    note.instance_id = record.instance_id;
    note.snapshot = record.snapshot;
    note.units = *units;
  } else {
    note.kind = RecoveryNote::Kind::RestoreStuck;
    note.path = record.folder;
    note.reason = std::get<std::string>(record.outcome);
  }
  return note;
}

}  // namespace tervane_core::instances::snapshot_files
