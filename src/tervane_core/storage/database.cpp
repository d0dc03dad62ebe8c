#include "tervane_core/storage/database.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <span>
#include <utility>

#include <sys/stat.h>

#include "tervane_core/storage/persist.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/output_file.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_text/format.hpp"

namespace tervane_core::storage::database {
namespace {

constexpr std::string_view kTables = R"sql(
CREATE TABLE IF NOT EXISTS instances (
  position INTEGER NOT NULL,
  id TEXT PRIMARY KEY NOT NULL,
  name TEXT NOT NULL,
  game_version TEXT NOT NULL,
  loader TEXT NOT NULL,
  loader_version TEXT,
  favorite INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  last_played INTEGER,
  play_seconds INTEGER NOT NULL,
  installed INTEGER NOT NULL,
  java_path TEXT,
  max_memory_mb INTEGER,
  min_memory_mb INTEGER,
  jvm_arguments TEXT NOT NULL,
  tuning TEXT,
  source_project TEXT
);
CREATE TABLE IF NOT EXISTS game_settings_presets (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1,
  settings TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS game_settings_bindings (
  instance TEXT PRIMARY KEY NOT NULL,
  preset INTEGER NOT NULL,
  state TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS collections (
  position INTEGER NOT NULL,
  name TEXT PRIMARY KEY NOT NULL
);
CREATE TABLE IF NOT EXISTS collection_members (
  collection TEXT NOT NULL,
  position INTEGER NOT NULL,
  instance TEXT NOT NULL,
  PRIMARY KEY (collection, instance)
);
CREATE TABLE IF NOT EXISTS world_map_seeds (
  instance TEXT NOT NULL,
  seed INTEGER NOT NULL,
  version TEXT NOT NULL,
  PRIMARY KEY (instance, seed, version)
);
CREATE TABLE IF NOT EXISTS world_map_links (
  instance TEXT NOT NULL,
  folder TEXT NOT NULL,
  xaero_dir TEXT NOT NULL,
  PRIMARY KEY (instance, folder)
);
CREATE TABLE IF NOT EXISTS world_map_annotations (
  id INTEGER PRIMARY KEY,
  instance TEXT NOT NULL,
  world TEXT NOT NULL,
  dimension TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('marker', 'route')),
  name TEXT NOT NULL,
  color INTEGER NOT NULL,
  points TEXT NOT NULL,
  linked_source TEXT,
  linked_raw_id TEXT
);
)sql";

// The tables `kTables` makes.
constexpr std::string_view kTableNames[] = {"instances",          "game_settings_presets", "game_settings_bindings",
                                            "collections",        "collection_members",    "world_map_seeds",
                                            "world_map_links",    "world_map_annotations"};

SqlResult<bool> has_every_table(Database& db) {
  auto count = db.prepare(
      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  if (!count) return std::unexpected(count.error());
  int index = 0;
  for (std::string_view name : kTableNames) {
    if (auto bound = count->bind(++index, name); !bound) return std::unexpected(bound.error());
  }
  auto row = count->step();
  if (!row) return std::unexpected(row.error());
  return *row && count->column_int64(0) == static_cast<std::int64_t>(std::size(kTableNames));
}

// Version 5 stored a preset's settings as the bare values object; version 6 wraps it. Rows
// that are not JSON are set aside first: the rewrap would fail on them, and with it every start.
constexpr std::string_view kRewrapPresets =
    "UPDATE game_settings_presets "
    "SET settings = json_object('values', json(settings), 'excluded', json_array())";

constexpr std::string_view kUnreadablePreset = "(typeof(settings) <> 'text' OR NOT json_valid(settings))";

// Moves the preset rows that are not JSON into `broken_presets_table`, text unchanged, inside
// the caller's transaction; gives their names and ids.
std::expected<std::vector<SetAsidePreset>, SqliteError> set_aside_presets(Database& db) {
  std::vector<SetAsidePreset> found;
  auto rows =
      db.prepare(fmt::format("SELECT id, name FROM game_settings_presets WHERE {} ORDER BY id", kUnreadablePreset));
  if (!rows) return std::unexpected(rows.error());
  while (true) {
    auto step = rows->step();
    if (!step) return std::unexpected(step.error());
    if (!*step) break;
    found.push_back({rows->column_int64(0), rows->column_text(1)});
  }
  if (found.empty()) return found;
  const std::string moves = fmt::format(
      "CREATE TABLE IF NOT EXISTS {0} (id INTEGER NOT NULL, name TEXT, revision INTEGER, settings);"
      "INSERT INTO {0} (id, name, revision, settings) "
      "SELECT id, name, revision, settings FROM game_settings_presets WHERE {1};"
      "DELETE FROM game_settings_presets WHERE {1};",
      broken_presets_table, kUnreadablePreset);
  if (auto moved = db.execute(moves); !moved) return std::unexpected(moved.error());
  return found;
}

// Copies `from` to a new file at `to`. The name is fixed: a link left there is replaced, not
// written through, as copy_file would.
bool copy_whole(const std::filesystem::path& from, const std::filesystem::path& to) {
  auto in = tervane_io::Descriptor::open(from, O_RDONLY);
  if (!in) return false;
  // Made with the database's own permissions, as copy_file gave it.
  struct stat status {};
  if (::fstat(in->get(), &status) != 0) return false;
  auto made = tervane_io::Descriptor::replace(to, static_cast<int>(status.st_mode & 0777));
  if (!made) return false;
  tervane_io::OutputFile out(std::move(*made));
  std::array<std::uint8_t, 64 * 1024> buffer{};
  while (true) {
    const ssize_t got = ::read(in->get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    if (out.write_all(std::span(buffer.data(), static_cast<std::size_t>(got)))) return false;
  }
  return !out.close();
}

// The copy keeps the file as it was before the columns were added. Best effort. It is made
// beside the backup and renamed into place once whole: a backup that exists is complete, and
// a copy cut short by a kill is made again at the next start.
void back_up_once(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path backup = file;
  backup += suffix;
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(backup, ec))) return;
  std::filesystem::path partial = backup;
  partial += ".partial";
  if (!copy_whole(file, partial) || !tervane_io::publish(partial, backup, tervane_io::durable))
    std::filesystem::remove(partial, ec);
}

std::unexpected<DatabaseError> fail(const SqliteError& error) { return std::unexpected(DatabaseError::sqlite(error)); }

// Moves the rollback journal or write-ahead log beside a damaged file along with it, so the
// new database never replays pages of the old one.
void move_sidecars(const std::filesystem::path& file, const std::filesystem::path& moved_to) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    std::filesystem::path from = file;
    from += suffix;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) continue;
    std::filesystem::path to = moved_to;
    to += suffix;
    std::filesystem::rename(from, to, ec);
  }
}

}  // namespace

