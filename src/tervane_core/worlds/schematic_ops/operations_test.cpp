/*
 * Runs the schematic operations against real files in a temporary folder, then compares the log,
 * the game file and the kept backups with what each change should have left. A test passes `apply`
 * the FileInfo it has read, or none for a new file, keeps the returned entry, and hands that entry
 * to `restore` or its backup key to `restore_backup`. Two tests kill a change partway, at a chosen
 * open or rename, and look at what the next `history` or the next change makes of the remains.
 * Expected line numbers follow from the order of the calls before them; a refused call takes no
 * line.
 */
#include "tervane_core/worlds/schematic_ops/operations.hpp"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tervane_core/plugins/write.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/kill_at_rename.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_ops::operations {
namespace {

namespace fs = std::filesystem;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// `dir` must stay the first member: the paths below are built from it in declaration order. `name`
// has to be `file` relative to `game`, since the operations take both and log only the relative
// one.
struct Game {
  tervane_testkit::TempDir dir;
  fs::path ops = dir.path() / "schematic-ops";
  fs::path game = dir.path() / "game";
  fs::path file = game / "schematics" / "house.litematic";
  const std::string name = "schematics/house.litematic";

  // Describes the file as it is at the moment of the call, so it has to be called again after
  // every change; an older result is refused as a conflict.
  FileInfo info() const { return plugins::write::describe(file).value().info; }
};

TEST(SchematicLog, FirstEntryIsLineOneAndATornLineKeepsItsNumber) {
  Game g;
  // Nothing has been written under `ops` yet, and that reads as an empty history and no backups,
  // not as an error.
  EXPECT_TRUE(history(g.ops).value().empty());
  EXPECT_TRUE(backups(g.ops).value().empty());
  auto first = append(g.ops, {5, "write", "a.litematic", std::nullopt, "s", {}, 0});
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->line, 1u);
  // An absent backup is written as null while an absent `restores` is left out, and the line
  // number is not stored: it comes from the position in the file.
  EXPECT_EQ(tervane_testkit::file_contents(g.ops / "log.jsonl"),
            R"({"time":5,"operation":"write","file":"a.litematic","backup":null,"summary":"s"})"
            "\n");
  {
    std::ofstream log(g.ops / "log.jsonl", std::ios::app);
    log << "\n{\"time\":1,\"operation\"";  // a blank line, then a torn one
  }
  auto next = append(g.ops, {6, "write", "b.litematic", std::nullopt, "", {}, 0});
  ASSERT_TRUE(next);
  EXPECT_EQ(next->line, 4u);
  auto listed = history(g.ops).value();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].line, 4u);
  EXPECT_EQ(listed[1].line, 1u);
  EXPECT_EQ(entry(g.ops, 4)->file, "b.litematic");
  // A blank line, a torn line and a number past the end all give the same error.
  for (std::uint64_t missing : {2, 3, 9}) EXPECT_EQ(entry(g.ops, missing).error().message(), "no such operation");
}

TEST(SchematicLog, ALineTornInsideACharacterIsSkippedAndTheLogGoesOn) {
  Game g;
  ASSERT_TRUE(append(g.ops, {5, "write", "a.litematic", std::nullopt, "s", {}, 0}));
  {
    // A full disk cut the line inside the "ä" of "Häuser".
    std::ofstream log(g.ops / "log.jsonl", std::ios::app | std::ios::binary);
    log << "{\"time\":6,\"operation\":\"metadata\",\"file\":\"b.litematic\",\"backup\":null,\"summary\":\"H\xC3";
  }
  auto listed = history(g.ops);
  ASSERT_TRUE(listed) << listed.error().message();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().line, 1u);
  auto next = append(g.ops, {7, "write", "c.litematic", std::nullopt, "", {}, 0});
  ASSERT_TRUE(next) << next.error().message();
  EXPECT_EQ(next->line, 3u);
  listed = history(g.ops);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ(listed->front().file, "c.litematic");
  EXPECT_EQ(entry(g.ops, 3)->file, "c.litematic");
}

