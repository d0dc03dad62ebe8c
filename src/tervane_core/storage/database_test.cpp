/*
 * Exercises opening, migrating and replacing the launcher database on real SQLite files, each test
 * in a temporary directory of its own. A test first shapes a file through plain `Database::open`,
 * which leaves schema and version as they are, then runs `database::open`, `open_migrated` or
 * `open_or_replace` on it and inspects the rows, the schema version or the neighbouring files.
 * Setup connections mostly sit in an inner block so that they are closed before the migration
 * opens the same file. Failure cases check both the returned error and that the file kept its
 * earlier state.
 */
#include "tervane_core/storage/database.hpp"

#include <gtest/gtest.h>

#include "tervane_io/flush_log.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::storage {
namespace {

using tervane_testkit::file_contents;

// Runs a query that yields one text.
std::string query_text(Database& db, std::string_view sql) {
  // Failures come back as values that match no expected text: a statement that can't be prepared
  // gives an empty string after a recorded failure, a missing row or failed step gives "<no row>",
  // and SQL NULL gives "<null>". Callers can therefore compare the result directly.
  auto statement = db.prepare(sql);
  EXPECT_TRUE(statement) << (statement ? "" : statement.error().message());
  if (!statement) return {};
  auto row = statement->step();
  if (!row || !*row) return "<no row>";
  return statement->column_is_null(0) ? "<null>" : statement->column_text(0);
}

// Reads the version over a plain connection, since `database::open` would raise it first. 999
// stands for any failure and is no version these tests use, so a failed read can't pass for a
// match.
std::uint32_t version_of(const std::filesystem::path& file) {
  auto db = Database::open(file);
  return db ? db->user_version().value_or(999) : 999;
}

// A database as the first launcher release wrote it: games and collections, no launch
// overrides and no source project.
void write_version_1(const std::filesystem::path& file) {
  // A failed ASSERT here returns from this helper only; the calling test carries on and fails at
  // its own checks.
  auto db = Database::open(file);
  ASSERT_TRUE(db);
  // Only two of the eight expected tables exist, so the open also runs `kTables`. Its IF NOT
  // EXISTS leaves these two alone, which is why `tuning` and `source_project` have to come from
  // ALTER TABLE.
  ASSERT_TRUE(db->execute(R"sql(
    CREATE TABLE instances (
      position INTEGER NOT NULL, id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL,
      game_version TEXT NOT NULL, loader TEXT NOT NULL, loader_version TEXT,
      favorite INTEGER NOT NULL, created_at INTEGER NOT NULL, last_played INTEGER,
      play_seconds INTEGER NOT NULL, installed INTEGER NOT NULL, java_path TEXT,
      max_memory_mb INTEGER, min_memory_mb INTEGER, jvm_arguments TEXT NOT NULL);
    CREATE TABLE collections (position INTEGER NOT NULL, name TEXT PRIMARY KEY NOT NULL);
    INSERT INTO instances VALUES (0, 'survival', 'Survival', '1.20.1', 'fabric', '0.15.0',
                                  1, 1700000000, NULL, 3600, 1, NULL, 4096, NULL, '[]');
    INSERT INTO collections VALUES (0, 'Favourites');
    PRAGMA user_version = 1;
  )sql"));
}

TEST(Database, NewFileGetsEveryTableAndStaysAtVersionZero) {
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "launcher.db";
  auto db = database::open(file);
  ASSERT_TRUE(db) << db.error().message();
  // Ordering by rowid lists the tables in the order they were created. The filter drops
  // `sqlite_sequence`, which SQLite adds by itself for the AUTOINCREMENT column.
  EXPECT_EQ(query_text(*db,
                       "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                       "WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid)"),
            "instances,game_settings_presets,game_settings_bindings,collections,"
            "collection_members,world_map_seeds,world_map_links,world_map_annotations");
  // Version 0 does not count as one to raise, and a new file already has both late columns, so the
  // open returns before the migration transaction.
  EXPECT_EQ(db->user_version(), 0u);
  EXPECT_EQ(db->has_column("instances", "source_project"), true);
}

TEST(Database, VersionOneMigratesWithItsDataIntact) {
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "launcher.db";
  write_version_1(file);
  auto db = database::open(file);
  ASSERT_TRUE(db) << db.error().message();
  EXPECT_EQ(db->user_version(), 6u);
  // In SQL, joining with NULL gives NULL, so one lost column would turn the whole result into
  // "<null>".
  EXPECT_EQ(query_text(*db,
                       "SELECT id || '|' || name || '|' || loader_version || '|' || "
                       "play_seconds || '|' || max_memory_mb FROM instances"),
            "survival|Survival|0.15.0|3600|4096");
  EXPECT_EQ(query_text(*db, "SELECT tuning FROM instances"), "<null>");
  EXPECT_EQ(query_text(*db, "SELECT source_project FROM instances"), "<null>");
  EXPECT_EQ(query_text(*db, "SELECT name FROM collections"), "Favourites");
  EXPECT_EQ(query_text(*db, "SELECT count(*) FROM game_settings_presets"), "0");

  // The backup holds the file as it was before the columns were added.
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "launcher.db.v1"));
  // `source_project` was missing too, but the ".v2" copy is made only for a file at version 2, so
  // one migration from version 1 leaves one backup.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "launcher.db.v2"));
  // Opened plainly, because `database::open` would migrate the backup itself and the two checks
  // below would then see the new column and version.
  auto backup = Database::open(dir.path() / "launcher.db.v1");
  ASSERT_TRUE(backup);
  EXPECT_EQ(backup->has_column("instances", "tuning"), false);
  EXPECT_EQ(backup->user_version(), 1u);
}

