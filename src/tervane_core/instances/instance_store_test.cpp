/*
 * Runs the library store against real database files in a temporary folder. Many tests change the
 * library through one store and then open a second on the same folder, or read the tables over a
 * direct connection, so a change that reached memory alone would be noticed. Tests of old, damaged
 * or odd data plant a document or rows first and then open the store. Error texts are often
 * compared word for word, so rewording a message means changing the expectations here too.
 */
#include "tervane_core/instances/instance_store.hpp"

#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "tervane_core/storage/database.hpp"
#include "tervane_core/storage/sqlite.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances {
namespace {

namespace fs = std::filesystem;
using storage::Database;

// Reads the version over a connection of its own, so it shows what is in the file and not what a
// store believes.
std::uint32_t user_version(const fs::path& db_file) {
  auto db = Database::open(db_file);
  return *db->user_version();
}

// Copies the ids in library order, so comparisons with the result check the order as well.
std::vector<std::string> ids_of(const InstanceStore& store) {
  std::vector<std::string> ids;
  for (const auto& record : store.instances()) ids.push_back(record.id);
  return ids;
}

// The test framework builds a new fixture for each test, so every test has its own folder. Within
// a test, repeated calls of `open` reach the same data, which is how a restart is played through.
class StoreTest : public ::testing::Test {
 protected:
  // For tests that expect success; those that expect a refusal call `InstanceStore::open`
  // themselves and look at the error. The store is moved out because it cannot be copied.
  InstanceStore open() {
    auto store = InstanceStore::open(root());
    EXPECT_TRUE(store) << store.error().message();
    return std::move(*store);
  }
  // The same folder that tests fill through `dir_.write("data/...")`.
  fs::path root() const { return dir_.path() / "data"; }
  fs::path db_file() const { return root() / "launcher.db"; }

  tervane_testkit::TempDir dir_;
};

TEST_F(StoreTest, NewDataFolderSavesAnEmptyLibraryOnce) {
  {
    InstanceStore store = open();
    EXPECT_TRUE(store.instances().empty());
    EXPECT_FALSE(store.preserved());
  }
  // The version is set although the library is empty. That marks the database as written, so a
  // later open does not look for a document to import.
  EXPECT_EQ(user_version(db_file()), 6u);
  int announced = 0;
  InstanceStore again = open();
  // The listener is attached after the open, so the count shows that attaching it and reading the
  // library announce nothing.
  again.publish_to([&] { ++announced; });
  EXPECT_TRUE(again.instances().empty());
  EXPECT_EQ(announced, 0);
}

TEST_F(StoreTest, ImportsAnOlderLibraryDocumentOnce) {
  // The document lists "b" before "a", so an import that sorted the games would fail the order
  // checks. Fields that a record leaves out, such as the loader of "a", take their defaults.
  dir_.write("data/library.json", R"({
    "schema": 1,
    "instances": [
      {"id": "b", "name": "Second", "game_version": "1.20.1", "loader": {"fabric": null},
       "loader_version": "0.15.0", "favorite": true, "created_at": 7, "play_seconds": 30},
      {"id": "a", "name": "First", "game_version": "1.12.2", "settings": {"max_memory_mb": 2048}}
    ],
    "collections": [{"name": "Favs", "members": ["a", "b"]}, {"name": "Empty", "members": []}]
  })");
  {
    // The scope closes the store before the files and the tables are inspected.
    InstanceStore store = open();
    EXPECT_EQ(ids_of(store), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(store.instances()[0].loader, Loader::Fabric);
    EXPECT_EQ(store.instances()[1].settings.max_memory_mb, 2048u);
    ASSERT_EQ(store.collections().size(), 2u);
    EXPECT_EQ(store.collections()[0].members, (std::vector<std::string>{"a", "b"}));
    // The number comes from the document here; the reopened store below reports 0 because it read
    // the database.
    EXPECT_EQ(store.schema(), 1u);
  }
  EXPECT_FALSE(fs::exists(root() / "library.json"));
  EXPECT_TRUE(fs::exists(root() / "library.json.imported"));
  auto db = Database::open(db_file());
  auto rows = db->prepare("SELECT position, id FROM instances ORDER BY position");
  // The position column carries the order, starting at 0 for the game that the document listed
  // first.
  ASSERT_TRUE(rows->step().value());
  EXPECT_EQ(rows->column_int64(0), 0);
  EXPECT_EQ(rows->column_text(1), "b");

  // A second document appearing later is never read again.
  dir_.write("data/library.json", R"({"instances":[{"id":"z","name":"Z","game_version":"1"}]})");
  // The database has been written by now, so it wins, and the planted game "z" does not appear.
  InstanceStore again = open();
  EXPECT_EQ(ids_of(again), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(again.schema(), 0u);
  EXPECT_EQ(again.collections().size(), 2u);
}

// A document with a newer schema is not treated as damage: the open fails, the document keeps its
// name and the database stays at version 0, so the next open finds the same situation and tries
// again.
TEST_F(StoreTest, NewerLibraryDocumentIsRefusedAndRetried) {
  dir_.write("data/library.json", R"({"schema":2})");
  auto store = InstanceStore::open(root());
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().kind(), StoreError::Kind::NewerSchema);
  EXPECT_EQ(store.error().message(), "library was written by a newer launcher (schema 2)");
  EXPECT_EQ(user_version(db_file()), 0u);
  EXPECT_TRUE(fs::exists(root() / "library.json"));
}

TEST_F(StoreTest, JunkDatabaseIsSetAsideAndLibraryImportedInPlace) {
  // 4096 equal bytes are no SQLite header, so the file cannot be opened as a database.
  dir_.write("data/launcher.db", std::string(4096, 'j'));
  // The first choice of name for the set-aside file is occupied, so the junk goes to
  // "launcher.db.broken.1" and the earlier file is not overwritten.
  dir_.write("data/launcher.db.broken", "an earlier one");
  dir_.write("data/library.json", R"({"instances":[{"id":"a","name":"A","game_version":"1"}]})");
  InstanceStore store = open();
  EXPECT_EQ(store.preserved(), root() / "launcher.db.broken.1");
  EXPECT_TRUE(store.rebuilt());
  EXPECT_EQ(ids_of(store), std::vector<std::string>{"a"});
  // Imported, but left under its name: the set-aside database may hold the newer truth.
  EXPECT_TRUE(fs::exists(root() / "library.json"));
  // The new database is marked as written, so the document left in place is not imported a second
  // time.
  EXPECT_EQ(user_version(db_file()), 6u);
}

// Unlike a document with a newer schema, one that cannot be parsed does not stop the start: it is
// moved to "library.json.broken" and the library begins empty.
TEST_F(StoreTest, UnreadableLibraryDocumentIsSetAside) {
  dir_.write("data/library.json", "{not json");
  InstanceStore store = open();
  EXPECT_EQ(store.preserved(), root() / "library.json.broken");
  EXPECT_TRUE(store.instances().empty());
  EXPECT_EQ(user_version(db_file()), 6u);
}

// The first open leaves a regular database of version 6, which is then raised to 7. A newer
// version is refused without being taken for damage, so nothing is set aside, and size and version
// stay as they were.
TEST_F(StoreTest, NewerDatabaseIsRefusedUntouched) {
  { open(); }
  { Database::open(db_file())->set_user_version(7).value(); }
  const auto before = fs::file_size(db_file());
  auto store = InstanceStore::open(root());
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().kind(), StoreError::Kind::NewerSchema);
  EXPECT_EQ(store.error().schema(), 7u);
  EXPECT_EQ(fs::file_size(db_file()), before);
  EXPECT_FALSE(fs::exists(root() / "launcher.db.broken"));
  EXPECT_EQ(user_version(db_file()), 7u);
}

