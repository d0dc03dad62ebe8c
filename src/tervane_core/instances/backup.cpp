/*
 * Moves a game folder into a single zip and back. Writing goes into a temporary file that replaces
 * the destination only once the archive is finished. Reading takes the manifest first, and a
 * restore goes through the whole zip once before it writes anything. Making a new game chains
 * these steps: read the manifest, claim a staged folder, restore into it, create the record,
 * publish the folder. Failures from the zip, file and store layers are turned into one error type
 * on the way out.
 */
#include "tervane_core/instances/backup.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/instances/staged.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::instances::backup {

namespace fs = std::filesystem;
using tervane_json::Record;
using tervane_json::Tag;

// The code is kept beside the text, so callers can test it. It stays empty when the source had
// only a message, as with store errors.
BackupError BackupError::io(std::string text, std::error_code code) {
  BackupError error(Kind::Io, std::move(text));
  error.code_ = code;
  return error;
}

BackupError BackupError::archive(std::string text) { return BackupError(Kind::Archive, std::move(text)); }

std::string BackupError::message() const {
  switch (kind_) {
    case Kind::Io: return fmt::format("backup failed: {}", detail_);
    case Kind::Archive: return fmt::format("backup archive error: {}", detail_);
    case Kind::NotABackup: return "this is not a backup this launcher can read";
    case Kind::TooLarge: return "the backup is too large";
    case Kind::Cancelled: return "the backup was cancelled";
  }
  // Reached only if kind_ holds a value outside the enumerators, since each one returns above.
  return {};
}

// These strings are the keys in the saved manifest. Changing one changes what can be read from
// backups users already have.
Record<BackupMeta> json_record(Tag<BackupMeta>) {
  using namespace tervane_json;
  return Record<BackupMeta>("struct BackupMeta", ObjectOnly)
      .field("format", &BackupMeta::format)
      .field("name", &BackupMeta::name)
      .field("game_version", &BackupMeta::game_version)
      .field("loader", &BackupMeta::loader)
      .field("loader_version", &BackupMeta::loader_version, WriteNull)
      .field("created", &BackupMeta::created)
      .field("settings", &BackupMeta::settings, Default);
}