// A copy cut short by a kill must not pass for the backup: the copy is published by a rename
// once whole, and a leftover partial copy is simply made again.
TEST(Database, MigrationBackupIsPublishedWholeByARename) {
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "launcher.db";
  write_version_1(file);
  dir.write("launcher.db.v1.partial", "cut short");
  // Started after the setup writes and before the open, so the steps read below belong to the
  // migration.
  tervane_io::FlushLog log;
  ASSERT_TRUE(database::open(file));
  ASSERT_GE(log.steps().size(), 2u);
  // The order is the point: the data is flushed under the partial name, then renamed. The other
  // way round, a crash could leave the final name on a file whose bytes never reached the disk.
  EXPECT_EQ(log.steps()[0],
            (tervane_io::FlushStep{tervane_io::FlushStep::Data, dir.path() / "launcher.db.v1.partial"}));
  EXPECT_EQ(log.steps()[1], (tervane_io::FlushStep{tervane_io::FlushStep::Rename, dir.path() / "launcher.db.v1"}));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "launcher.db.v1.partial"));
  auto backup = Database::open(dir.path() / "launcher.db.v1");
  ASSERT_TRUE(backup);
  EXPECT_EQ(backup->user_version(), 1u);
  EXPECT_EQ(query_text(*backup, "SELECT name FROM instances"), "Survival");
}

// The partial copy's name is fixed: a link left there, of either kind, is replaced and the
// file it leads to keeps its bytes; the backup is a file of its own.
TEST(Database, ALinkLeftAtThePartialBackupNameIsReplacedNotWrittenThrough) {
  for (const bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    tervane_testkit::TempDir dir;
    const auto file = dir.path() / "launcher.db";
    write_version_1(file);
    const auto outside = dir.write("outside.txt", "keep");
    const auto partial = dir.path() / "launcher.db.v1.partial";
    if (symbolic) {
      std::filesystem::create_symlink(outside, partial);
    } else {
      std::filesystem::create_hard_link(outside, partial);
    }
    ASSERT_TRUE(database::open(file));
    EXPECT_TRUE(file_contents(outside) == "keep") << "the file the link leads to was written";
    const auto backup_file = dir.path() / "launcher.db.v1";
    // `symlink_status` does not follow links, so a symbolic link renamed into place would show up
    // as a link here instead of passing as the file it leads to.
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(backup_file)));
    // Had the hard link been written through, the backup and outside.txt would be one file with a
    // count of 2.
    EXPECT_EQ(std::filesystem::hard_link_count(backup_file), 1u);
    auto backup = Database::open(backup_file);
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->user_version(), 1u);
    EXPECT_EQ(query_text(*backup, "SELECT name FROM instances"), "Survival");
  }
}

// Every way of opening the database waits for another connection's lock instead of failing
// at once.
// The tables of a new file are made in one transaction: a failure on the last leaves none of
// the others behind.
TEST(Database, NewTablesAreMadeTogetherOrNotAtAll) {
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "launcher.db";
  {
    auto db = Database::open(file);
    ASSERT_TRUE(db);
    // An index under the last table's name: its CREATE fails, IF NOT EXISTS or not.
    ASSERT_TRUE(db->execute("CREATE TABLE other (a); CREATE INDEX world_map_annotations ON other (a);"));
  }
  ASSERT_FALSE(database::open(file));
  auto db = Database::open(file);
  ASSERT_TRUE(db);
  // There is no `sqlite_` filter here on purpose: `sqlite_sequence`, created along with the
  // presets table, has to be rolled back with the seven tables that preceded the failing one.
  EXPECT_EQ(query_text(*db, "SELECT group_concat(name, ',') FROM sqlite_master WHERE type = 'table'"), "other");
}