// A row with nonsense in it still yields a game, with defaults in place of what cannot be used, so
// one odd row does not cost the user the library.
TEST_F(StoreTest, ReadsOddRowsLeniently) {
  { open(); }
  {
    auto db = Database::open(db_file());
    db->execute(
          "INSERT INTO instances VALUES (0,'odd','Odd','1','Fabric',NULL,0,-5,-1,-9,0,NULL,NULL,NULL,"
          "'not json','{bad',NULL)")
        .value();
  }
  InstanceStore store = open();
  ASSERT_EQ(store.instances().size(), 1u);
  const InstanceRecord& odd = store.instances()[0];
  // Stored loader words are lower case, as "fabric" is in other rows here, so "Fabric" is not
  // recognised and reads as Vanilla.
  EXPECT_EQ(odd.loader, Loader::Vanilla);
  // The stored times and play time are negative while the fields are unsigned; they read as 0
  // instead of wrapping to huge values.
  EXPECT_EQ(odd.created_at, 0u);
  EXPECT_EQ(odd.last_played, 0u);
  EXPECT_EQ(odd.play_seconds, 0u);
  // The two texts that are not JSON read as no arguments and default launch settings.
  EXPECT_TRUE(odd.settings.jvm_arguments.empty());
  EXPECT_EQ(odd.settings.launch, settings::InstanceLaunch{});
}

// The counterpart to the lenient reading above: 4294967296 is 2^32, one more than an unsigned
// 32-bit field can hold, and here the open fails instead of falling back to a default.
TEST_F(StoreTest, StoredValueThatDoesNotFitFailsTheOpen) {
  { open(); }
  {
    auto db = Database::open(db_file());
    db->execute(
          "INSERT INTO instances VALUES (0,'a','A','1','vanilla',NULL,0,0,NULL,0,0,NULL,4294967296,"
          "NULL,'[]',NULL,NULL)")
        .value();
  }
  auto store = InstanceStore::open(root());
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().kind(), StoreError::Kind::Database);
}