namespace {

BackupError io_at(const fs::path& path, std::error_code code) {
  return BackupError::io(fmt::format("{}: {}", display(path), code.message()), code);
}

// The presence of an error code decides the kind: with one it is an Io error, without one the
// archive itself is blamed.
BackupError from_zip(const tervane_archive::zip::ZipError& error) {
  if (error.code) return BackupError::io(error.text, error.code);
  return BackupError::archive(error.text);
}

// Queues the folder's entries in byte order of their names, folders followed at once by their
// own content.
std::expected<void, BackupError> add(tervane_archive::zip::Writer& zip, const fs::path& folder,
                                     const std::string& prefix, bool top_level,
                                     const tervane_transfer::CancellationToken& token) {
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  if (ec) return std::unexpected(io_at(folder, ec));
  std::vector<fs::path> found;
  // A failed increment turns the iterator into the end one, so the loop can stop with ec set. The
  // check after the loop is what keeps a half-read folder from passing as complete.
  for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    found.push_back(it->path());
  }
  if (ec) return std::unexpected(io_at(folder, ec));
  // Directory iteration has no fixed order, so without the sort the same folder could give
  // differently ordered archives. Bytes are compared, not letters: "Zoo" comes before "apple".
  std::stable_sort(found.begin(), found.end(),
                   [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  for (const auto& path : found) {
    const std::string name = path.filename().string();
    // A name that is not UTF-8 is left out without an error; for a folder that means everything
    // below it too.
    if (!tervane_text::is_valid_utf8(name)) continue;
    // Only the game folder's own children are tested: "logs" is left out, "mods/logs" is kept.
    if (top_level && (name == "crash-reports" || name == "logs")) continue;
    if (token.is_cancelled()) return std::unexpected(BackupError::cancelled());
    // The link itself is looked at, not its target. Links and special files match neither branch
    // below and are left out, so a link back to a parent folder cannot make the recursion endless.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec) return std::unexpected(io_at(path, ec));
    const std::string entry = prefix + name;
    if (fs::is_directory(status)) {
      if (auto added = zip.add_folder(entry + "/"); !added) return std::unexpected(from_zip(added.error()));
      // The prefix grows with the depth: "game/" and a folder "mods" give "game/mods/" for its
      // content.
      if (auto inner = add(zip, path, entry + "/", false, token); !inner) return inner;
    } else if (fs::is_regular_file(status)) {
      if (auto added = zip.add_file(entry, path); !added) return std::unexpected(from_zip(added.error()));
    }
  }
  return {};
}

}  // namespace

std::expected<std::uint64_t, BackupError> write(const fs::path& game, const BackupMeta& meta,
                                                const fs::path& destination,
                                                const tervane_transfer::CancellationToken& token) {
  // A name of its own: two backups bound for one folder must not write, publish or remove each
  // other's temporary.
  auto made = tervane_io::create_temporary_sibling(destination);
  if (!made) return std::unexpected(BackupError::io(made.error().message(), made.error().code));
  const fs::path temporary = std::move(made->path);
  // Only the reserved name is needed from here on; the zip writer is given the path, not this
  // handle.
  made->file.close();
  // The hook's error carries no code, so from_zip would report it as a broken archive. This flag
  // lets the cancel come out as Cancelled.
  bool cancelled = false;
  // Run at once as a lambda so that each early return reaches the one cleanup below. The writer is
  // local to it and is therefore destroyed before the temporary is removed or published.
  auto written = [&]() -> std::expected<void, BackupError> {
    auto zip = tervane_archive::zip::Writer::create(temporary, {.force_zip64 = true});
    if (!zip) return std::unexpected(from_zip(zip.error()));
    // A restore drops the Java path; one that is not UTF-8 must not fail the whole backup.
    BackupMeta manifest = meta;
    manifest.settings = with_text_paths(std::move(manifest.settings));
    auto text = tervane_json::write_pretty(manifest);
    if (!text) return std::unexpected(BackupError::archive(text.error().message()));
    if (auto added = zip->add_bytes(manifest_name, std::move(*text)); !added)
      return std::unexpected(from_zip(added.error()));
    if (auto added = zip->add_folder("game/"); !added) return std::unexpected(from_zip(added.error()));

    // A folder that cannot be looked at must not turn into a backup without the game in it.
    std::error_code ec;
    // Links are followed here, unlike inside the folder: a game folder that is itself a link is
    // still backed up.
    const fs::file_status status = fs::status(game, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(io_at(game, ec));
    if (fs::exists(status) && !fs::is_directory(status)) {
      return std::unexpected(BackupError::io(fmt::format("{} is not a folder", display(game))));
    }
    if (fs::is_directory(status)) {
      if (auto added = add(*zip, game, "game/", true, token); !added) return added;
    }
    // Files are read while the archive is written: a cancel between them still counts.
    zip->before_each([&]() -> std::optional<tervane_archive::zip::ZipError> {
      if (!token.is_cancelled()) return std::nullopt;
      cancelled = true;
      return tervane_archive::zip::ZipError{"cancelled", {}};
    });
    if (auto finished = zip->finish(); !finished) {
      if (cancelled) return std::unexpected(BackupError::cancelled());
      return std::unexpected(from_zip(finished.error()));
    }
    return {};
  }();
  std::error_code ec;
  if (!written) {
    // The result of the removal is ignored, so the caller gets the error that stopped the backup.
    fs::remove(temporary, ec);
    return std::unexpected(written.error());
  }
  // Flushed before the rename: an older backup under the same name must not give way to one
  // whose bytes a power cut can still lose.
  if (auto published = tervane_io::publish(temporary, destination, tervane_io::durable); !published) {
    fs::remove(temporary, ec);
    return std::unexpected(BackupError::io(published.error().message(), published.error().code));
  }
  const std::uint64_t size = fs::file_size(destination, ec);
  if (ec) return std::unexpected(io_at(destination, ec));
  return size;
}

// Only a failure to open that carries a system code is reported as Io. A missing, unreadable or
// unacceptable manifest is NotABackup.
std::expected<BackupMeta, BackupError> read_meta(const fs::path& file) {
  auto zip = tervane_archive::zip::Reader::open(file);
  if (!zip) {
    if (zip.error().code) return std::unexpected(BackupError::io(zip.error().text, zip.error().code));
    return std::unexpected(BackupError::not_a_backup());
  }
  const auto index = zip->find(manifest_name);
  if (!index) return std::unexpected(BackupError::not_a_backup());
  auto text = zip->read_prefix(*index, manifest_limit);
  if (!text || !tervane_text::is_valid_utf8(*text)) return std::unexpected(BackupError::not_a_backup());
  auto meta = tervane_json::read<BackupMeta>(*text);
  if (!meta || meta->format != 1 || tervane_text::is_blank(meta->name)) {
    return std::unexpected(BackupError::not_a_backup());
  }
  return std::move(*meta);
}

// Two passes over the entries: the first checks them and adds up their sizes, the second extracts.
// A zip refused in the first leaves the destination untouched, not even created.
std::expected<std::uint64_t, BackupError> restore(const fs::path& file, const fs::path& destination,
                                                  const tervane_transfer::CancellationToken& token) {
  auto zip = tervane_archive::zip::Reader::open(file);
  if (!zip) {
    if (zip.error().code) return std::unexpected(BackupError::io(zip.error().text, zip.error().code));
    return std::unexpected(BackupError::not_a_backup());
  }
  std::uint64_t declared = 0;
  for (std::uint64_t i = 0; i < zip->count(); ++i) {
    auto entry = zip->entry(i);
    if (!entry) return std::unexpected(BackupError::archive(entry.error().text));
    if (auto opened = zip->check(i); !opened) return std::unexpected(BackupError::archive(opened.error().text));
    // The sum stops at the maximum instead of wrapping. With 5 declared so far, an entry of
    // UINT64_MAX - 2 would wrap to 2 and slip under the limit. Entries that the second pass skips
    // count as well.
    declared = entry->size > UINT64_MAX - declared ? UINT64_MAX : declared + entry->size;
  }
  // A total of exactly restore_limit is still accepted.
  if (declared > restore_limit) return std::unexpected(BackupError::too_large());

  std::error_code ec;
  fs::create_directories(destination, ec);
  if (ec) return std::unexpected(io_at(destination, ec));

  std::uint64_t files = 0;
  for (std::uint64_t i = 0; i < zip->count(); ++i) {
    if (token.is_cancelled()) return std::unexpected(BackupError::cancelled());
    auto entry = zip->entry(i);
    if (!entry) return std::unexpected(BackupError::archive(entry.error().text));
    auto path = tervane_archive::zip::enclosed_name(entry->name);
    if (!path || !tervane_text::is_valid_utf8(*path)) continue;
    // Drops the manifest and anything else outside the game folder, and also a bare "game/", which
    // has no path left after its 5 characters.
    if (!path->starts_with("game/") || path->size() <= 5) continue;
    // "game/mods/a.jar" becomes "mods/a.jar". The safety check comes after the cut because this
    // remainder is what gets joined to the destination.
    const std::string relative = path->substr(5);
    if (!modpack::is_safe_relative(relative)) continue;
    const fs::path target = destination / fs::path(relative);
    if (tervane_archive::zip::is_folder_name(entry->name)) {
      fs::create_directories(target, ec);
      if (ec) return std::unexpected(io_at(target, ec));
      continue;
    }
    // A zip may hold "game/mods/a.jar" without an entry for "game/mods/", so the parent cannot be
    // taken for granted.
    fs::create_directories(target.parent_path(), ec);
    if (ec) return std::unexpected(io_at(target.parent_path(), ec));
    if (auto copied = zip->extract(i, target); !copied) {
      // Extraction errors say themselves whether the archive is at fault, so from_zip and its test
      // of the code are not used here.
      if (copied.error().archive) return std::unexpected(BackupError::archive(copied.error().text));
      return std::unexpected(BackupError::io(copied.error().text, copied.error().code));
    }
    // Counts file entries extracted, not folders. Two entries that clean to the same path count
    // twice.
    ++files;
  }
  return files;
}

ImportedSettings imported_settings(const InstanceSettings& settings) {
  ImportedSettings out;
  out.settings = settings;
  InstanceSettings& kept = out.settings;
  settings::InstanceLaunch& launch = kept.launch;
  // Must be called before the matching reset, which erases the evidence that the setting was
  // there. With a Java path and a wrapper set, the list is "java_path", "wrapper".
  const auto drop = [&](bool was_set, std::string_view name) {
    if (was_set) out.dropped.emplace_back(name);
  };
  drop(kept.java_path.has_value(), "java_path");
  kept.java_path.reset();
  drop(!kept.jvm_arguments.empty(), "jvm_arguments");
  kept.jvm_arguments.clear();
  drop(launch.environment.has_value(), "environment");
  launch.environment.reset();
  drop(launch.pre_launch.has_value(), "pre_launch");
  launch.pre_launch.reset();
  drop(launch.wrapper.has_value(), "wrapper");
  launch.wrapper.reset();
  drop(launch.post_exit.has_value(), "post_exit");
  launch.post_exit.reset();
  return out;
}

namespace {

// Needs the store locked by the caller. With "Pack" and "Pack (2)" taken, "Pack" becomes "Pack
// (3)". Names are compared exactly, after the wanted one is trimmed.
std::string free_name(const InstanceStore& store, const std::string& wanted) {
  const std::string base(tervane_text::trim(wanted));
  const auto taken = [&](const std::string& name) {
    return std::any_of(store.instances().begin(), store.instances().end(),
                       [&](const InstanceRecord& record) { return record.name == name; });
  };
  std::string name = base;
  for (std::uint64_t n = 2; taken(name); ++n) name = fmt::format("{} ({})", base, n);
  return name;
}

BackupError from_store(const StoreError& error) { return BackupError::io(error.message()); }

}  // namespace

std::expected<RestoredGame, BackupError> restore_as_new_game(Instances& instances, const fs::path& file,
                                                             const tervane_transfer::CancellationToken& token,
                                                             std::uint64_t now) {
  auto meta = read_meta(file);
  if (!meta) return std::unexpected(meta.error());
  std::string name;
  // The name is chosen and the folder claimed under one lock. It ends with the lambda, so the long
  // restore below does not block other users of the store.
  auto staged = [&] {
    auto store = instances.lock();
    name = free_name(*store, meta->name);
    return Staged::claim(*store, "import", name);
  }();
  if (!staged) return std::unexpected(from_store(staged.error()));

  auto files = restore(file, staged->game_dir(), token);
  if (!files) {
    // Once the folder is claimed, each failing step has to discard it before returning.
    std::move(*staged).discard();
    return std::unexpected(files.error());
  }
  if (auto ready = staged->mark_ready(); !ready) {
    std::move(*staged).discard();
    return std::unexpected(BackupError::io(ready.error().message(), ready.error().code()));
  }
  ImportedSettings settings = imported_settings(meta->settings);
  const NewInstance request{name, meta->game_version, meta->loader_version, meta->loader};
  auto record = [&] {
    auto store = instances.lock();
    // The record takes the staged folder's id, which ties the two together and lets a failed
    // publish remove the right record.
    return store->create_as(staged->id(), request, settings.settings, false, now);
  }();
  if (!record) {
    std::move(*staged).discard();
    return std::unexpected(from_store(record.error()));
  }
  // The lambda returns the layout by value, so the copy stays usable after the lock is gone.
  const storage::Layout layout = [&] { return instances.lock()->layout(); }();
  if (auto published = staged->publish(layout); !published) {
    {
      // The record already exists at this point, so it is taken back first. The inner block
      // releases the lock before the folder is discarded.
      auto store = instances.lock();
      (void)store->remove(staged->id());
    }
    std::move(*staged).discard();
    return std::unexpected(BackupError::io(published.error().message(), published.error().code()));
  }
  return RestoredGame{std::move(*record), *files, std::move(settings.dropped)};
}

}  // namespace tervane_core::instances::backup
