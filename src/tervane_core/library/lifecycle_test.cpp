/*
 * Runs the create, copy, delete, backup and favourite calls of the library against the LibraryTest
 * fixture and checks what they leave behind. A test usually makes a game with game(), makes the
 * call, then compares the returned value with the stored ids, the files under the data folder and
 * the logged tasks. Failures are provoked from outside: a file in the way of a folder, a cancelled
 * token, a lease held by the test, or a database trigger. The settled counter shows whether a call
 * reported a finished change.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/activity/retry_action.hpp"
#include "tervane_core/instances/backup.hpp"
#include "tervane_core/library/library_test_support.hpp"
#include "tervane_core/storage/sqlite.hpp"

namespace tervane_core::library {
namespace {

namespace fs = std::filesystem;
using activity::RetryAction;
using activity::TaskAction;
using activity::TaskLabel;
using activity::TaskOutcome;
using testing::LibraryTest;

// Finished operations may leave the parent folder behind, so an empty one counts as none. If the
// folder exists but cannot be read, is_empty returns false and this answers true, so the checks
// that expect false fail instead of passing unnoticed.
bool has_operation_folders(const fs::path& root) {
  std::error_code code;
  return fs::exists(root / "state" / "operations", code) && !fs::is_empty(root / "state" / "operations", code);
}

TEST_F(LibraryTest, CreateFillsMissingVersionsFromTheMirror) {
  const auto& content = net.mirror.content();
  // An absent input version means the library has to find it, and an absent want_loader means that
  // none may be recorded.
  struct Case {
    Loader loader;
    std::optional<std::string> game_version;
    std::optional<std::string> loader_version;
    std::string want_game;
    std::optional<std::string> want_loader;
  };
  const std::vector<Case> cases = {
      {Loader::Vanilla, std::nullopt, std::nullopt, content.modern_release, std::nullopt},
      {Loader::Fabric, std::nullopt, std::nullopt, content.modern_release, "0.16.9"},
      // Quilt marks nothing stable: its first release that is no beta is taken.
      {Loader::Quilt, content.old_release, std::nullopt, content.old_release, "0.27.1"},
      // With a loader version, Forge needs no list.
      {Loader::Forge, "1.20.1", "47.1.3", "1.20.1", "47.1.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(instances::display_name(c.loader)));
    auto created = library->create_instance("Game", c.game_version, c.loader, c.loader_version);
    ASSERT_TRUE(created.has_value()) << created.error().message();
    EXPECT_EQ(created->game_version, c.want_game);
    EXPECT_EQ(created->loader_version, c.want_loader);
    EXPECT_FALSE(created->favorite);
    EXPECT_FALSE(created->installed);
    EXPECT_TRUE(fs::is_directory(layout.game(created->id)));
  }
  // The cases share the name "Game", so an equal count also shows that equal names still get ids
  // of their own.
  EXPECT_EQ(ids().size(), cases.size());
  // One settle for each created game.
  EXPECT_EQ(settled, static_cast<int>(cases.size()));
  // Creating opens no task.
  EXPECT_TRUE(logged().empty());
}

// Two different failures are kept apart here: a version the player must choose is a Store error, a
// list that cannot be had is Unreachable. Neither may leave a record or settle.
TEST_F(LibraryTest, CreateWithoutAForgeVersionOrALoaderListFails) {
  // Nothing was unreachable: the player has to pick the version.
  for (const auto& [loader, sentence] : {std::pair{Loader::Forge, "a Forge version must be chosen"},
                                         std::pair{Loader::NeoForge, "a NeoForge version must be chosen"}}) {
    auto created = library->create_instance("Game", "1.21.4", loader, std::nullopt);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().message(), sentence);
    EXPECT_TRUE(created.error().is(ServiceError::Kind::Store));
  }
  // The mirror has no Fabric list for this version.
  auto missing = library->create_instance("Game", "0.0.1", Loader::Fabric, std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(ServiceError::Kind::Unreachable)) << missing.error().message();
  EXPECT_TRUE(ids().empty());
  EXPECT_EQ(settled, 0);
}

TEST_F(LibraryTest, CreateWhoseGameFolderFailsLeavesNoRecord) {
  // A plain file called "profiles" blocks create_directories. The record has been stored by then,
  // so the empty id list below proves it was taken back.
  data.write("profiles", "a file where the folder goes");
  auto created = library->create_instance("Game", "1.21.4", Loader::Vanilla, std::nullopt);
  ASSERT_FALSE(created);
  EXPECT_TRUE(created.error().is(ServiceError::Kind::Io)) << created.error().message();
  EXPECT_TRUE(ids().empty());
}

// The source gets a changed memory limit, the installed flag and the favourite mark, so each of
// the three differs from a fresh game if it is carried over.
TEST_F(LibraryTest, CopyKeepsSettingsAndInstalledButNotFavourite) {
  auto source = game("Source");
  auto settings = source.settings;
  settings.max_memory_mb = 4096;
  {
    // The block gives the store back before copy_instance, which locks it itself.
    auto store = instances->lock();
    ASSERT_TRUE(store->update_settings(source.id, settings));
    ASSERT_TRUE(store->mark_installed(source.id, true));
    ASSERT_TRUE(store->set_favorite(source.id, true));
  }
  auto copy = library->copy_instance(source.id, "Copy", false);
  ASSERT_TRUE(copy.has_value()) << copy.error().message();
  // The id is derived from the new name: "Copy" becomes "copy".
  EXPECT_EQ(copy->id, "copy");
  EXPECT_EQ(copy->settings, settings);
  EXPECT_TRUE(copy->installed);
  EXPECT_FALSE(copy->favorite);
  EXPECT_TRUE(fs::exists(layout.game("copy") / "config" / "a.toml"));
  // The worlds flag was false, so the saves folder is left out while config is copied.
  EXPECT_FALSE(fs::exists(layout.game("copy") / "saves"));
  EXPECT_FALSE(has_operation_folders(data.path()));
  EXPECT_EQ(settled, 1);
  // The task belongs to the source game, as the instance_id below shows, so the copy starts with
  // no history.
  EXPECT_TRUE(history("copy").empty());

  auto tasks_logged = logged();
  ASSERT_EQ(tasks_logged.size(), 1u);
  EXPECT_EQ(tasks_logged[0].label, TaskLabel::typed(TaskAction::CopyGame, "Source"));
  EXPECT_EQ(tasks_logged[0].instance_id, source.id);
  EXPECT_EQ(tasks_logged[0].outcome, TaskOutcome::succeeded());
  const RetryAction retry{RetryAction::CopyInstance{source.id, "Copy", false}};
  EXPECT_EQ(tasks_logged[0].retry, retry);
  // The source's lease was given back.
  EXPECT_FALSE(instances->is_busy(source.id));
}

// Cancelling in the middle of the file copy must clear the staging folder, store no record and
// still log the task.
TEST_F(LibraryTest, CopyCancelledMidwayLeavesNothing) {
  auto source = game("Source");
  tervane_transfer::CancellationToken token;
  int entries = 0;
  on_probe = [&](std::string_view point) {
    // The first two checks pass and the third cancels. The probe fires just before the token is
    // read, so the copy stops at that same check.
    if (point == "copy entry" && ++entries == 3) token.cancel();
  };
  auto copy = library->copy_instance(source.id, "Copy", true, token);
  ASSERT_FALSE(copy);
  EXPECT_EQ(copy.error().message(), "operation was cancelled");
  // At least three, because the copy may ask again while it winds down. Fewer would mean that the
  // cancel never happened.
  EXPECT_GE(entries, 3);
  EXPECT_EQ(ids(), std::vector<std::string>{source.id});
  EXPECT_FALSE(has_operation_folders(data.path()));
  EXPECT_FALSE(fs::exists(layout.profile("copy")));
  auto tasks_logged = logged();
  ASSERT_EQ(tasks_logged.size(), 1u);
  EXPECT_EQ(tasks_logged[0].outcome, TaskOutcome::cancelled());
  EXPECT_FALSE(instances->is_busy(source.id));
}

TEST_F(LibraryTest, CopyOfABusyGameIsRefusedWithoutATask) {
  auto source = game("Source");
  // The test holds the lease itself and so plays the part of another running operation.
  auto lease = instances->reserve(source.id);
  ASSERT_TRUE(lease.has_value());
  auto copy = library->copy_instance(source.id, "Copy", false);
  ASSERT_FALSE(copy);
  EXPECT_EQ(copy.error().message(), "instance \"source\" has an operation in progress");
  EXPECT_TRUE(logged().empty());
  EXPECT_FALSE(has_operation_folders(data.path()));
}

TEST_F(LibraryTest, DeleteRemovesRecordAndFiles) {
  auto doomed = game("Doomed");
  // A session is put into the hub first, so that the empty session list below shows that deleting
  // removed it.
  hub.session(doomed.id, context::SessionState::Ended);
  ASSERT_TRUE(library->delete_instance(doomed.id));
  EXPECT_TRUE(ids().empty());
  EXPECT_FALSE(fs::exists(layout.profile(doomed.id)));
  EXPECT_FALSE(has_operation_folders(data.path()));
  EXPECT_TRUE(hub.get().sessions.empty());
  EXPECT_EQ(settled, 1);

  // An unknown id is refused with an error that names it.
  auto unknown = library->delete_instance("nobody");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message(), "no instance \"nobody\"");
}

// Covers the way back: the files are already in quarantine when the store refuses, so they must
// return and the record must stay.
TEST_F(LibraryTest, DeleteWhoseStoreWriteFailsPutsTheFilesBack) {
  auto doomed = game("Doomed");
  {
    // A second connection adds the trigger and closes at the end of the block. From then on,
    // deleting the row "doomed" aborts, which makes the store's remove() fail.
    auto db = storage::Database::open(layout.database());
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(
        db->execute("CREATE TRIGGER refuse BEFORE DELETE ON instances WHEN OLD.id = 'doomed' "
                    "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;"));
  }
  auto deleted = library->delete_instance(doomed.id);
  ASSERT_FALSE(deleted);
  EXPECT_TRUE(deleted.error().is(ServiceError::Kind::Store)) << deleted.error().message();
  EXPECT_EQ(ids(), std::vector<std::string>{"doomed"});
  // The file inside the game folder is checked, not just the folder, to show that the contents
  // came back.
  EXPECT_TRUE(fs::exists(layout.game(doomed.id) / "config" / "a.toml"));
  EXPECT_FALSE(has_operation_folders(data.path()));
  EXPECT_FALSE(instances->is_busy(doomed.id));
  // Nothing changed in the end, so nothing may be settled.
  EXPECT_EQ(settled, 0);
}

TEST_F(LibraryTest, BackupWritesTheZipAndItsTask) {
  auto source = game("Source");
  const auto file = data.path() / "out" / "source.zip";
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(library->backup_instance(source.id, file));
  // The details are read back out of the zip, which shows that the record's data was written along
  // with the files.
  auto meta = instances::backup::read_meta(file);
  ASSERT_TRUE(meta.has_value());
  EXPECT_EQ(meta->name, "Source");
  EXPECT_EQ(meta->game_version, "1.21.4");

  tervane_transfer::CancellationToken cancelled;
  // The token is cancelled before the call begins. The backup still opens its task, which is why
  // two tasks are logged below, the second one as cancelled.
  cancelled.cancel();
  auto stopped = library->backup_instance(source.id, data.path() / "out" / "again.zip", cancelled);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().message(), "operation was cancelled");

  auto tasks_logged = logged();
  ASSERT_EQ(tasks_logged.size(), 2u);
  EXPECT_EQ(tasks_logged[0].label, TaskLabel::typed(TaskAction::BackupGame, "Source"));
  EXPECT_EQ(tasks_logged[0].outcome, TaskOutcome::succeeded());
  const RetryAction retry{RetryAction::BackupInstance{source.id, file.string()}};
  EXPECT_EQ(tasks_logged[0].retry, retry);
  EXPECT_EQ(tasks_logged[1].outcome, TaskOutcome::cancelled());
  EXPECT_TRUE(history(source.id).empty());
}

// Also checks that three different calls name an unknown game with the same sentence.
TEST_F(LibraryTest, FavouriteTogglesBackAndUnknownGamesAreNamed) {
  auto source = game("Source");
  EXPECT_EQ(library->toggle_favorite(source.id), true);
  EXPECT_EQ(library->toggle_favorite(source.id), false);
  EXPECT_FALSE(library->instance(source.id)->favorite);
  for (auto error : {library->toggle_favorite("ghost").error(), library->instance("ghost").error(),
                     library->new_game_folder("ghost").error()}) {
    EXPECT_EQ(error.message(), "no instance \"ghost\"");
  }
  // The folder is removed first, so its presence afterwards can only come from new_game_folder.
  fs::remove_all(layout.game(source.id));
  ASSERT_TRUE(library->new_game_folder(source.id));
  EXPECT_TRUE(fs::is_directory(layout.game(source.id)));
}

}  // namespace
}  // namespace tervane_core::library
