/*
 * Runs deletions against a real store and real files in a temporary directory. The fixture opens
 * an empty store and has helpers that create records, write files and lay out leftover deletion
 * folders; the standalone tests open their own stores, most of them on a prepared `library.json`.
 * Some tests follow the normal order of begin, quarantine, remove and finish. Others imitate a
 * stopped program by abandoning a `Deletion` midway, which works because its destructor touches no
 * files, and then check what `recover` reports and leaves on disk.
 */
#include "tervane_core/instances/deletion.hpp"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "tervane_core/instances/instance_store.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances {
namespace {

namespace fs = std::filesystem;
using Kind = RecoveryNote::Kind;

// Everything lives under "data" in the temporary directory; `root` is the store's root and `ops`
// the directory where deletion folders are made.
class DeletionTest : public ::testing::Test {
 protected:
  DeletionTest() : store_(std::move(*InstanceStore::open(dir_.path() / "data"))) {}
  fs::path root() const { return dir_.path() / "data"; }
  fs::path ops() const { return root() / "state/operations"; }
  // The default creation time of 10 is what recovery compares with the journal, so a hand-made
  // record must use the same number to count as the same game. Tests copy the returned record,
  // since each save replaces the store's index.
  const InstanceRecord& make_record(const std::string& id, std::uint64_t created = 10) {
    auto made = store_.create_as(id, {.name = id, .game_version = "1"}, {}, false, created);
    EXPECT_TRUE(made);
    return *store_.get(id);
  }
  // Paths are given from the store's root, but `dir_` wants them from the temporary directory:
  // "profiles/g/x" becomes "data/profiles/g/x".
  void write(const fs::path& relative, std::string_view text) {
    dir_.write(fs::relative(root() / relative, dir_.path()), text);
  }
  // A deletion folder as a stopped program leaves it.
  fs::path leftover(const std::string& name, std::optional<std::string> journal, bool quarantined) {
    const fs::path folder = ops() / name;
    fs::create_directories(folder);
    if (journal) write(fs::relative(folder / "delete.json", root()), *journal);
    // The file holds the folder's name, so its content tells which leftover it came from.
    if (quarantined) write(fs::relative(folder / "profile/game/world.dat", root()), name);
    return folder;
  }
  // The start time is 20 to agree with the "-20" at the end of the folder names. A higher `schema`
  // gives a journal from a later format.
  static std::string journal_of(const InstanceRecord& record, std::uint32_t schema = 1) {
    return *tervane_json::write_pretty(DeletionJournal{schema, record, 20});
  }