TEST(SchematicOperations, WriteUndoAndUndoTheUndo) {
  Game g;
  // With no expected info the file must not exist yet, so there is no old content and the entry
  // has no backup.
  auto created = apply(g.ops, g.file, g.name, bytes_of("one"), std::nullopt, "convert", "to 3700", 10);
  ASSERT_TRUE(created) << created.error().message();
  EXPECT_FALSE(created->backup);

  auto changed = apply(g.ops, g.file, g.name, bytes_of("two"), g.info(), "metadata", "name", 11);
  ASSERT_TRUE(changed) << changed.error().message();
  ASSERT_TRUE(changed->backup);
  EXPECT_TRUE(changed->backup->starts_with("backups/schematics__house.litematic/"));
  // A stale expectation is refused and nothing is logged.
  FileInfo stale = g.info();
  // One byte of difference in the length is enough for a conflict, even though the rest of the
  // info still matches.
  stale.len += 1;
  EXPECT_EQ(apply(g.ops, g.file, g.name, bytes_of("x"), stale, "m", "", 12).error().message(), "map-edit-conflict");
  EXPECT_EQ(history(g.ops)->size(), 2u);

  // Putting "one" back is a change like any other, so it first keeps "two" as its own backup. That
  // is why restoring `undone` below brings "two" back.
  auto undone = restore(g.ops, g.file, *changed, 13);
  ASSERT_TRUE(undone) << undone.error().message();
  EXPECT_EQ(tervane_testkit::file_contents(g.file), "one");
  EXPECT_EQ(undone->operation, "restore");
  EXPECT_EQ(undone->restores, changed->line);
  EXPECT_EQ(undone->summary, "");

  auto redone = restore(g.ops, g.file, *undone, 14);
  ASSERT_TRUE(redone);
  EXPECT_EQ(tervane_testkit::file_contents(g.file), "two");

  // Undoing the creation removes the file with a backup; a second time finds nothing to read.
  auto removed = restore(g.ops, g.file, *created, 15);
  ASSERT_TRUE(removed) << removed.error().message();
  EXPECT_FALSE(fs::exists(g.file));
  EXPECT_TRUE(removed->backup);
  EXPECT_EQ(removed->restores, 1u);
  auto again = restore(g.ops, g.file, *created, 16);
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().message().starts_with("read ")) << again.error().message();
  // The closing brace in the pattern shows that `restores` is the last field and that the number
  // is exactly 1, not the start of a longer one.
  EXPECT_NE(tervane_testkit::file_contents(g.ops / "log.jsonl").find(R"("restores":1})"), std::string::npos);
}

namespace kill = tervane_testkit::kill_at_rename;

// A change killed at any step from its write on is in the history after a restart, with the
// backup that undoes it (none for a file it created); one killed before its write is not.
TEST(SchematicOperations, AChangeKilledBeforeItsLogLineIsInTheHistoryAfterARestart) {
  for (const bool existing : {true, false}) {
    // Each round kills the change at a later open of the log, from the first on, in a fresh game.
    // The loop ends with the first round in which the change ran through unkilled; the bound of 8
    // stops it if that never happens.
    for (int nth = 1;; ++nth) {
      ASSERT_LE(nth, 8) << "more opens of the log than a change makes";
      Game g;
      if (existing) {
        ASSERT_TRUE(apply(g.ops, g.file, g.name, bytes_of("one"), std::nullopt, "convert", "", 10));
      }
      // Read before the killed call, because afterwards the file may already hold the new content.
      const std::optional<FileInfo> expected = existing ? std::optional(g.info()) : std::nullopt;
      const fs::path log = g.ops / "log.jsonl";
      auto status = kill::run_killed_at(
          kill::Call::Open, [&](const fs::path& name) { return name == log; }, nth,
          [&] {
            return apply(g.ops, g.file, g.name, bytes_of("two"), expected, "metadata", "name house", 11).has_value();
          });
      if (!status) GTEST_SKIP() << "no seccomp filters here";
      // The restart: the studio reads the history.
      const auto listed = history(g.ops).value();
      const std::size_t before = existing ? 1 : 0;
      // The kill may fall on either side of the write, so the file's content decides which outcome
      // is expected. Existence is checked first because a new file may never have been created.
      const bool written = fs::exists(g.file) && tervane_testkit::file_contents(g.file) == "two";
      if (!written) {
        EXPECT_EQ(listed.size(), before) << "killed at open " << nth;
      } else {
        ASSERT_EQ(listed.size(), before + 1) << "killed at open " << nth;
        EXPECT_EQ(listed[0].operation, "metadata");
        EXPECT_EQ(listed[0].summary, "name house");
        // Operation, summary and time are those passed to the killed call, not values made up when
        // the history is read after the restart.
        EXPECT_EQ(listed[0].time, 11u);
        EXPECT_EQ(listed[0].backup.has_value(), existing);
        ASSERT_TRUE(restore(g.ops, g.file, listed[0], 12)) << "killed at open " << nth;
        if (existing) {
          EXPECT_EQ(tervane_testkit::file_contents(g.file), "one");
        } else {
          EXPECT_FALSE(fs::exists(g.file));
        }
        // Settled once: a later read adds nothing.
        EXPECT_EQ(history(g.ops)->size(), before + 2);
      }
      // Checked last, so the round that was not killed goes through the same expectations as the
      // others.
      if (!WIFSIGNALED(*status)) break;
    }
  }
}

