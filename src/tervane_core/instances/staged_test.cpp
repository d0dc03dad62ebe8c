/*
 * Exercises the staging steps against a real temporary folder, checking both the returned values
 * and what is left on disk. The first tests drive a live handle through claim, marker, record,
 * publish and discard. The recovery tests instead lay out by hand the folders a stopped program
 * could leave, then run staged::recover and compare its notes and the surviving files.
 */
#include "tervane_core/instances/staged.hpp"

#include <gtest/gtest.h>

#include "tervane_core/instances/instance_store.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances {
namespace {

namespace fs = std::filesystem;
using Kind = RecoveryNote::Kind;

class StagedTest : public ::testing::Test {
 protected:
  // The store is opened on a "data" folder inside the temporary directory, so dir_ must be
  // declared before store_: members are built in declaration order and destroyed in reverse.
  StagedTest() : store_(std::move(*InstanceStore::open(dir_.path() / "data"))) {}
  fs::path root() const { return dir_.path() / "data"; }
  fs::path ops() const { return root() / "state/operations"; }
  void make_record(const std::string& id) {
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(store_.create_as(id, {.name = id, .game_version = "1"}, {}, false, 1));
  }

  tervane_testkit::TempDir dir_;
  InstanceStore store_;
};

TEST_F(StagedTest, ClaimRefusesUnknownKindsAndCreatesNothing) {
  auto claimed = Staged::claim(store_, "export", "Pack");
  ASSERT_FALSE(claimed);
  EXPECT_EQ(claimed.error().message(), "library storage failed: staging needs a known kind and a plain instance id");
  // Shows that the kind is checked before the operations folder is created.
  EXPECT_FALSE(fs::exists(ops()));
}

TEST_F(StagedTest, ClaimsHoldTheirIds) {
  auto first = Staged::claim(store_, "import", "Pack");
  auto second = Staged::claim(store_, "copy", "Pack");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->id(), "pack");
  // "import-pack" and "copy-pack" would be different folders, yet the second claim must get
  // another id, because both would publish to the same profiles/pack/game.
  EXPECT_EQ(second->id(), "pack-2");
  EXPECT_TRUE(fs::is_directory(ops() / "copy-pack-2" / "game"));
  EXPECT_TRUE(staged::holds(store_.layout(), "pack"));
  std::move(*first).discard();
  EXPECT_FALSE(fs::exists(ops() / "import-pack"));
  EXPECT_FALSE(staged::holds(store_.layout(), "pack"));
}

TEST_F(StagedTest, BuildRecordPublish) {
  auto staged = Staged::claim(store_, "copy", "New Game");
  ASSERT_TRUE(staged);
  // TempDir::write is given paths relative to the temporary directory, hence the fs::relative
  // call.
  dir_.write(fs::relative(staged->game_dir() / "options.txt", dir_.path()), "fov:90");
  ASSERT_TRUE(staged->mark_ready());
  EXPECT_TRUE(fs::exists(staged->folder() / "staged.ok"));
  ASSERT_TRUE(store_.create_as(staged->id(), {.name = "New Game", .game_version = "1"}, {}, false, 1));
  ASSERT_TRUE(staged->publish(store_.layout()));
  EXPECT_TRUE(fs::exists(root() / "profiles/new-game/game/options.txt"));
  EXPECT_FALSE(fs::exists(staged->folder()));
}

TEST_F(StagedTest, PublishOntoAFullGameFolderFailsAndKeepsTheStagingFolder) {
  auto staged = Staged::claim(store_, "import", "p");
  ASSERT_TRUE(staged);
  // The file inside matters: a POSIX rename may replace an empty directory, but not one with
  // contents.
  dir_.write("data/profiles/p/game/existing.txt", "x");
  auto published = staged->publish(store_.layout());
  ASSERT_FALSE(published);
  EXPECT_TRUE(fs::exists(staged->game_dir()));
  EXPECT_TRUE(fs::exists(root() / "profiles/p/game/existing.txt"));
}