  // `dir_` must be declared before `store_`: members are built in this order, and the store opens
  // inside the directory. They are destroyed in reverse, so the store goes before its directory.
  tervane_testkit::TempDir dir_;
  InstanceStore store_;
};

// The start time 77 shows up both in the folder name and under `created`. The temporary file must
// be gone, since the write ends in a rename. The second `begin` has the same id and time, so it
// meets the first one's folder and is refused.
TEST_F(DeletionTest, JournalIsPrettyWithKeysInOrder) {
  const InstanceRecord record = make_record("g");
  auto deletion = Deletion::begin(store_.layout(), record, 77);
  ASSERT_TRUE(deletion);
  EXPECT_EQ(deletion->folder(), ops() / "delete-g-77");
  const std::string text = tervane_testkit::file_contents(deletion->folder() / "delete.json");
  EXPECT_TRUE(text.starts_with("{\n  \"schema\": 1,\n  \"record\": {\n    \"id\": \"g\",")) << text;
  EXPECT_NE(text.find("\n  },\n  \"created\": 77\n}"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(deletion->folder() / "delete.json.tmp"));
  EXPECT_FALSE(Deletion::begin(store_.layout(), record, 77)) << "the folder exists";
}

// Walks through the normal order of calls. After `quarantine` the profile has left its place while
// the record still exists, and `finish` comes only once the record is removed. An empty operations
// directory shows that the journal and folder went too.
TEST_F(DeletionTest, WholeDeletion) {
  const InstanceRecord record = make_record("g");
  write("profiles/g/game/options.txt", "x");
  auto deletion = Deletion::begin(store_.layout(), record, 1);
  ASSERT_TRUE(deletion->quarantine());
  EXPECT_TRUE(deletion->moved());
  EXPECT_FALSE(fs::exists(root() / "profiles/g"));
  ASSERT_TRUE(store_.remove("g"));
  ASSERT_TRUE(std::move(*deletion).finish());
  EXPECT_TRUE(fs::is_empty(ops()));
}

// No profile is written here, so the rename in `quarantine` finds nothing and counts as success
// with `moved` false. `finish` must then cope with a `profile` folder that does not exist.
TEST_F(DeletionTest, GameWithoutProfileFolder) {
  const InstanceRecord record = make_record("g");
  auto deletion = Deletion::begin(store_.layout(), record, 1);
  ASSERT_TRUE(deletion->quarantine());
  EXPECT_FALSE(deletion->moved());
  ASSERT_TRUE(store_.remove("g"));
  ASSERT_TRUE(std::move(*deletion).finish());
  EXPECT_TRUE(fs::is_empty(ops()));
}

// The record is never removed, as when the store refuses the removal. The file must be back in its
// place and the journal gone, or the next start would try to settle this deletion again.
TEST_F(DeletionTest, RollbackPutsTheProfileBack) {
  const InstanceRecord record = make_record("g");
  write("profiles/g/history.jsonl", "{}\n");
  auto deletion = Deletion::begin(store_.layout(), record, 1);
  ASSERT_TRUE(deletion->quarantine());
  ASSERT_TRUE(std::move(*deletion).rollback());
  EXPECT_TRUE(fs::exists(root() / "profiles/g/history.jsonl"));
  EXPECT_TRUE(fs::is_empty(ops()));
}

TEST_F(DeletionTest, AnIdWithADeletionInProgressIsNotFree) {
  const InstanceRecord record = make_record("g");
  auto deletion = Deletion::begin(store_.layout(), record, 1);
  ASSERT_TRUE(deletion->quarantine());
  ASSERT_TRUE(store_.remove("g"));
  // The program stops here; until recovery runs the id stays taken.
  EXPECT_TRUE(deletion::pending(store_.layout(), "g"));
  // The record is already gone, so only the deletion folder keeps "g" taken. The suggestion moves
  // on to "g-2", and asking for "g" outright is refused.
  EXPECT_EQ(store_.suggest_id("G").value(), "g-2");
  EXPECT_EQ(store_.create_as("g", {.name = "G", .game_version = "1"}, {}, false, 2).error().kind(),
            StoreError::Kind::IdInUse);
}

// Older libraries could hold ids as long as a file name allows; "delete-<id>-<time>" is then
// longer than that, and such a game could never be deleted.
TEST(LongIdDeletion, AGameWithAVeryLongIdIsDeletedAndRecovered) {
  tervane_testkit::TempDir dir;
  // 250 characters fit a usual file name limit of 255 bytes, but "delete-" and "-1" add 9 and make
  // 259. The layout has to shorten the id in the folder name.
  const std::string id(250, 'a');
  // The game comes in through the import because `create_as` refuses ids above the cap, as a later
  // test shows.
  dir.write("data/library.json",
            R"({"schema": 1, "instances": [{"id": ")" + id + R"(", "name": "Long", "game_version": "1"}],
                "collections": []})");
  auto store = InstanceStore::open(dir.path() / "data");
  ASSERT_TRUE(store) << store.error().message();
  ASSERT_NE(store->get(id), nullptr);
  const storage::Layout& layout = store->layout();
  dir.write(fs::relative(layout.game(id) / "options.txt", dir.path()), "x");

  // Stopped after quarantine: the next start puts the files back.
  {
    // The object goes out of scope without `finish` or `rollback`, so the journal and quarantined
    // files stay behind. `pending` must find them under the shortened name.
    auto deletion = Deletion::begin(layout, *store->get(id), 1);
    ASSERT_TRUE(deletion) << deletion.error().message();
    ASSERT_TRUE(deletion->quarantine());
    EXPECT_TRUE(deletion::pending(layout, id));
  }
  auto notes = deletion::recover(*store);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, Kind::DeleteRolledBack);
  // The full id can be reported because it is read from the journal, not from the folder name.
  EXPECT_EQ(notes[0].instance_id, id);
  EXPECT_TRUE(fs::exists(layout.game(id) / "options.txt"));

  // A second deletion with a new start time runs to its end, which also shows that recovery left
  // nothing in the way.
  auto deletion = Deletion::begin(layout, *store->get(id), 2);
  ASSERT_TRUE(deletion) << deletion.error().message();
  ASSERT_TRUE(deletion->quarantine());
  ASSERT_TRUE(store->remove(id));
  ASSERT_TRUE(std::move(*deletion).finish());
  EXPECT_TRUE(fs::is_empty(layout.operations()));
  EXPECT_FALSE(fs::exists(layout.profile(id)));
}

// The version "../x" is no usable folder name, so the store holds this record back when it imports
// the library. The journal is written from that very record, so id and creation time 5 both match.
// Recovery must put the files back; taking the record for a missing one would erase them.
TEST(HeldBackDeletion, RecoveryKeepsTheFilesOfARecordTheStoreHoldsBack) {
  tervane_testkit::TempDir dir;
  dir.write("data/library.json", R"({"instances": [
    {"id": "held", "name": "Held", "game_version": "../x", "created_at": 5}]})");
  auto store = InstanceStore::open(dir.path() / "data");
  ASSERT_TRUE(store);
  ASSERT_EQ(store->held_back().size(), 1u);
  dir.write("data/state/operations/delete-held-9/delete.json",
            *tervane_json::write_pretty(DeletionJournal{1, store->held_back()[0].record, 9}));
  dir.write("data/state/operations/delete-held-9/profile/game/world.dat", "mine");
  const auto notes = deletion::recover(*store);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, Kind::DeleteRolledBack);
  EXPECT_TRUE(fs::exists(dir.path() / "data/profiles/held/game/world.dat"));
}