// Rows whose texts would name folders outside their place never reach the library, where a
// path would be built from them; they stay in the database for the user to repair.
TEST_F(StoreTest, RowsThatCannotNameFoldersAreHeldBackAndKept) {
  { open(); }
  {
    auto db = Database::open(db_file());
    // Row 0 is the usable one. The others each break one rule: an id that climbs out of its
    // folder, a game version that does, a loader version with a separator in it, and an empty game
    // version. The seed row of "b" shows later whether data tied to a held-back game survives a
    // save.
    db->execute(
          "INSERT INTO instances VALUES (0,'a','A','1.21','vanilla',NULL,0,0,NULL,0,0,NULL,NULL,NULL,'[]',NULL,NULL);"
          "INSERT INTO instances VALUES "
          "(1,'../escape','E','1.21','vanilla',NULL,0,0,NULL,0,0,NULL,NULL,NULL,'[]',NULL,NULL);"
          "INSERT INTO instances VALUES "
          "(2,'b','B','../../x','vanilla',NULL,0,0,NULL,0,0,NULL,NULL,NULL,'[]',NULL,NULL);"
          "INSERT INTO instances VALUES "
          "(3,'c','C','1.21','fabric','0.1/..',0,0,NULL,0,0,NULL,NULL,NULL,'[]',NULL,NULL);"
          "INSERT INTO instances VALUES (4,'d','D','','vanilla',NULL,0,0,NULL,0,0,NULL,NULL,NULL,'[]',NULL,NULL);"
          "INSERT INTO world_map_seeds VALUES ('b', 1, 'v');")
        .value();
  }
  InstanceStore store = open();
  EXPECT_EQ(ids_of(store), std::vector<std::string>{"a"});
  // The path is built from the plain version text, which is why such texts must be single folder
  // names.
  EXPECT_EQ(store.directories(store.instances()[0]).natives, root() / "meta/natives/1.21");
  std::vector<std::string> reasons;
  for (const HeldBackRecord& held : store.held_back()) reasons.push_back(held.reason);
  // The reasons come in stored order, one for each held row, and name the first text that failed.
  EXPECT_EQ(reasons, (std::vector<std::string>{
                         "instance id \"../escape\" cannot be used as a folder name",
                         "game version \"../../x\" cannot be used as a folder name",
                         "loader version \"0.1/..\" cannot be used as a folder name",
                         "game version \"\" cannot be used as a folder name",
                     }));

  // Held ids are not handed out again, and a save writes the held rows back.
  EXPECT_EQ(store.suggest_id("B").value(), "b-2");
  // "c" was held back for its loader version alone; its id is in use all the same.
  EXPECT_EQ(store.create_as("c", {.name = "C", .game_version = "1"}, {}, false, 1).error().kind(),
            StoreError::Kind::IdInUse);
  ASSERT_TRUE(store.create({.name = "New", .game_version = "1.21"}, 1));
  {
    auto db = Database::open(db_file());
    // The inner query sorts by position, so the joined text shows the row order: the new game
    // follows "a", and the held rows come after both.
    auto rows = db->prepare("SELECT group_concat(id, ' ') FROM (SELECT id FROM instances ORDER BY position)");
    ASSERT_TRUE(rows->step().value());
    EXPECT_EQ(rows->column_text(0), "a new ../escape b c d");
    // A save removes rows of games that are gone from other tables. A held-back game does not
    // count as gone, so its seed remains.
    auto seeds = db->prepare("SELECT count(*) FROM world_map_seeds WHERE instance = 'b'");
    ASSERT_TRUE(seeds->step().value());
    EXPECT_EQ(seeds->column_int64(0), 1);
  }
  // The rows written back are judged again on the next open, with the same outcome.
  InstanceStore again = open();
  EXPECT_EQ(ids_of(again), (std::vector<std::string>{"a", "new"}));
  EXPECT_EQ(again.held_back().size(), 4u);
}

// Records are held back during an import too, and they are written to the database with the rest.
// The second open proves that: the document has been renamed by then, so "../../outside" can come
// from the table alone.
TEST_F(StoreTest, ImportHoldsBackRecordsThatCannotNameFolders) {
  dir_.write("data/library.json", R"({"instances":[
    {"id": "../../outside", "name": "Evil", "game_version": "1.21"},
    {"id": "fine", "name": "Fine", "game_version": "1.21"}]})");
  InstanceStore store = open();
  EXPECT_EQ(ids_of(store), std::vector<std::string>{"fine"});
  ASSERT_EQ(store.held_back().size(), 1u);
  EXPECT_EQ(store.held_back()[0].record.name, "Evil");
  EXPECT_TRUE(fs::exists(root() / "library.json.imported"));
  InstanceStore again = open();
  EXPECT_EQ(ids_of(again), std::vector<std::string>{"fine"});
  ASSERT_EQ(again.held_back().size(), 1u);
  EXPECT_EQ(again.held_back()[0].record.id, "../../outside");
}