// Each folder stands for one state, and all are settled in a single pass, so the test also shows
// that one stuck folder does not stop the others.
TEST_F(StagedTest, RecoverySettlesEachStateOnDisk) {
  auto folder = [&](const std::string& name, bool marker) {
    fs::create_directories(ops() / name / "game");
    dir_.write(fs::relative(ops() / name / "game" / "file", dir_.path()), name);
    if (marker) dir_.write(fs::relative(ops() / name / "staged.ok", dir_.path()), "");
  };
  folder("copy-my-game", false);  // building: removed, no note
  folder("import-abc", true);     // ready, never recorded: discarded
  folder("import-rec", true);     // recorded, not yet published: published
  make_record("rec");
  folder("import-done", true);  // published, leftover marker: removed
  // Removing the game subfolder while keeping the marker imitates a stop after the rename but
  // before the clean-up.
  fs::remove_all(ops() / "import-done/game");
  make_record("done");
  dir_.write("data/profiles/done/game/file", "published");
  folder("import-taken", true);  // a game folder in place that this one did not publish: stays
  make_record("taken");
  dir_.write("data/profiles/taken/game/other", "not ours");
  folder("copy-a_b", true);  // not a plain id: removed whatever it holds
  make_record("stuck");
  folder("import-stuck", true);  // cannot be published: stays
  // A plain file at profiles/stuck makes creating the parent of the game folder fail, so this case
  // stops before the rename, while "taken" fails at the rename itself.
  dir_.write("data/profiles/stuck", "a file where the folder should be");
  folder("import-\xff", true);  // not UTF-8: left alone
  dir_.write("data/state/operations/import-x", "a plain file");
  folder("delete-rec-5", false);  // another kind of work

  const auto notes = staged::recover(store_);
  // Four notes from the marked folders: "done" is cleaned up silently, and "a_b" is dropped for
  // its id. The indexes below rely on recover sorting by path, which puts abc, rec, stuck and
  // taken in that order.
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[0], (RecoveryNote{Kind::PublishDiscarded, "abc", {}, {}}));
  EXPECT_EQ(notes[1], (RecoveryNote{Kind::PublishCompleted, "rec", {}, {}}));
  EXPECT_EQ(notes[2].kind, Kind::PublishStuck);
  EXPECT_EQ(notes[2].instance_id, "stuck");
  EXPECT_EQ(notes[2].path, ops() / "import-stuck");
  EXPECT_FALSE(notes[2].reason.empty());
  EXPECT_EQ(notes[3].kind, Kind::PublishStuck);
  EXPECT_EQ(notes[3].instance_id, "taken");
  EXPECT_TRUE(fs::exists(ops() / "import-taken/game/file"));
  EXPECT_TRUE(fs::exists(root() / "profiles/taken/game/other"));

  for (const char* gone : {"copy-my-game", "import-abc", "import-rec", "import-done", "copy-a_b"}) {
    EXPECT_FALSE(fs::exists(ops() / gone)) << gone;
  }
  for (const char* kept : {"import-stuck", "import-\xff", "import-x", "delete-rec-5"}) {
    EXPECT_TRUE(fs::exists(ops() / kept)) << kept;
  }
  EXPECT_TRUE(fs::exists(root() / "profiles/rec/game/file"));
  EXPECT_FALSE(fs::exists(root() / "profiles/abc"));
  // A second pass finds only "import-stuck" and "import-taken" still to settle, so recovery can be
  // repeated without reporting finished work twice.
  EXPECT_TRUE(staged::recover(store_).size() == 2u);  // the stuck ones, again
}

TEST_F(StagedTest, MarkReadyReportsTheFileSystemsOwnError) {
  auto staged = Staged::claim(store_, "import", "Pack");
  ASSERT_TRUE(staged);
  // Opening with O_CREAT creates the marker but not its missing parent folder, so the open fails
  // with "no such file or directory".
  fs::remove_all(staged->folder());
  auto ready = staged->mark_ready();
  ASSERT_FALSE(ready);
  EXPECT_EQ(ready.error().code(), std::errc::no_such_file_or_directory);
}

// A record the store holds back (its version cannot name a folder) still exists: its staged
// files are published, not thrown away.
TEST(StagedRecovery, KeepsTheFilesOfAHeldBackRecord) {
  // The fixture is not used because library.json has to be on disk before the store opens, and
  // StagedTest opens its store in the constructor.
  tervane_testkit::TempDir dir;
  dir.write("data/library.json", R"({"instances": [{"id": "held", "name": "Held", "game_version": "../x"}]})");
  dir.write("data/state/operations/import-held/game/file", "mine");
  dir.write("data/state/operations/import-held/staged.ok", "");
  auto store = InstanceStore::open(dir.path() / "data");
  ASSERT_TRUE(store);
  // Confirms the record really was held back; without this the test could pass on an ordinary
  // record.
  ASSERT_EQ(store->held_back().size(), 1u);
  const auto notes = staged::recover(*store);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], (RecoveryNote{Kind::PublishCompleted, "held", {}, {}}));
  EXPECT_TRUE(fs::exists(dir.path() / "data/profiles/held/game/file"));
}

}  // namespace
}  // namespace tervane_core::instances
