/*
 * Tests the schematic file operations through the worlds facade on a studio game on disk, checking
 * the answers, the file bytes and the log. One plug-in may change files under schematics but not
 * under config, and another is switched off. The cases cover a round of changes and undos, a
 * removal that stops midway, refusals that leave no trace, and schemes saved from two threads.
 */
#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_core/plugins/write.hpp"
#include "tervane_core/worlds/testing/studio_game.hpp"
#include "tervane_testkit/file_contents.hpp"

namespace tervane_core::worlds {
namespace {

namespace fs = std::filesystem;
using schematic_ops::operations::FileInfo;
using testing::off_id;
using testing::shelf_id;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

class SchematicFiles : public ::testing::Test, protected testing::StudioGame {
 protected:
  // The file must exist, as value() fails the test when it cannot be described.
  FileInfo info(std::string_view relative) const { return plugins::write::describe(game / relative).value().info; }
};

TEST_F(SchematicFiles, ApplyRestoreAndRestoreBackupRoundTripTheBytesOfAFileNamedWithUnderscores) {
  // The backup folder of this file reads back as "schematics/my/house.litematic".
  const std::string file = "schematics/my__house.litematic";
  auto created = worlds->schematic_apply(id, shelf_id, file, bytes_of("one"), std::nullopt, "convert", "to 3465");
  ASSERT_TRUE(created) << created.error().message();
  // Nothing was there before, so there is nothing to back up.
  EXPECT_FALSE(created->backup);

  // Over an existing file without an expectation, or with a stale one: a conflict, nothing done.
  FileInfo stale = info(file);
  // The other fields stay the file's own, so the digest alone must cause the conflict.
  stale.sha256 = std::string(64, '0');
  for (const auto& expected : {std::optional<FileInfo>(), std::optional<FileInfo>(stale)}) {
    auto refused = worlds->schematic_apply(id, shelf_id, file, bytes_of("x"), expected, "metadata", "");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "plugin: map-edit-conflict");
  }
  EXPECT_EQ(tervane_testkit::file_contents(game / file), "one");

  auto changed = worlds->schematic_apply(id, shelf_id, file, bytes_of("two"), info(file), "metadata", "name");
  ASSERT_TRUE(changed) << changed.error().message();
  // The undo is given only the log line; the path comes from the entry.
  auto undone = worlds->schematic_restore(id, shelf_id, changed->line);
  ASSERT_TRUE(undone) << undone.error().message();
  EXPECT_EQ(undone->restores, changed->line);
  EXPECT_EQ(tervane_testkit::file_contents(game / file), "one");

  // The undo kept "two" as a backup; putting it back returns to the file's own path.
  ASSERT_TRUE(undone->backup);
  auto kept = worlds->schematic_backups(id);
  ASSERT_TRUE(kept);
  ASSERT_NE(std::ranges::find(*kept, *undone->backup, &schematic_ops::operations::KeptBackup::backup), kept->end());
  auto put_back = worlds->schematic_restore_backup(id, shelf_id, *undone->backup);
  ASSERT_TRUE(put_back) << put_back.error().message();
  EXPECT_EQ(put_back->file, file);
  // A restored backup is logged with the backup's name as its summary.
  EXPECT_EQ(put_back->summary, *undone->backup);
  EXPECT_EQ(tervane_testkit::file_contents(game / file), "two");
  EXPECT_FALSE(fs::exists(game / "schematics/my/house.litematic"));

  auto history = worlds->schematic_history(id);
  ASSERT_TRUE(history);
  // The four entries are the creation, the change, the undo and the restored backup. The two
  // refused writes left none, and the newest entry comes first.
  ASSERT_EQ(history->size(), 4u);
  EXPECT_EQ(history->front().line, put_back->line);

  EXPECT_EQ(worlds->schematic_restore_backup(id, shelf_id, "backups/none/1").error().message(),
            "plugin: no such backup");
  EXPECT_EQ(worlds->schematic_restore(id, shelf_id, 99).error().message(), "plugin: no such operation");
}

TEST_F(SchematicFiles, ARemovalStopsAtTheFirstRefusedFileKeepingWhatItRemoved) {
  put("schematics/a.litematic", "a");
  // config lies outside what the plug-in may write, so the second file is refused and the third is
  // never reached.
  put("config/b.litematic", "b");
  put("schematics/c.litematic", "c");
  const std::vector<std::pair<std::string, FileInfo>> files{{"schematics/a.litematic", info("schematics/a.litematic")},
                                                            {"config/b.litematic", info("config/b.litematic")},
                                                            {"schematics/c.litematic", info("schematics/c.litematic")}};
  auto removed = worlds->schematic_remove(id, shelf_id, files, "delete", "3 files");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message(), "plugin: permission denied");
  EXPECT_FALSE(fs::exists(game / "schematics/a.litematic"));
  EXPECT_TRUE(fs::exists(game / "config/b.litematic"));
  EXPECT_TRUE(fs::exists(game / "schematics/c.litematic"));
  // The error carries no entries, so the history is the way to learn that one file went, and which
  // backup holds it.
  auto history = worlds->schematic_history(id);
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ(history->front().file, "schematics/a.litematic");
  EXPECT_TRUE(history->front().backup);
}