DatabaseError DatabaseError::set_aside(std::error_code error) { return DatabaseError(SetAsideFailure{error}); }

std::uint32_t DatabaseError::newer_version() const noexcept {
  const auto* version = std::get_if<std::uint32_t>(&payload_);
  return version != nullptr ? *version : 0;
}

std::string DatabaseError::message() const {
  switch (kind()) {
    case Kind::Sqlite: return std::get<SqliteError>(payload_).message();
    case Kind::Newer: return fmt::format("the database was written by a newer launcher (schema {})", newer_version());
    case Kind::SetAside:
      return fmt::format("the damaged database could not be moved aside: {}",
                         std::get<SetAsideFailure>(payload_).error.message());
  }
  return {};
}

std::expected<Database, DatabaseError> open(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout) {
  auto opened = open_migrated(file, busy_timeout);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return std::move(opened->database);
}

std::expected<Opened, DatabaseError> open_migrated(const std::filesystem::path& file,
                                                   std::chrono::milliseconds busy_timeout) {
  auto db = Database::open(file, {.busy_timeout = busy_timeout});
  if (!db) return fail(db.error());

  auto version = db->user_version();
  if (!version) return fail(version.error());
  if (*version > current_version) return std::unexpected(DatabaseError::newer(*version));

  // A new file gets every table in one transaction: one commit's flushes rather than one per
  // table. A file that has them all is not written to.
  auto complete = has_every_table(*db);
  if (!complete) return fail(complete.error());
  if (!*complete) {
    auto tx = db->begin();
    if (!tx) return fail(tx.error());
    if (auto created = db->execute(kTables); !created) return fail(created.error());
    if (auto committed = tx->commit(); !committed) return fail(committed.error());
  }

  auto has_tuning = db->has_column("instances", "tuning");
  if (!has_tuning) return fail(has_tuning.error());
  auto has_source = db->has_column("instances", "source_project");
  if (!has_source) return fail(has_source.error());

  const bool rewrap = *version == 5;
  const bool raise = *version != 0 && *version != current_version;
  if (!rewrap && !raise && *has_tuning && *has_source) return Opened{std::move(*db), std::nullopt, {}};

  // Backups first: they copy the file, which must not hold half a transaction.
  if (!*has_tuning && *version == 1) back_up_once(db->file(), ".v1");
  if (!*has_source && *version == 2) back_up_once(db->file(), ".v2");

  // One transaction for the rewrite and the version bump: a failure or a crash leaves the
  // old version in place with none of this done, so the rewrite can never run twice on the
  // same rows.
  auto tx = db->begin();
  if (!tx) return fail(tx.error());
  std::vector<SetAsidePreset> set_aside;
  if (rewrap) {
    auto moved = set_aside_presets(*db);
    if (!moved) return fail(moved.error());
    set_aside = std::move(*moved);
    if (auto done = db->execute(kRewrapPresets); !done) return fail(done.error());
  }
  if (!*has_tuning) {
    if (auto done = db->execute("ALTER TABLE instances ADD COLUMN tuning TEXT"); !done) {
      return fail(done.error());
    }
  }
  if (!*has_source) {
    if (auto done = db->execute("ALTER TABLE instances ADD COLUMN source_project TEXT"); !done) {
      return fail(done.error());
    }
  }
  if (*version != 0) {
    if (auto done = db->set_user_version(current_version); !done) return fail(done.error());
  }
  if (auto committed = tx->commit(); !committed) return fail(committed.error());
  return Opened{std::move(*db), std::nullopt, std::move(set_aside)};
}

std::expected<Opened, DatabaseError> open_or_replace(const std::filesystem::path& file,
                                                     std::chrono::milliseconds busy_timeout) {
  auto opened = open_migrated(file, busy_timeout);
  if (opened) return std::move(*opened);

  const SqliteError* failure = opened.error().sqlite_error();
  if (failure == nullptr || !failure->is_damaged()) return std::unexpected(opened.error());

  auto moved = persist::set_aside(file);
  if (!moved) return std::unexpected(DatabaseError::set_aside(moved.error()));
  move_sidecars(file, *moved);

  auto fresh = open(file, busy_timeout);
  if (!fresh) return std::unexpected(fresh.error());
  return Opened{std::move(*fresh), std::move(*moved), {}};
}

}  // namespace tervane_core::storage::database