// The database keeps creation times as signed numbers; a journal written from the record in
// memory must still name the game that a restart reads back.
TEST(HugeCreationTime, ADeletionStoppedAfterQuarantineIsRolledBackAfterARestart) {
  tervane_testkit::TempDir dir;
  dir.write("data/library.json", R"({"instances": [
    {"id": "g", "name": "G", "game_version": "1", "created_at": 18446744073709551615}]})");
  dir.write("data/profiles/g/game/options.txt", "mine");
  {
    auto store = InstanceStore::open(dir.path() / "data");
    ASSERT_TRUE(store) << store.error().message();
    auto deletion = Deletion::begin(store->layout(), *store->get("g"), 1);
    ASSERT_TRUE(deletion) << deletion.error().message();
    ASSERT_TRUE(deletion->quarantine());
  }
  auto store = InstanceStore::open(dir.path() / "data");
  ASSERT_TRUE(store) << store.error().message();
  const auto notes = deletion::recover(*store);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, Kind::DeleteRolledBack);
  EXPECT_TRUE(fs::exists(dir.path() / "data/profiles/g/game/options.txt"));
}

// Checks both sides of the limit: 240 characters are too many, while an id of exactly
// `max_id_bytes` is accepted.
TEST(LongIdDeletion, NewGamesGetNoIdLongerThanTheCap) {
  tervane_testkit::TempDir dir;
  auto store = InstanceStore::open(dir.path() / "data");
  ASSERT_TRUE(store);
  auto refused = store->create_as(std::string(240, 'a'), {.name = "Long", .game_version = "1"}, {}, false, 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), StoreError::Kind::IdTooLong);
  EXPECT_TRUE(store->create_as(std::string(max_id_bytes, 'b'), {.name = "Cap", .game_version = "1"}, {}, false, 1));
}

