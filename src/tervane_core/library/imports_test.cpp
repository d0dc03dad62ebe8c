/*
 * Tests finding, importing and restoring games through InstanceLibrary, with real files in a
 * temporary folder. Source folders and backups are written first, then the library is called, and
 * the results are read back from the game folders, the store and the activity log. Failed and
 * cancelled runs are also checked for leftovers, both as records and as staging folders. The
 * counts of logged tasks include those made by helpers such as backup_of.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/activity/retry_action.hpp"
#include "tervane_core/library/library_test_support.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/other_launchers.hpp"

namespace tervane_core::library {
namespace {

namespace fs = std::filesystem;
using instances::import_game::FoundGame;

class GameImportTest : public testing::LibraryTest {
 protected:
  // Folders under the data root's "operations": staging left behind.
  std::vector<std::string> staging() {
    // The iterator gets an error code, so an operations folder that does not exist gives an empty
    // list instead of an exception.
    std::vector<std::string> out;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(layout.operations(), ignored))
      out.push_back(entry.path().filename().string());
    return out;
  }

  // Adds a game to the store and backs it up through the library. The game stays in the store, so
  // its name is taken, and the backup is logged as a task of its own.
  fs::path backup_of(const std::string& name) {
    const InstanceRecord source = game(name);
    fs::path file = data.path() / (source.id + ".tervane-backup.zip");
    EXPECT_TRUE(library->backup_instance(source.id, file));
    return file;
  }
};

TEST_F(GameImportTest, DetectsInstanceFoldersAndPlainFoldersAndRefusesAnythingElse) {
  const fs::path other = data.path() / "other";
  tervane_testkit::write_instance_folder(other / "Pack", "Sky Pack", "1.20.4");
  tervane_testkit::write_plain_game(other / "home" / ".minecraft");
  fs::create_directories(other / "empty");

  auto instance = library->detect_games(other / "Pack");
  ASSERT_TRUE(instance) << instance.error().message();
  // An instance folder describes one game, so the list has one entry, named "Sky Pack" from its
  // contents and not "Pack" from the folder.
  ASSERT_EQ(instance->size(), 1u);
  EXPECT_EQ((*instance)[0].name, "Sky Pack");
  EXPECT_FALSE((*instance)[0].plain_folder);

  // The folder above ".minecraft" is found as well as ".minecraft" itself.
  for (const fs::path& folder : {other / "home", other / "home" / ".minecraft"}) {
    auto plain = library->detect_games(folder);
    ASSERT_TRUE(plain) << plain.error().message();
    // The plain folder gives three games in a fixed order: Vanilla, Fabric and Forge. Other tests
    // here pick a game by its index and rely on that order.
    ASSERT_EQ(plain->size(), 3u);
    EXPECT_EQ((*plain)[0].loader, Loader::Vanilla);
    EXPECT_EQ((*plain)[1].loader, Loader::Fabric);
    EXPECT_EQ((*plain)[1].game_version, "1.20.1");
    EXPECT_EQ((*plain)[1].loader_version, "0.15.7");
    EXPECT_EQ((*plain)[2].loader, Loader::Forge);
    EXPECT_EQ((*plain)[2].loader_version, "47.2.0");
  }

  auto none = library->detect_games(other / "empty");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "install failed: this folder is not a game from a known launcher");
}

TEST_F(GameImportTest, ImportsTheGameFilesOnlyAsATaskOfItsOwn) {
  tervane_testkit::write_instance_folder(data.path() / "Pack", "Sky Pack", "1.20.4");
  auto found = library->detect_games(data.path() / "Pack");
  ASSERT_TRUE(found) << found.error().message();

  auto first = library->import_game(found->front());
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->name, "Sky Pack");
  EXPECT_EQ(first->game_version, "1.20.4");
  const fs::path game_dir = layout.game(first->id);
  EXPECT_EQ(tervane_testkit::file_contents(game_dir / "options.txt"), "fov:70\n");
  // Only the logs folder at the top of the game folder is left out; one inside a world is part of
  // the save and must be copied. Hidden entries such as ".hidden" are skipped as well.
  EXPECT_TRUE(fs::exists(game_dir / "saves" / "World" / "logs" / "kept.log"));
  EXPECT_FALSE(fs::exists(game_dir / "logs"));
  EXPECT_FALSE(fs::exists(game_dir / ".hidden"));
  // The file left out of the copy is still in the source, so the import copies and does not move.
  EXPECT_TRUE(fs::exists(data.path() / "Pack" / ".minecraft" / "logs" / "latest.log"));

  // The same game again: the name repeats, the id does not.
  auto second = library->import_game(found->front());
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(second->name, "Sky Pack");
  EXPECT_NE(second->id, first->id);
  // Settling runs once for each successful import, so two imports give 2.
  EXPECT_EQ(settled, 2);

  const auto tasks = logged();
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].label, activity::TaskLabel::typed(activity::TaskAction::ImportGame, "Sky Pack"));
  EXPECT_EQ(tasks[0].instance_id, first->id);
  // An import offers no retry, unlike a restore.
  EXPECT_FALSE(tasks[0].retry);
  EXPECT_TRUE(staging().empty());
}

TEST_F(GameImportTest, AnUntoldLoaderVersionOrACancelLeavesNothing) {
  tervane_testkit::write_plain_game(data.path() / "plain", "");
  auto found = library->detect_games(data.path() / "plain");
  ASSERT_TRUE(found) << found.error().message();
  ASSERT_EQ(found->size(), 3u);

  // Index 1 is the Fabric game, which needs a loader version, so it is refused before a staging
  // folder is claimed.
  auto untold = library->import_game((*found)[1]);
  ASSERT_FALSE(untold);
  EXPECT_EQ(untold.error().message(), "install failed: the game's loader version could not be told");

  tervane_transfer::CancellationToken token;
  token.cancel();
  // Index 0 is the Vanilla game, which passes the loader check. The cancelled token therefore
  // takes effect in the copy, after the claim, and the empty staging list below shows that the
  // folder was discarded.
  auto cancelled = library->import_game((*found)[0], token);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().message(), "operation was cancelled");

  EXPECT_TRUE(ids().empty());
  EXPECT_TRUE(staging().empty());
  const auto tasks = logged();
  // Both attempts are logged, the refused one first.
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[1].outcome, activity::TaskOutcome::cancelled());
}

TEST_F(GameImportTest, RestoresUnderTheFirstFreeNumberedName) {
  const fs::path backup = backup_of("Survival");
  // The source game holds "Survival", so the first restore becomes "Survival (2)"; that name is
  // then taken too, and the second restore becomes "Survival (3)".
  for (const char* expected : {"Survival (2)", "Survival (3)"}) {
    auto restored = library->restore_backup(backup);
    ASSERT_TRUE(restored) << restored.error().message();
    EXPECT_EQ(restored->name, expected);
    EXPECT_EQ(tervane_testkit::file_contents(layout.game(restored->id) / "options.txt"), "content of options.txt");
  }
  const auto tasks = logged();
  ASSERT_EQ(tasks.size(), 3u);  // the backup, then two restores
  EXPECT_EQ(tasks[2].label, activity::TaskLabel::typed(activity::TaskAction::RestoreBackup, backup.filename().string()));
  // The retry holds the full path of the archive, while the label above has only its file name.
  EXPECT_EQ(tasks[2].retry, (activity::RetryAction{activity::RetryAction::RestoreBackup{backup.string()}}));
}

TEST_F(GameImportTest, AFileThatIsNoBackupOrARestoreCancelledOnTheBoardAddsNothing) {
  const fs::path notes = data.write("notes.zip", "not a zip at all");
  auto refused = library->restore_backup(notes);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message().starts_with("install failed: ")) << refused.error().message();

  const fs::path backup = backup_of("Survival");
  // Set only after the backup is made. It cancels what the board lists as controllable once the
  // restore's task is open, so the cancel reaches the running restore through its token.
  on_probe = [this](std::string_view point) {
    if (point != "restore begun") return;
    for (const std::uint64_t id : tasks.view(10, {}).controllable) tasks.cancel(id);
  };
  auto cancelled = library->restore_backup(backup);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().message(), "operation was cancelled");

  // The one game left is the source made by backup_of; neither the refused nor the cancelled
  // restore added a record.
  EXPECT_EQ(ids().size(), 1u);
  EXPECT_TRUE(staging().empty());
  const auto finished = logged();
  // The three tasks are the refused restore, the backup and the cancelled restore, in that order.
  ASSERT_EQ(finished.size(), 3u);
  EXPECT_EQ(finished[2].outcome, activity::TaskOutcome::cancelled());
  // A cancelled restore keeps its retry, so it can be started again from the log.
  EXPECT_TRUE(finished[2].retry);
}

}  // namespace
}  // namespace tervane_core::library