TEST_F(StoreTest, ImportKeepsTheFirstRecordOfAnIdListedTwice) {
  dir_.write("data/library.json", R"({"instances":[
    {"id": "pack", "name": "First", "game_version": "1.21"},
    {"id": "other", "name": "Other", "game_version": "1.21"},
    {"id": "pack", "name": "Second", "game_version": "1.20"},
    {"id": "pack", "name": "Third", "game_version": "1.19"}]})");
  InstanceStore store = open();
  // The kept record stays at its first position, ahead of "other".
  EXPECT_EQ(ids_of(store), (std::vector<std::string>{"pack", "other"}));
  EXPECT_EQ(store.get("pack")->name, "First");
  // "pack" occurs three times in the document but is reported once, since the list holds ids and
  // not dropped records.
  EXPECT_EQ(std::vector<std::string>(store.duplicate_ids().begin(), store.duplicate_ids().end()),
            std::vector<std::string>{"pack"});
  // Dropped duplicates do not make the import a failure: the document is renamed and the database
  // marked as written.
  EXPECT_TRUE(fs::exists(root() / "library.json.imported"));
  EXPECT_EQ(user_version(db_file()), 6u);

  // Reported by the open that imported, not by later ones.
  InstanceStore again = open();
  EXPECT_EQ(ids_of(again), (std::vector<std::string>{"pack", "other"}));
  EXPECT_TRUE(again.duplicate_ids().empty());
}

TEST_F(StoreTest, ImportKeepsTheFirstCollectionOfANameAndTheFirstListingOfAGame) {
  dir_.write("data/library.json", R"({"instances":[
    {"id": "a", "name": "A", "game_version": "1.21"},
    {"id": "b", "name": "B", "game_version": "1.21"}],
    "collections": [
      {"name": "Set", "members": ["a", "b", "a"]},
      {"name": "Other", "members": []},
      {"name": "Set", "members": ["b"]}]})");
  InstanceStore store = open();
  // The repeated member "a" and the second "Set" are gone, and "Set" keeps its place before
  // "Other".
  const std::vector<Collection> expected{{"Set", {"a", "b"}}, {"Other", {}}};
  // The span is copied into a vector because spans have no equality operator.
  EXPECT_EQ(std::vector<Collection>(store.collections().begin(), store.collections().end()), expected);
  EXPECT_EQ(ids_of(store), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(fs::exists(root() / "library.json.imported"));
  InstanceStore again = open();
  EXPECT_EQ(std::vector<Collection>(again.collections().begin(), again.collections().end()), expected);
}

// The keys tell a blob from text of the same bytes; the library does not, so a save would write
// the same key twice.
TEST_F(StoreTest, StoredCollectionsOfOneNameReadAsOne) {
  { open(); }
  {
    auto db = Database::open(db_file());
    // X'536574' holds the same bytes as 'Set', and X'61' those of 'a'. SQLite never treats a blob
    // as equal to a text, so the table keys accept both rows, while the store reads both as the
    // same string.
    db->execute(
          "INSERT INTO instances VALUES (0,'a','A','1.21','vanilla',NULL,0,0,NULL,0,0,NULL,NULL,NULL,'[]',NULL,NULL);"
          "INSERT INTO collections VALUES (0, 'Set'), (1, X'536574');"
          "INSERT INTO collection_members VALUES ('Set', 0, 'a'), ('Set', 1, X'61'), (X'536574', 0, 'a');")
        .value();
  }
  InstanceStore store = open();
  const std::vector<Collection> expected{{"Set", {"a"}}};
  EXPECT_EQ(std::vector<Collection>(store.collections().begin(), store.collections().end()), expected);
  // Any change would do here, because each one writes the whole library, collections included.
  auto saved = store.set_favorite("a", true);
  ASSERT_TRUE(saved) << saved.error().message();
  InstanceStore again = open();
  EXPECT_EQ(std::vector<Collection>(again.collections().begin(), again.collections().end()), expected);
}

// Duplicate ids are also dropped and reported when they come from the database, not only on an
// import. "A" has the lower position and stays.
TEST_F(StoreTest, AStoredIdRepeatedAsABlobReadsOnceAndTheLibrarySavesAgain) {
  { open(); }
  {
    auto db = Database::open(db_file());
    db->execute(
          "INSERT INTO instances VALUES (0,'a','A','1.21','vanilla',NULL,0,0,NULL,0,0,NULL,NULL,NULL,'[]',NULL,NULL);"
          "INSERT INTO instances VALUES "
          "(1,X'61','B','1.20','vanilla',NULL,0,0,NULL,0,0,NULL,NULL,NULL,'[]',NULL,NULL);")
        .value();
  }
  InstanceStore store = open();
  ASSERT_EQ(store.instances().size(), 1u);
  EXPECT_EQ(store.instances()[0].name, "A");
  EXPECT_EQ(std::vector<std::string>(store.duplicate_ids().begin(), store.duplicate_ids().end()),
            std::vector<std::string>{"a"});
  // This save would write the id "a" twice, and fail on the key, had the second row been kept in
  // memory.
  auto saved = store.set_favorite("a", true);
  ASSERT_TRUE(saved) << saved.error().message();
  InstanceStore again = open();
  ASSERT_EQ(again.instances().size(), 1u);
  EXPECT_TRUE(again.instances()[0].favorite);
}