TEST(Database, EveryConnectionWaitsForLocks) {
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "launcher.db";
  auto plain = Database::open(file);
  ASSERT_TRUE(plain);
  // The timeout belongs to a connection, not to the file. The default and three different values
  // show that each way of opening passes its own setting on.
  EXPECT_EQ(query_text(*plain, "PRAGMA busy_timeout"), "5000");
  auto chosen = Database::open(file, {.busy_timeout = std::chrono::milliseconds(250)});
  EXPECT_EQ(query_text(*chosen, "PRAGMA busy_timeout"), "250");
  auto migrated = database::open(file, std::chrono::milliseconds(300));
  ASSERT_TRUE(migrated);
  EXPECT_EQ(query_text(*migrated, "PRAGMA busy_timeout"), "300");
  auto replaced = database::open_or_replace(file, std::chrono::milliseconds(400));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(query_text(replaced->database, "PRAGMA busy_timeout"), "400");
}

// A step of the migration that fails after an earlier one succeeded takes the earlier one back:
// presets rewrapped without the version raised would be wrapped twice at the next start.
TEST(Database, MigrationStepsCommitTogetherOrNotAtAll) {
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "launcher.db";
  {
    auto db = Database::open(file);
    ASSERT_TRUE(db);
    // `instances` as a view: the columns cannot be added to it, after the rewrap succeeded.
    ASSERT_TRUE(db->execute(R"sql(
      CREATE TABLE game_settings_presets (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,
                                          revision INTEGER NOT NULL DEFAULT 1, settings TEXT NOT NULL);
      INSERT INTO game_settings_presets (name, settings) VALUES ('PvP', '{"fov":"90"}');
      CREATE VIEW instances AS SELECT 1 AS id;
      PRAGMA user_version = 5;
    )sql"));
  }
  // The view satisfies CREATE TABLE IF NOT EXISTS, so the table step passes and commits. At
  // version 5 the rewrap runs next, and then adding `tuning` to the view fails, which undoes the
  // rewrap but not the earlier table creation.
  auto failed = database::open(file);
  ASSERT_FALSE(failed);
  EXPECT_EQ(version_of(file), 5u);
  auto db = Database::open(file);
  EXPECT_EQ(query_text(*db, "SELECT settings FROM game_settings_presets"), R"({"fov":"90"})");
}

TEST(Database, VersionFivePresetsAreRewrappedOnce) {
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "launcher.db";
  ASSERT_TRUE(database::open(file));
  {
    auto db = Database::open(file);
    ASSERT_TRUE(db->run("INSERT INTO game_settings_presets (name, settings) VALUES (?1, ?2)", "PvP",
                        R"({"fov":"90","gamma":0.5})"));
    // The first open left the version at 0, which would skip the rewrap; 5 is the one version that
    // triggers it.
    ASSERT_TRUE(db->set_user_version(5));
  }
  const std::string wrapped = R"({"values":{"fov":"90","gamma":0.5},"excluded":[]})";
  // The first pass rewraps and raises the version to 6; the second finds 6 and returns early. A
  // second rewrap would nest the object as {"values":{"values":...}}.
  for (int opening = 0; opening < 2; ++opening) {
    auto db = database::open(file);
    ASSERT_TRUE(db) << db.error().message();
    EXPECT_EQ(db->user_version(), 6u);
    EXPECT_EQ(query_text(*db, "SELECT settings FROM game_settings_presets"), wrapped);
  }
}

TEST(Database, MalformedPresetIsSetAsideAndTheMigrationFinishes) {
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "launcher.db";
  ASSERT_TRUE(database::open(file));
  {
    auto db = Database::open(file);
    ASSERT_TRUE(db->run("INSERT INTO game_settings_presets (name, settings) VALUES ('a', '{}')"));
    ASSERT_TRUE(db->run("INSERT INTO game_settings_presets (name, revision, settings) VALUES ('b', 3, 'oops')"));
    // A blob is refused by the `typeof` test whatever its bytes hold, so this row is set aside
    // along with the one that is not JSON.
    ASSERT_TRUE(db->run("INSERT INTO game_settings_presets (name, settings) VALUES ('c', x'7b7d')"));
    ASSERT_TRUE(db->set_user_version(5));
  }
  auto opened = database::open_or_replace(file);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_FALSE(opened->set_aside);
  // Ids follow insertion order from 1, so the good row is 1 and the two set aside are 2 and 3,
  // listed by id.
  const std::vector<database::SetAsidePreset> expected{{2, "b"}, {3, "c"}};
  EXPECT_EQ(opened->presets_set_aside, expected);
  EXPECT_EQ(version_of(file), database::current_version);

  // The good row is rewrapped; the others keep their text beside the table, not in it.
  auto& db = opened->database;
  EXPECT_EQ(query_text(db, "SELECT settings FROM game_settings_presets"), R"({"values":{},"excluded":[]})");
  EXPECT_EQ(query_text(db, "SELECT count(*) FROM game_settings_presets"), "1");
  EXPECT_EQ(query_text(db,
                       "SELECT name || ':' || revision || ':' || settings FROM game_settings_presets_broken "
                       "WHERE id = 2"),
            "b:3:oops");
  EXPECT_EQ(query_text(db, "SELECT count(*) FROM game_settings_presets_broken"), "2");

  // Version 6 now: nothing more to set aside.
  auto again = database::open_migrated(file);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->presets_set_aside.empty());
}