// Lays out thirteen leftover folders, one for each case, and settles them in a single run, so that
// a folder that cannot be used is also shown not to stop the others.
TEST_F(DeletionTest, RecoverySettlesEachStateOnDisk) {
  // Record gone: the deletion is finished.
  const InstanceRecord gone{.id = "gone", .name = "Gone", .game_version = "1", .created_at = 10};
  leftover("delete-gone-20", journal_of(gone), true);
  // Record kept, profile only in quarantine: rolled back.
  const InstanceRecord back = make_record("back");
  leftover("delete-back-20", journal_of(back), true);
  // Record kept, both folders: conflict, untouched.
  const InstanceRecord both = make_record("both");
  write("profiles/both/game/options.txt", "live");
  const fs::path both_folder = leftover("delete-both-20", journal_of(both), true);
  // Stopped before quarantine: deletion folder removed, game kept.
  const InstanceRecord early = make_record("early");
  write("profiles/early/game/options.txt", "live");
  leftover("delete-early-20", journal_of(early), false);
  // Record kept, no folder anywhere.
  const InstanceRecord lost = make_record("lost");
  leftover("delete-lost-20", journal_of(lost), false);
  // A new game of the same id, made after the deletion began: the old files are not its own.
  const InstanceRecord old_reused{.id = "reused", .name = "Old", .game_version = "1", .created_at = 10};
  // The new game has creation time 50 and the journal says 10, so the equal id alone must not
  // count as a match.
  make_record("reused", 50);
  leftover("delete-reused-20", journal_of(old_reused), true);
  // Unusable journals are left for the user.
  const fs::path newer = leftover("delete-newer-20", journal_of(back, 2), true);
  // `record` is a string here, so reading the full journal would fail. The expected reason "schema
  // 3 is newer" proves that the schema is looked at first.
  const fs::path newer_shape =
      leftover("delete-shape-20", R"({"schema": 3, "record": "a later form", "created": 20})", true);
  const fs::path junk = leftover("delete-junk-20", "not json", true);
  const InstanceRecord climbing{.id = "../up", .name = "x", .game_version = "1"};
  const fs::path unsafe = leftover("delete-unsafe-20", journal_of(climbing), true);
  const fs::path no_journal = leftover("delete-nojournal-20", std::nullopt, true);
  leftover("delete-empty-20", std::nullopt, false);
  // A name that is not UTF-8 is read with replacement characters; the journal names the game.
  const InstanceRecord odd{.id = "odd", .name = "Odd", .game_version = "1", .created_at = 10};
  leftover("delete-\xff-20", journal_of(odd), true);

  const auto notes = deletion::recover(store_);

  std::map<std::string, RecoveryNote> by_folder_id;
  for (const RecoveryNote& note : notes) {
    // Notes on unusable journals carry no id, so they are filed under the folder's name instead.
    by_folder_id[note.instance_id.empty() ? note.path.filename().string() : note.instance_id] = note;
  }
  // Thirteen folders give eleven notes: "early" and "empty" are cleared without one, as no game
  // lost anything.
  EXPECT_EQ(notes.size(), 11u);
  EXPECT_EQ(by_folder_id["gone"].kind, Kind::DeleteCompleted);
  EXPECT_EQ(by_folder_id["back"].kind, Kind::DeleteRolledBack);
  EXPECT_EQ(by_folder_id["both"], (RecoveryNote{Kind::DeleteConflict, "both", both_folder / "profile", {}}));
  EXPECT_EQ(by_folder_id["lost"].kind, Kind::ProfileMissing);
  EXPECT_EQ(by_folder_id["reused"].kind, Kind::DeleteCompleted);
  EXPECT_EQ(by_folder_id["odd"].kind, Kind::DeleteCompleted);
  EXPECT_EQ(by_folder_id["delete-newer-20"], (RecoveryNote{Kind::JournalUnusable, {}, newer, "schema 2 is newer"}));
  EXPECT_EQ(by_folder_id["delete-shape-20"].reason, "schema 3 is newer");
  EXPECT_EQ(by_folder_id["delete-junk-20"].kind, Kind::JournalUnusable);
  EXPECT_FALSE(by_folder_id["delete-junk-20"].reason.empty());
  EXPECT_EQ(by_folder_id["delete-unsafe-20"].reason, "instance id is not a plain name");
  EXPECT_EQ(by_folder_id["delete-nojournal-20"].kind, Kind::JournalUnusable);
  EXPECT_FALSE(by_folder_id.contains("early"));

  EXPECT_TRUE(fs::exists(root() / "profiles/back/game/world.dat"));
  EXPECT_TRUE(fs::exists(root() / "profiles/early/game/options.txt"));
  EXPECT_FALSE(fs::exists(root() / "profiles/reused")) << "the new game must not get the old files";
  EXPECT_FALSE(fs::exists(root() / "profiles/up"));
  // In these six folders the quarantined file must still be there, because recovery either could
  // not tell what to do with it or found a live profile in its place.
  for (const fs::path& kept : {both_folder, newer, newer_shape, junk, unsafe, no_journal}) {
    EXPECT_TRUE(fs::exists(kept / "profile/game/world.dat")) << kept;
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(ops())) left.push_back(entry.path().filename().string());
  // A directory listing has no set order, so the names are sorted before they are compared. The
  // six that remain are the conflict and the five unusable journals; the other seven folders are
  // gone.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"delete-both-20", "delete-junk-20", "delete-newer-20",
                                            "delete-nojournal-20", "delete-shape-20", "delete-unsafe-20"}));
}

// A Java picked under a folder whose name is not UTF-8 is stored as its own bytes; the journal
// is JSON text, and such a game could never be deleted.
TEST_F(DeletionTest, AGameWhoseJavaPathIsNotUtf8IsDeletedAndRecovered) {
  InstanceSettings settings;
  // The byte 0xE9 followed by "v" is not valid UTF-8, so this path cannot go into JSON text as it
  // stands.
  settings.java_path = fs::path("/opt/j\xE9va/bin/java");
  ASSERT_TRUE(store_.create_as("g", {.name = "g", .game_version = "1"}, settings, false, 3));
  write("profiles/g/game/options.txt", "x");
  {
    auto stopped = Deletion::begin(store_.layout(), *store_.get("g"), 1);
    ASSERT_TRUE(stopped) << stopped.error().message();
    ASSERT_TRUE(stopped->quarantine());
  }
  // The journal holds a changed form of the path, which does no harm: recovery matches the id and
  // creation time, and the record in the store keeps its own bytes.
  const auto notes = deletion::recover(store_);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, Kind::DeleteRolledBack);
  EXPECT_TRUE(fs::exists(root() / "profiles/g/game/options.txt"));

  // The same game is then deleted to the end, with a new start time and the profile that recovery
  // put back.
  auto deletion = Deletion::begin(store_.layout(), *store_.get("g"), 2);
  ASSERT_TRUE(deletion) << deletion.error().message();
  ASSERT_TRUE(deletion->quarantine());
  ASSERT_TRUE(store_.remove("g"));
  ASSERT_TRUE(std::move(*deletion).finish());
  EXPECT_FALSE(fs::exists(root() / "profiles/g"));
  EXPECT_TRUE(fs::is_empty(ops()));
}

}  // namespace
}  // namespace tervane_core::instances