// File names are bytes: a Java under a folder whose name is not UTF-8 is still that Java.
TEST_F(StoreTest, JavaPathReadsBackByteForByte) {
  // The bytes C0 and F5 occur nowhere in valid UTF-8, and E9 followed by "r" is an unfinished
  // sequence, so a path stored by way of checked or repaired text would come back different.
  const fs::path java = "/opt/j\xe9r\xf4me/jdk-\xc0\xf5/bin/java";
  {
    InstanceStore store = open();
    ASSERT_TRUE(store.create_as("a", {.name = "A", .game_version = "1.21"}, {.java_path = java}, false, 1));
  }
  InstanceStore again = open();
  ASSERT_EQ(again.instances().size(), 1u);
  EXPECT_EQ(again.instances()[0].settings.java_path, java);
}

TEST_F(StoreTest, WritesRowsAsTheTablesSay) {
  InstanceStore store = open();
  // The largest unsigned time does not fit SQLite's signed 64-bit integers.
  auto created = store.create({.name = "A", .game_version = "1.21.1"}, std::numeric_limits<std::uint64_t>::max());
  ASSERT_TRUE(created) << created.error().message();
  // The value is limited before it reaches memory, so the returned record, the library and the
  // table agree without a reopen.
  EXPECT_EQ(created->created_at, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(store.get(created->id)->created_at, created->created_at);
  {
    // The scope ends this connection and its statement before the store writes again below.
    auto db = Database::open(db_file());
    auto row = db->prepare("SELECT tuning, created_at, jvm_arguments, loader FROM instances");
    ASSERT_TRUE(row->step().value());
    EXPECT_TRUE(row->column_is_null(0));
    EXPECT_EQ(row->column_int64(1), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(row->column_text(2), "[]");
    EXPECT_EQ(row->column_text(3), "vanilla");
  }
  InstanceSettings settings;
  settings.launch.fullscreen = true;
  settings.jvm_arguments = {"-Xss2m", "-Dx=y"};
  ASSERT_TRUE(store.update_settings("a", settings));
  InstanceStore again = open();
  EXPECT_EQ(again.instances()[0].created_at, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  // Equality here also means that normalising left these launch settings as they were given.
  EXPECT_EQ(again.instances()[0].settings, settings);
}

TEST_F(StoreTest, FailedSaveLeavesMemoryDiskAndCounterUnchanged) {
  InstanceStore store = open();
  int announced = 0;
  store.publish_to([&] { ++announced; });
  ASSERT_TRUE(store.create({.name = "Keep", .game_version = "1"}, 1));
  ASSERT_TRUE(store.create_collection("Favs"));
  // One announcement for each committed change: the game and the collection.
  EXPECT_EQ(announced, 2);
  {
    auto db = Database::open(db_file());
    // The trigger refuses the id "boom", which `suggest_id` makes from "Boom". All checks before
    // the save pass, so the failure comes from the database itself.
    db->execute(
          "CREATE TRIGGER refuse BEFORE INSERT ON instances WHEN NEW.id = 'boom' "
          "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;")
        .value();
  }
  auto failed = store.create({.name = "Boom", .game_version = "1"}, 2);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), StoreError::Kind::Database);
  EXPECT_EQ(failed.error().message(), "library database failed: refused by test");
  // The new game was put into the copy of the index alone, and the failed save dropped that copy
  // without calling the listener.
  EXPECT_EQ(ids_of(store), std::vector<std::string>{"keep"});
  EXPECT_EQ(announced, 2);

  // A second store reads the file afresh and finds the earlier game and collection, so the failed
  // transaction left no partial state.
  InstanceStore again = open();
  EXPECT_EQ(ids_of(again), std::vector<std::string>{"keep"});
  EXPECT_EQ(again.collections().size(), 1u);
}

TEST_F(StoreTest, SaveDropsRowsOfRemovedGamesInOtherTables) {
  InstanceStore store = open();
  ASSERT_TRUE(store.create({.name = "a", .game_version = "1"}, 1));
  ASSERT_TRUE(store.create({.name = "b", .game_version = "1"}, 1));
  {
    auto db = Database::open(db_file());
    // Both games get a row in each of four tables, written directly because the store has no
    // methods for them. The rows of "b" guard against a save that clears too much.
    for (const char* id : {"a", "b"}) {
      db->run("INSERT INTO world_map_seeds VALUES (?1, 1, 'v')", id).value();
      db->run("INSERT INTO world_map_links VALUES (?1, 'f', 'x')", id).value();
      db->run(
            "INSERT INTO world_map_annotations (instance, world, dimension, kind, name, color, points) "
            "VALUES (?1, 'w', 'd', 'marker', 'n', 0, '[]')",
            id)
          .value();
      db->run("INSERT INTO game_settings_bindings VALUES (?1, 1, 's')", id).value();
    }
  }
  // The removal goes through an ordinary save, which clears the rows of "a" in these tables.
  ASSERT_TRUE(store.remove("a"));
  auto db = Database::open(db_file());
  for (const char* table : {"world_map_seeds", "world_map_links", "world_map_annotations", "game_settings_bindings"}) {
    // A table name cannot be bound as a parameter, so it is joined into the text from the fixed
    // list above. A result of exactly "b" says that the row of "a" is gone and that of "b"
    // remains.
    auto rows = db->prepare(std::string("SELECT group_concat(instance) FROM ") + table);
    ASSERT_TRUE(rows->step().value());
    EXPECT_EQ(rows->column_text(0), "b") << table;
  }
}

TEST_F(StoreTest, SuggestId) {
  InstanceStore store = open();
  struct Case {
    const char* name;
    const char* id;
  };
  // "Ü" is outside ASCII and becomes a separator, which is then dropped at the front, so "Über"
  // leaves "ber". Two ideographs or three hyphens leave no word, hence the fallback.
  for (const Case& c : {Case{"  My Pack 1.20!  ", "my-pack-1-20"}, Case{"Über Mods", "ber-mods"},
                        Case{"漢字", "instance"}, Case{"---", "instance"}}) {
    EXPECT_EQ(store.suggest_id(c.name).value(), c.id) << c.name;
  }
  EXPECT_EQ(store.suggest_id(" \t ").error().message(), "name is empty");

  ASSERT_TRUE(store.create_as("instance", {.name = "x", .game_version = "1"}, {}, false, 1));
  // A bare folder with no record behind it takes the number 2 just as well, so the next free id is
  // number 3.
  fs::create_directories(root() / "profiles" / "instance-2");
  EXPECT_EQ(store.suggest_id("中文").value(), "instance-3");
}

TEST_F(StoreTest, SuggestIdCapsTheBaseBeforeTheSuffix) {
  InstanceStore store = open();
  const std::string long_name(120, 'a');
  // The mapped name is 122 bytes long, 120 letters, a hyphen and "b"; the cut at 64 loses the last
  // word completely.
  auto id = store.suggest_id(long_name + " b");
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, std::string(64, 'a'));
  // A cut that ends on a separator does not leave a trailing hyphen.
  EXPECT_EQ(store.suggest_id(std::string(63, 'c') + " dd").value(), std::string(63, 'c'));
  fs::create_directories(root() / "profiles" / std::string(64, 'a'));
  // The cap applies to the base, so the finished id is longer than it: 64 + 2 = 66 bytes.
  EXPECT_EQ(store.suggest_id(long_name).value(), std::string(64, 'a') + "-2");
}