TEST(SchematicOperations, AChangeSweepsTheBackupsThatKilledChangesLeftUnderADotName) {
  Game g;
  ASSERT_TRUE(apply(g.ops, g.file, g.name, bytes_of("one"), std::nullopt, "convert", "", 10));
  const fs::path folder = g.ops / "backups" / "schematics__house.litematic";
  // Lists the names in the backup folder that start with a dot. The error code makes a folder that
  // does not exist yet count as empty.
  const auto hidden = [&] {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
      if (entry.path().filename().native().starts_with('.')) found.push_back(entry.path().filename());
    return found;
  };
  // Killed as each puts its whole backup under its number; the next change takes away what the
  // one before it left.
  for (int i = 0; i < 2; ++i) {
    const FileInfo expected = g.info();
    // The first rename into the backup folder is where a finished copy would get its number, so
    // the kill leaves the copy under its dot name and the game file still holding "one".
    auto status = kill::run_killed_at(
        kill::Call::Rename, [&](const fs::path& name) { return name.parent_path() == folder; }, 1,
        [&] { return apply(g.ops, g.file, g.name, bytes_of("two"), expected, "metadata", "", 11).has_value(); });
    if (!status) GTEST_SKIP() << "no seccomp filters here";
    ASSERT_TRUE(WIFSIGNALED(*status));
    // Still one after the second kill, not two: the second change swept the first one's remains
    // before leaving its own.
    EXPECT_EQ(hidden().size(), 1u) << "after kill " << i + 1;
  }
  ASSERT_TRUE(apply(g.ops, g.file, g.name, bytes_of("three"), g.info(), "metadata", "", 12));
  EXPECT_TRUE(hidden().empty());
  EXPECT_EQ(tervane_testkit::file_contents(g.file), "three");
  // The killed changes changed nothing, and no line says they did.
  EXPECT_EQ(history(g.ops)->size(), 2u);
}

TEST(SchematicOperations, PuttingABackupBackNamesItInTheSummary) {
  Game g;
  ASSERT_TRUE(apply(g.ops, g.file, g.name, bytes_of("one"), std::nullopt, "w", "", 1));
  auto changed = apply(g.ops, g.file, g.name, bytes_of("two"), g.info(), "w", "", 2);
  ASSERT_TRUE(changed);
  // Unlike `restore`, this starts from a key and not from a log entry, so there is no line to name
  // in `restores` and the summary carries the key instead.
  auto put = restore_backup(g.ops, g.file, g.name, *changed->backup, 3);
  ASSERT_TRUE(put) << put.error().message();
  EXPECT_EQ(put->summary, *changed->backup);
  EXPECT_FALSE(put->restores);
  EXPECT_EQ(tervane_testkit::file_contents(g.file), "one");
  // A key naming a backup folder is no backup: refused, and the file keeps its content.
  auto folder = restore_backup(g.ops, g.file, g.name, "backups/schematics__house.litematic", 4);
  ASSERT_FALSE(folder);
  EXPECT_TRUE(folder.error().message().starts_with("read ")) << folder.error().message();
  EXPECT_EQ(tervane_testkit::file_contents(g.file), "one");
  // The folder key above got as far as reading; these are refused by their form: too few steps, a
  // leading slash, a step upwards, another top folder, and a "." step.
  for (const char* key : {"backups", "/backups/x/1", "backups/../log.jsonl", "other/x/1", "backups/./1"})
    EXPECT_EQ(restore_backup(g.ops, g.file, g.name, key, 4).error().message(), "bad backup path") << key;
}

TEST(SchematicOperations, RemovingAlwaysKeepsABackup) {
  Game g;
  ASSERT_TRUE(apply(g.ops, g.file, g.name, bytes_of("one"), std::nullopt, "w", "", 1));
  auto removed = remove(g.ops, g.file, g.name, g.info(), "delete", "gone", 2);
  ASSERT_TRUE(removed) << removed.error().message();
  EXPECT_FALSE(fs::exists(g.file));
  ASSERT_TRUE(removed->backup);
  // A backup key is a path relative to `ops`, so joining the two gives the kept file.
  EXPECT_EQ(tervane_testkit::file_contents(g.ops / *removed->backup), "one");
}