TEST(Database, NewerVersionIsRefusedUntouched) {
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "launcher.db";
  {
    auto db = Database::open(file);
    ASSERT_TRUE(db->set_user_version(7));
  }
  const std::string before = file_contents(file);
  // `open_or_replace` must hand this error back as it is: a `Newer` error carries no
  // `SqliteError`, so the file is not treated as damaged and is not moved.
  for (auto result : {database::open(file).error(), database::open_or_replace(file).error()}) {
    EXPECT_EQ(result.kind(), database::DatabaseError::Kind::Newer);
    EXPECT_EQ(result.newer_version(), 7u);
  }
  EXPECT_EQ(file_contents(file), before);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "launcher.db.broken"));
}

TEST(Database, CurrentVersionOpensWithoutAChange) {
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "launcher.db";
  {
    auto db = database::open(file);
    // A new file stays at 0, so the version is raised by hand, as the instance store's first save
    // would do.
    ASSERT_TRUE(db->set_user_version(6));
  }
  const std::string before = file_contents(file);
  ASSERT_TRUE(database::open(file));
  ASSERT_TRUE(database::open(file));
  EXPECT_EQ(file_contents(file), before);
}

TEST(Database, AnnotationKindIsChecked) {
  tervane_testkit::TempDir dir;
  auto db = database::open(dir.path() / "launcher.db");
  ASSERT_TRUE(db);
  constexpr std::string_view insert =
      "INSERT INTO world_map_annotations (instance, world, dimension, kind, name, color, points) "
      "VALUES ('g', 'w', 'overworld', ?1, 'n', 0, '[]')";
  // The insert names no id, since SQLite assigns an INTEGER PRIMARY KEY itself, and the linked
  // columns may be null. The kind is thus the only thing that differs between the three runs.
  EXPECT_TRUE(db->run(insert, "marker"));
  EXPECT_TRUE(db->run(insert, "route"));
  auto refused = db->run(insert, "circle");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is_constraint());
}

TEST(Database, OnlyADamagedFileIsSetAside) {
  tervane_testkit::TempDir dir;
  // 4096 bytes without SQLite's file header make SQLite report that this is not a database, one of
  // the failures that lead to replacement.
  const auto file = dir.write("launcher.db", std::string(4096, 'x'));
  auto opened = database::open_or_replace(file);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(opened->set_aside, dir.path() / "launcher.db.broken");
  EXPECT_EQ(file_contents(dir.path() / "launcher.db.broken"), std::string(4096, 'x'));
  EXPECT_EQ(opened->database.has_column("instances", "tuning"), true);

  // A database locked by another connection is busy, not damaged: it stays where it is.
  auto holder = Database::open(file);
  // The transaction is left open, so `holder` keeps the exclusive lock for the rest of the test.
  ASSERT_TRUE(holder->execute("BEGIN EXCLUSIVE; INSERT INTO collections VALUES (0, 'x');"));
  // The short timeout keeps the test from waiting the default five seconds for a lock that is
  // never released.
  auto busy = database::open_or_replace(file, std::chrono::milliseconds(20));
  ASSERT_FALSE(busy);
  ASSERT_NE(busy.error().sqlite_error(), nullptr);
  EXPECT_TRUE(busy.error().sqlite_error()->is_busy());
  // ".broken" is already taken by the first half of the test, so a wrongly moved file would have
  // landed under this next name.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "launcher.db.broken.1"));
}

}  // namespace
}  // namespace tervane_core::storage