TEST_F(StoreTest, StagingAndDeletionFoldersHoldTheirIds) {
  InstanceStore store = open();
  fs::create_directories(root() / "state/operations/import-pack");
  fs::create_directories(root() / "state/operations/delete-gone-1700000000");
  // The id in this folder name contains a hyphen, which tests that the time is split off at the
  // last hyphen and not at the first.
  fs::create_directories(root() / "state/operations/delete-gone-extra-1700000000");
  EXPECT_EQ(store.suggest_id("Pack").value(), "pack-2");
  EXPECT_EQ(store.suggest_id("Gone").value(), "gone-2");
  EXPECT_EQ(store.suggest_id("Gone extra").value(), "gone-extra-2");
  // "gone-e" is the beginning of "gone-extra" but not the same id, so it is free.
  EXPECT_EQ(store.suggest_id("Gone e").value(), "gone-e");
  // A staging claim alone does not refuse an explicit id; a deletion in progress does.
  EXPECT_TRUE(store.create_as("pack", {.name = "P", .game_version = "1"}, {}, false, 1));
  // No record and no profile folder has this id, so the refusal comes from the deletion folder
  // alone.
  auto gone = store.create_as("gone", {.name = "G", .game_version = "1"}, {}, false, 1);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message(), "instance id \"gone\" is already in use");
}