TEST(SchematicOperations, AFileOnALongNestedPathIsReplacedAndItsBackupListed) {
  Game g;
  std::string name = "schematics";
  // The name comes to 10 + 5 * 61 + 16 = 331 characters, and 337 once its six slashes become "__".
  // That is over the 255 bytes a file name may have on common Linux file systems, so the backup
  // folder needs a shortened name.
  for (int level = 0; level < 5; ++level) name += "/" + std::string(60, static_cast<char>('a' + level));
  name += "/house.litematic";
  const fs::path file = g.game / name;
  ASSERT_TRUE(apply(g.ops, file, name, bytes_of("one"), std::nullopt, "w", "", 1));
  const auto seen = plugins::write::describe(file).value().info;
  auto changed = apply(g.ops, file, name, bytes_of("two"), seen, "w", "", 2);
  ASSERT_TRUE(changed) << changed.error().message();
  ASSERT_TRUE(changed->backup);
  const fs::path key(*changed->backup);
  EXPECT_LE(key.parent_path().filename().string().size(), 255u);
  EXPECT_TRUE(key.parent_path().filename().string().starts_with("schematics__aaaa")) << *changed->backup;

  auto listed = backups(g.ops).value();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].backup, *changed->backup);
  // A shortened folder name cannot be turned back into the path by replacing "__", yet the listing
  // must still give the full path.
  EXPECT_EQ(listed[0].file, name);
  ASSERT_TRUE(restore_backup(g.ops, file, name, listed[0].backup, 3));
  EXPECT_EQ(tervane_testkit::file_contents(file), "one");
}

TEST(KeptBackups, OnlyNumericFilesNewestFirstTiesByKeyDescending) {
  Game g;
  // Only the first two and the last are backups: "1.5", "-3" and "+" are not whole numbers with an
  // optional plus, and "20000" is a folder.
  tervane_testkit::lay_out(g.ops / "backups", {{"a__b.litematic/+17000", "x"},
                                               {"a__b.litematic/17999", "xy"},
                                               {"a__b.litematic/1.5", "-"},
                                               {"a__b.litematic/-3", "-"},
                                               {"a__b.litematic/+", "-"},
                                               {"a__b.litematic/20000/inner", "-"},
                                               {"c.litematic/3000", "abc"}});
  auto listed = backups(g.ops).value();
  ASSERT_EQ(listed.size(), 3u);
  // Stamps are milliseconds cut to whole seconds, so 17999 and 17000 both give 17. The tie goes to
  // the greater key, and '1' sorts after '+'.
  EXPECT_EQ(listed[0], (KeptBackup{"backups/a__b.litematic/17999", "a/b.litematic", 2, 17}));
  EXPECT_EQ(listed[1], (KeptBackup{"backups/a__b.litematic/+17000", "a/b.litematic", 1, 17}));
  EXPECT_EQ(listed[2], (KeptBackup{"backups/c.litematic/3000", "c.litematic", 3, 3}));
  EXPECT_EQ(operations::relative(g.ops, g.dir.path() / "elsewhere").error().message(), "backup outside its folder");
}

TEST(KeptBackups, NothingBehindALinkIsListedOrPutBack) {
  Game g;
  tervane_testkit::lay_out(g.dir.path() / "outside", {{"1700000000000", "not a backup"}});
  tervane_testkit::lay_out(g.ops / "backups", {{"c.litematic/3000", "abc"}});
  // Both links have names that would pass as a backup folder and a backup, so only their being
  // links keeps them out.
  fs::create_directory_symlink(g.dir.path() / "outside", g.ops / "backups" / "linked.litematic");
  fs::create_symlink(g.dir.path() / "outside" / "1700000000000", g.ops / "backups" / "c.litematic" / "4000");
  auto listed = backups(g.ops).value();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].backup, "backups/c.litematic/3000");
  // A key naming a linked step, as a damaged log line might, is refused before anything is read.
  for (const std::string key : {"backups/linked.litematic/1700000000000", "backups/c.litematic/4000"}) {
    auto put = restore_backup(g.ops, g.file, g.name, key, 5);
    ASSERT_FALSE(put) << key;
    EXPECT_EQ(put.error().message(), "bad backup path");
  }
  // The game file never existed here, so a put-back that went through would have created it.
  EXPECT_FALSE(fs::exists(g.file));
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_ops::operations