TEST_F(SchematicFiles, ChangesAreRefusedBeforeAnyFileIsTouched) {
  const std::string file = "schematics/a.litematic";
  tervane_transfer::CancellationToken cancelled;
  cancelled.cancel();
  std::optional<instances::InstanceLease> busy;
  // Holding the lease makes the game busy for all the cases, so the cases before the last also
  // prove that their checks run before the lease is asked for.
  busy.emplace(registry->reserve(id).value());
  struct Case {
    std::string game;
    std::string_view plugin;
    std::string file;
    tervane_transfer::CancellationToken token;
    std::string message;
  };
  const std::vector<Case> cases{
      {"nope", shelf_id, file, {}, "no instance \"nope\""},
      {id, "test.nope", file, {}, "plugin: unknown plugin test.nope"},
      {id, off_id, file, {}, "plugin: the plugin is off"},
      {id, shelf_id, file, cancelled, "operation was cancelled"},
      {id, shelf_id, file, {}, "instance \"" + id + "\" has an operation in progress"},
  };
  for (const auto& c : cases) {
    auto refused = worlds->schematic_apply(c.game, c.plugin, c.file, bytes_of("x"), std::nullopt, "m", "", c.token);
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().message(), c.message);
  }
  // With the lease freed, the calls below get as far as the path check inside the job.
  busy.reset();
  // Another folder, a path climbing out of the game and the schematics folder itself are all
  // refused.
  for (const std::string outside : {"config/a.litematic", "../a.litematic", "schematics"}) {
    auto refused = worlds->schematic_apply(id, shelf_id, outside, bytes_of("x"), std::nullopt, "m", "");
    ASSERT_FALSE(refused) << outside;
    EXPECT_EQ(refused.error().message(), "plugin: permission denied") << outside;
  }
  EXPECT_FALSE(fs::exists(game / file));
  // Even the operations folder must be absent: a refused path returns before operations::apply is
  // called.
  EXPECT_FALSE(fs::exists(layout.schematic_ops(id)));
}

TEST_F(SchematicFiles, SchemesSavedFromTwoThreadsAtOnceAreBothKeptInOneWholeDocument) {
  EXPECT_EQ(worlds->schematic_schemes().value(), schematic_ops::schemes::ReplaceSchemes{});
  // Documents of different lengths, so that mixed bytes cannot read as either.
  std::vector<schematic_ops::schemes::ReplaceSchemes> documents(2);
  documents[0].schemes["short"] = {{"minecraft:stone", {}, "minecraft:dirt"}};
  for (int i = 0; i < 200; ++i)
    documents[1].schemes["long" + std::to_string(i)] = {{"minecraft:oak_log", {{"axis", "y"}}, "minecraft:birch_log"}};
  std::vector<std::jthread> savers;
  savers.reserve(documents.size());
  for (const auto& document : documents) {
    // The document is captured by copy, so each saver keeps sending its own, while worlds is
    // shared by both.
    savers.emplace_back([&, document] {
      for (int i = 0; i < 100; ++i) {
        auto saved = worlds->schematic_schemes_save(document);
        // ASSERT_TRUE returns from this lambda only; the other saver and the checks below still
        // run.
        ASSERT_TRUE(saved) << saved.error().message();
        // What is stored holds the sender's schemes, beside whatever the other saved.
        for (const auto& [name, rows] : document.schemes) EXPECT_EQ(saved->schemes.at(name), rows);
      }
    });
  }
  // Clearing destroys the jthreads, which joins them, so the read below sees the final state.
  savers.clear();
  const auto read = worlds->schematic_schemes().value();
  // One short scheme and 200 long ones make 201, whichever thread saved last.
  EXPECT_EQ(read.schemes.size(), 201u);
  // A save must not leave a partly written file behind in the data folder.
  for (const auto& entry : fs::directory_iterator(data.path()))
    EXPECT_FALSE(entry.path().filename().native().ends_with(".part")) << entry.path();
}

}  // namespace
}  // namespace tervane_core::worlds