TEST_F(StoreTest, CreateAsChecks) {
  InstanceStore store = open();
  fs::create_directories(root() / "profiles" / "taken");
  const NewInstance plain{.name = "N", .game_version = "1.21"};
  // Sets the memory pair and leaves the rest at defaults; an empty argument means that bound is
  // not set.
  auto with_memory = [](std::optional<std::uint32_t> min, std::optional<std::uint32_t> max) {
    InstanceSettings s;
    s.min_memory_mb = min;
    s.max_memory_mb = max;
    return s;
  };
  struct Case {
    std::string id;
    NewInstance request;
    InstanceSettings settings;
    std::string message;
  };
  // The second case has a bad memory value and an occupied id and expects the memory message,
  // which fixes the order of those two checks. 1'048'577 is one above the largest accepted value,
  // which the successful call below uses.
  const std::vector<Case> cases = {
      {"x", {.name = "  ", .game_version = "1"}, {}, "name is empty"},
      {"taken", plain, with_memory({}, 0), "instance memory values are out of range"},
      {"x", plain, with_memory({}, 1'048'577), "instance memory values are out of range"},
      {"x", plain, with_memory(4096, 2048), "instance memory values are out of range"},
      {"taken", plain, {}, "instance id \"taken\" is already in use"},
      {"../up", plain, {}, "instance id \"../up\" cannot be used as a folder name"},
      {"x", {.name = "N", .game_version = "../../x"}, {}, "game version \"../../x\" cannot be used as a folder name"},
      {"x",
       {.name = "N", .game_version = "1", .loader_version = "a/b", .loader = Loader::Forge},
       {},
       "loader version \"a/b\" cannot be used as a folder name"},
  };
  for (const Case& c : cases) {
    auto created = store.create_as(c.id, c.request, c.settings, false, 1);
    ASSERT_FALSE(created) << c.message;
    EXPECT_EQ(created.error().message(), c.message);
  }
  // No refused request left a record behind, so "x" is still free for the next call.
  EXPECT_TRUE(store.instances().empty());
  auto ok = store.create_as("x", {.name = " N ", .game_version = "1"}, with_memory({}, 1'048'576), true, 5);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->name, "N");
  EXPECT_TRUE(ok->installed);
  EXPECT_EQ(ok->created_at, 5u);
  EXPECT_EQ(store.create_as("x", plain, {}, false, 1).error().kind(), StoreError::Kind::IdInUse);
}

TEST_F(StoreTest, NamesMustBePrintableUtf8OfBoundedLength) {
  InstanceStore store = open();
  ASSERT_TRUE(store.create({.name = "Kept", .game_version = "1"}, 1));
  std::string wide;
  // Each round adds one character of three bytes. The result is exactly 128 characters long but
  // 384 bytes, which a limit counted in bytes would refuse.
  for (std::size_t i = 0; i < max_name_characters; ++i) wide += "\xE4\xB8\xAD";
  struct Case {
    std::string name;
    std::string message;
  };
  // "half" ends after two bytes of a three-byte character. The explicit length 8 keeps the zero
  // byte inside the string, where a plain literal would end at it. C2 9B encodes U+009B, a control
  // character above the ASCII range. The last case has 129 characters, one too many.
  const std::vector<Case> cases = {
      {"bad\xFFname", "name is not valid UTF-8"},
      {"half \xE4\xB8", "name is not valid UTF-8"},
      {std::string("nul\0byte", 8), "name contains a control character"},
      {"two\nlines", "name contains a control character"},
      {"tab\there", "name contains a control character"},
      {"del\x7F", "name contains a control character"},
      {"c1 \xC2\x9B x", "name contains a control character"},
      {std::string(10'000, 'x'), "name is longer than 128 characters"},
      {wide + "\xE4\xB8\xAD", "name is longer than 128 characters"},
  };
  // Takes results of different value types. Asking a successful result for its error is undefined,
  // so success is turned into a word that matches no expected message.
  auto refusal = [](const auto& result) { return result ? std::string("accepted") : result.error().message(); };
  // Each bad name goes through all four ways in, so one that bypassed the shared name check would
  // show up here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(refusal(store.suggest_id(c.name)), c.message);
    EXPECT_EQ(refusal(store.create({.name = c.name, .game_version = "1"}, 2)), c.message);
    EXPECT_EQ(refusal(store.create_as("x", {.name = c.name, .game_version = "1"}, {}, false, 2)), c.message);
    auto renamed = store.rename("kept", c.name);
    EXPECT_EQ(refusal(renamed), c.message);
    if (!renamed) {
      EXPECT_EQ(renamed.error().kind(), StoreError::Kind::InvalidName);
    }
  }
  ASSERT_EQ(store.instances().size(), 1u);
  EXPECT_EQ(store.get("kept")->name, "Kept");
  // The pointer leads into a temporary store, which lives until the end of this statement and no
  // longer.
  EXPECT_EQ(open().get("kept")->name, "Kept");

  // The surrounding blanks do not count towards the limit, because trimming happens before the
  // characters are counted.
  ASSERT_TRUE(store.rename("kept", "  " + wide + "\t"));
  EXPECT_EQ(store.get("kept")->name, wide);
  ASSERT_TRUE(store.create({.name = "Ünïcode \xF0\x9F\x8E\xAE", .game_version = "1"}, 3));
}

TEST_F(StoreTest, RecordOperations) {
  InstanceStore store = open();
  ASSERT_TRUE(store.create({.name = "A", .game_version = "1"}, 1));
  ASSERT_TRUE(store.create({.name = "B", .game_version = "1"}, 1));
  ASSERT_TRUE(store.create({.name = "C", .game_version = "1"}, 1));

  ASSERT_TRUE(store.rename("a", "  New  "));
  // Names need not be unique; "a" and "b" are now both called "New".
  ASSERT_TRUE(store.rename("b", "New"));
  EXPECT_EQ(store.get("a")->name, "New");
  EXPECT_EQ(store.rename("zz", "x").error().message(), "no instance \"zz\"");

  // An empty game version is reported with the message for an empty name, and the stored version
  // stays as it was.
  EXPECT_EQ(store.set_runtime("a", "   ", Loader::Fabric, "1").error().message(), "name is empty");
  EXPECT_EQ(store.get("a")->game_version, "1");
  ASSERT_TRUE(store.set_runtime("a", " 1.21 ", Loader::Fabric, " 0.16 "));
  EXPECT_EQ(store.get("a")->game_version, "1.21");
  // The loader version keeps its blanks, while the game version lost them.
  EXPECT_EQ(store.get("a")->loader_version, " 0.16 ");
  EXPECT_TRUE(store.get("a")->installed);

  // The first session fills the counter up to 5 below its top. The next 10 seconds would pass the
  // top by 5, so the total stops there, while the time last played still moves on.
  ASSERT_TRUE(store.record_session("a", 100, std::numeric_limits<std::uint64_t>::max() - 5));
  ASSERT_TRUE(store.record_session("a", 200, 10));
  EXPECT_EQ(store.get("a")->play_seconds, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(store.get("a")->last_played, 200u);

  InstanceSettings bad;
  bad.launch.window_width = 0;
  // The id does not exist either, but the launch settings are checked first and decide the error.
  auto refused = store.update_settings("nobody", bad);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), StoreError::Kind::InvalidLaunch);
  EXPECT_TRUE(refused.error().message().starts_with("instance launch settings are not valid: "));

  ASSERT_TRUE(store.create_collection("X"));
  ASSERT_TRUE(store.create_collection("Y"));
  ASSERT_TRUE(store.set_collections_of("b", {"X", "Y"}));
  auto removed = store.remove("b");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->id, "b");
  EXPECT_EQ(ids_of(store), (std::vector<std::string>{"a", "c"}));
  // The removed game has left both collections, while the collections themselves stay.
  EXPECT_TRUE(store.collections()[0].members.empty());
  EXPECT_TRUE(store.collections()[1].members.empty());
  InstanceStore again = open();
  EXPECT_EQ(ids_of(again), (std::vector<std::string>{"a", "c"}));
}

TEST_F(StoreTest, CollectionOperations) {
  InstanceStore store = open();
  int announced = 0;
  store.publish_to([&] { ++announced; });
  ASSERT_TRUE(store.create({.name = "g", .game_version = "1"}, 1));
  ASSERT_TRUE(store.create_collection("favs"));
  ASSERT_TRUE(store.create_collection("Favs"));
  // Trimmed on creation, so the blanks do not make it a new name; the message shows the trimmed
  // form.
  EXPECT_EQ(store.create_collection(" Favs ").error().message(), "collection \"Favs\" already exists");
  // Deletion matches the text exactly, so the blanks make it an unknown name, and the message
  // repeats them.
  EXPECT_EQ(store.delete_collection(" Favs ").error().message(), "no collection \" Favs \"");

  ASSERT_TRUE(store.create_collection("A"));
  ASSERT_TRUE(store.create_collection("B"));
  ASSERT_TRUE(store.rename_collection("A", "A"));
  EXPECT_EQ(store.rename_collection("A", "B").error().kind(), StoreError::Kind::CollectionExists);
  // Neither condition holds for this request: "C" does not exist and "B" is in use. The collision
  // is reported because it is tested first.
  EXPECT_EQ(store.rename_collection("C", "B").error().kind(), StoreError::Kind::CollectionExists);
  EXPECT_EQ(store.rename_collection("C", "D").error().kind(), StoreError::Kind::NoCollection);

  // "A" exists, yet the unknown second name refuses the request as a whole.
  EXPECT_EQ(store.set_collections_of("g", {"A", "nope"}).error().message(), "no collection \"nope\"");
  EXPECT_EQ(store.set_collections_of("x", {}).error().kind(), StoreError::Kind::NoInstance);
  ASSERT_TRUE(store.set_collections_of("g", {"B", "A"}));
  // Collections keep the order of their creation, "favs", "Favs", "A", "B", so position 2 is "A",
  // whatever order the request names them in.
  EXPECT_EQ(store.collections()[2].members, std::vector<std::string>{"g"});
  ASSERT_TRUE(store.set_collections_of("g", {}));
  for (const auto& collection : store.collections()) EXPECT_TRUE(collection.members.empty());

  const int before = announced;
  // The game is not a favourite to begin with, so neither call changes a value, but both save and
  // both are announced.
  ASSERT_TRUE(store.set_favorite("g", false));
  ASSERT_TRUE(store.set_favorite("g", false));
  EXPECT_EQ(announced, before + 2);
}

}  // namespace
}  // namespace tervane_core::instances
