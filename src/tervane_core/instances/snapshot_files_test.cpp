/*
 * Exercises snapshot creation, restore and start-up recovery on real folders below a temporary
 * directory, comparing the game folder with maps of path to content. Probe callbacks given to
 * `restore` run at its named points; there the tests delete or recreate files, copy the whole data
 * root, or mark a position in the flush log. A copy taken inside a probe stands for the disk of a
 * launcher that stopped at that moment, and is then passed to `recover_interrupted`. The last two
 * tests do the same with a real kill: one starts this program again as a child process that runs
 * the other.
 */
#include "tervane_core/instances/snapshot_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_io/flush_log.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_child.hpp"

namespace tervane_core::instances::snapshot_files {
namespace {

namespace fs = std::filesystem;
using tervane_archive::testing::ZipEntry;
using tervane_testkit::file_contents;
using Files = tervane_testkit::FileTree;
using tervane_testkit::lay_out;
// Comparing the result with a literal map fails on a missing, an extra or a changed file alike, so
// one EXPECT_EQ covers a whole game folder.
Files tree(const fs::path& folder) { return tervane_testkit::file_tree(folder); }

// The path is made relative by its text alone, so a step on a file that has since been renamed or
// deleted still prints. `base` itself prints as "." and its parent as "..".
std::string step_text(const tervane_io::FlushStep& step, const fs::path& base) {
  // `step.kind` indexes this array, so the order of the words must follow the values of the step's
  // enum.
  static constexpr const char* kinds[] = {"data", "folder", "rename"};
  return std::string(kinds[step.kind]) + " " + step.path.lexically_relative(base).generic_string();
}

// Collects what a shell command prints to standard output. The exit status is dropped and a pipe
// that cannot be opened gives an empty string, so callers have to judge success by the text. Error
// output is included when the command redirects it, as with "2>&1".
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  // Reading stops at the first block of 0 bytes, which means end of output or a read error. A
  // short block is appended with its real length `n`, so stale bytes of the buffer are not taken
  // along.
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// Names come in the archive's index order, which lets a test check the order as well as the set.
// An archive that cannot be opened gives an empty list, so the comparison fails instead of the
// program.
std::vector<std::string> entry_names(const fs::path& file) {
  std::vector<std::string> names;
  auto zip = tervane_archive::zip::Reader::open(file);
  if (!zip) return names;
  for (std::uint64_t i = 0; i < zip->count(); ++i) names.push_back(zip->entry(i)->name);
  return names;
}

// GoogleTest builds a new fixture object for each test, so tests share no folder and may damage
// theirs at will.
class Snapshots : public ::testing::Test {
 protected:
  // Has to stay the first member: the paths below are initialised from it, in declaration order.
  tervane_testkit::TempDir dir_;
  // One level below the temporary directory, so a recursive copy of the root can be placed beside
  // it and does not run into itself.
  fs::path root_ = dir_.path() / "data";
  fs::path game_ = root_ / "profiles" / "pack" / "game";
  // Not made by SetUp. The first `create` makes it; tests that write their own archives before
  // that must create it themselves.
  fs::path folder_ = root_ / "profiles" / "pack" / "snapshots";

  // Gives four restore units: "saves/A", "saves/B", "config" and "options.txt". "servers.dat" is
  // absent on purpose of the expectations below, which list these four.
  const Files before_ = {
      {"saves/A/level.dat", "A level"}, {"saves/A/region/r.0.0.mca", "A region"},
      {"saves/B/level.dat", "B level"}, {"config/mod.toml", "x = 1"},
      {"options.txt", "fov:70"},
  };

  void SetUp() override { lay_out(game_, before_); }

  // The label is padded with spaces so that the listing can show it comes back trimmed. A failure
  // is reported without stopping the test and yields an empty id. The error is read in the
  // streamed message, which GoogleTest evaluates only on failure; reading it from a successful
  // result would be undefined.
  std::string snapshot(const SnapshotScope& scope = SnapshotScope::full(), std::uint64_t time = 1000) {
    auto id = create(root_, "pack", game_, scope, " label ", time);
    EXPECT_TRUE(id) << id.error().message();
    return id.value_or("");
  }
};

// The ids show how names are settled: equal times get the suffixes -2 and -3, whatever the scope,
// while 999 is free and needs none.
TEST_F(Snapshots, CreateListAndDelete) {
  EXPECT_EQ(snapshot(), "snapshot-1000");
  EXPECT_EQ(snapshot(), "snapshot-1000-2");
  EXPECT_EQ(snapshot(SnapshotScope::of_world("B")), "snapshot-1000-3");
  EXPECT_EQ(snapshot(SnapshotScope::full(), 999), "snapshot-999");

  auto listed = list(root_, "pack");
  ASSERT_TRUE(listed) << listed.error().message();
  std::vector<std::string> ids;
  for (const auto& info : *listed) ids.push_back(info.id);
  // Sorted by time and, within time 1000, by the higher suffix first. "snapshot-999" was made last
  // but carries the oldest time, so the order does not come from when the files were written.
  EXPECT_EQ(ids, (std::vector<std::string>{"snapshot-1000-3", "snapshot-1000-2", "snapshot-1000", "snapshot-999"}));
  EXPECT_EQ((*listed)[0].label, "label");
  EXPECT_EQ((*listed)[0].scope, SnapshotScope::of_world("B"));
  EXPECT_EQ((*listed)[0].size, fs::file_size(folder_ / "snapshot-1000-3.zip"));
  // A ZIP local file header has 30 fixed bytes before the entry name, so finding the name at
  // offset 30 proves that the manifest is the first entry in the file itself, not just in the
  // index.
  EXPECT_EQ(file_contents(folder_ / "snapshot-1000.zip").find("snapshot.json"), 30u);

  // Walk order: saves depth first in byte order, then config, options, server list.
  EXPECT_EQ(entry_names(folder_ / "snapshot-1000.zip"),
            (std::vector<std::string>{"snapshot.json", "saves/A/level.dat", "saves/A/region/r.0.0.mca",
                                      "saves/B/level.dat", "config/mod.toml", "options.txt"}));
  // One world's snapshot holds neither the other world nor config and options, so restoring it
  // cannot touch them.
  EXPECT_EQ(entry_names(folder_ / "snapshot-1000-3.zip"),
            (std::vector<std::string>{"snapshot.json", "saves/B/level.dat"}));

  ASSERT_TRUE(delete_snapshot(root_, "pack", "snapshot-1000-2"));
  EXPECT_FALSE(fs::exists(folder_ / "snapshot-1000-2.zip"));
  // Deleting a snapshot that is gone is an error naming the id, not a silent success.
  auto again = delete_snapshot(root_, "pack", "snapshot-1000-2");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "no snapshot or world \"snapshot-1000-2\"");
}

TEST_F(Snapshots, EntriesAreDeflatedWithoutZip64AndDated1980) {
  const std::string id = snapshot();
  const std::string info = run("zipinfo -v '" + (folder_ / (id + ".zip")).string() + "' 2>&1");
  // The exit status is not available from `run`, so a missing tool is recognised by the absence of
  // the heading that zipinfo prints for an entry.
  if (info.find("Central directory entry") == std::string::npos) GTEST_SKIP() << "zipinfo is not installed";
  std::size_t entries = 0;
  // `++at` moves past the start of the match just found; without it `find` would return the same
  // place forever.
  for (std::size_t at = 0; (at = info.find("Central directory entry", at)) != std::string::npos; ++at) ++entries;
  // The manifest plus the five files of `before_`.
  EXPECT_EQ(entries, 6u);
  std::size_t dated = 0;
  for (std::size_t at = 0; (at = info.find("1980 Jan 1 00:00:00", at)) != std::string::npos; ++at) ++dated;
  EXPECT_EQ(dated, entries);
  // 4.5 is the format version an entry must ask for when it uses ZIP64.
  EXPECT_EQ(info.find("4.5"), std::string::npos) << "an entry needs ZIP64";
  EXPECT_EQ(info.find("Zip64"), std::string::npos);
  EXPECT_NE(info.find("compression method:                             deflated"), std::string::npos);
}

TEST_F(Snapshots, RefusalsOfCreate) {
  struct Case {
    SnapshotScope scope;
    std::string message;
  };
  // The first two names are refused for their form, before any question of whether such a world
  // exists; the third is well formed but absent; the fourth exists and holds no regular file.
  const Case cases[] = {
      {SnapshotScope::of_world(".."), "unsafe name \"..\""},
      {SnapshotScope::of_world("a/b"), "unsafe name \"a/b\""},
      {SnapshotScope::of_world("Nowhere"), "no snapshot or world \"Nowhere\""},
      {SnapshotScope::of_world("Empty"), "there is nothing to back up"},
  };
  fs::create_directories(game_ / "saves" / "Empty" / "inner");
  // The target is a real file with content. If links were followed, the world "Empty" would have
  // something to back up and the expected refusal would not come.
  fs::create_symlink(game_ / "options.txt", game_ / "saves" / "Empty" / "link");
  for (const auto& c : cases) {
    auto made = create(root_, "pack", game_, c.scope, "", 5);
    ASSERT_FALSE(made) << c.message;
    EXPECT_EQ(made.error().message(), c.message);
  }
  auto bare = create(root_, "other", dir_.path() / "nothing", SnapshotScope::full(), "", 5);
  ASSERT_FALSE(bare);
  EXPECT_EQ(bare.error().message(), "there is nothing to back up");
  // The refusal comes before the snapshots folder is made, so a failed attempt leaves no empty
  // folder in the profile.
  EXPECT_FALSE(fs::exists(root_ / "profiles" / "other" / "snapshots"));
}

TEST_F(Snapshots, AFileOf4GiBDoesNotFitWithoutZip64) {
  // Creates the file, since `resize_file` needs an existing one.
  std::ofstream(game_ / "saves" / "A" / "huge.bin").close();
  fs::resize_file(game_ / "saves" / "A" / "huge.bin", 4ull << 30);  // sparse: nothing is read
  // 4 << 30 is 4,294,967,296, one more than the largest size a 32-bit ZIP field can hold
  // (4,294,967,295), so the file must be refused rather than stored with a wrong size.
  auto made = create(root_, "pack", game_, SnapshotScope::full(), "", 5);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().kind(), SnapshotError::Kind::Archive) << made.error().message();
  // `is_empty` throws for a missing folder, so this also shows that the folder was made. Neither a
  // finished zip nor its ".tmp" may remain after the failure.
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(Snapshots, ForeignFilesAreNotListed) {
  snapshot();
  // A valid zip without a manifest. The next two are no zip at all, and a manifest of 70,002
  // bytes, which is beyond the `manifest_limit` of 65,536.
  ASSERT_TRUE(tervane_archive::testing::write_zip(folder_ / "plain.zip", {{"a.txt", "a"}}));
  tervane_archive::testing::write_bytes(folder_ / "text.zip", "not a zip");
  ASSERT_TRUE(
      tervane_archive::testing::write_zip(folder_ / "big.zip", {{"snapshot.json", std::string(70'000, ' ') + "{}"}}));
  // A complete snapshot by content, but its name ends in ".tmp", the form a snapshot has while it
  // is being written, so it must not be listed.
  fs::copy_file(folder_ / "snapshot-1000.zip", folder_ / "snapshot-7.zip.tmp");
  auto listed = list(root_, "pack");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().id, "snapshot-1000");
  // Deletion goes by file name and does not ask for a manifest, so a zip that the listing leaves
  // out can still be removed.
  EXPECT_TRUE(delete_snapshot(root_, "pack", "plain"));
  // An instance without a snapshots folder has an empty list, not an error.
  EXPECT_TRUE(list(root_, "missing")->empty());
}

// A snapshot's final name tells it is whole, and a restore deletes the player's originals once
// it commits: neither may stand on bytes a power cut can still take away.
TEST_F(Snapshots, WhatASnapshotPublishesIsOnDiskFirst) {
  std::vector<std::string> created;
  {
    // The block ends this log before the restore below opens its own, which keeps the steps of the
    // two operations apart.
    tervane_io::FlushLog log;
    EXPECT_EQ(snapshot(), "snapshot-1000");
    for (const auto& step : log.steps()) created.push_back(step_text(step, folder_));
  }
  // The first snapshot makes its folder too.
  EXPECT_EQ(created, (std::vector<std::string>{"folder ..", "data snapshot-1000.zip.tmp", "rename snapshot-1000.zip",
                                               "folder ."}));

  tervane_io::FlushLog log;
  auto units = restore(root_, "pack", "snapshot-1000", game_);
  ASSERT_TRUE(units) << units.error().message();
  const fs::path work = restore_dir(root_, "pack", "snapshot-1000");
  std::vector<std::string> restored;
  // Stops after the first rename, which gives the journal its final name. The flushes of the swap
  // that follows are the subject of the next test.
  for (const auto& step : log.steps()) {
    restored.push_back(step_text(step, work));
    if (step.kind == tervane_io::FlushStep::Rename) break;  // the journal
  }
  // File data comes first, then the folders with children before their parents, and the journal
  // last. Once the journal's name exists, a restart may act on it, so the staged tree it speaks of
  // has to be on disk by then.
  EXPECT_EQ(restored, (std::vector<std::string>{
                          "data new/saves/A/level.dat", "data new/saves/A/region/r.0.0.mca",
                          "data new/saves/B/level.dat", "data new/config/mod.toml", "data new/options.txt",
                          "folder new/saves/B", "folder new/saves/A/region", "folder new/saves/A", "folder new/saves",
                          "folder new/config", "folder new", "data restore.json.tmp", "rename restore.json"}));
}

// However a restore ends (committed, undone, or settled at the next start), its journal goes
// only once the names the units were given in the game are on disk: the work folder goes with
// it, and a power cut could otherwise leave neither copy of a unit.
TEST_F(Snapshots, TheUnitsAreInTheGameOnDiskBeforeTheJournalGoes) {
  const std::string id = snapshot();
  const fs::path work = restore_dir(root_, "pack", id);
  // The parents of the four units: "saves" holds the names of both worlds, and "." those of config
  // and options.txt. Moving a unit changes an entry in its parent, so these are the folders that
  // must be flushed.
  const std::vector<std::string> game_folders = {"folder saves", "folder ."};
  // The log only grows during a test block, so a size noted earlier marks a moment, and the steps
  // from that index on are those that came later.
  const auto steps_since = [](const tervane_io::FlushLog& log, std::size_t from, const fs::path& game) {
    std::vector<std::string> steps;
    for (std::size_t i = from; i < log.steps().size(); ++i) steps.push_back(step_text(log.steps()[i], game));
    return steps;
  };
  {
    tervane_io::FlushLog log;
    std::size_t last_move = 0;
    std::vector<std::string> before_commit;
    auto units = restore(root_, "pack", id, game_, {[&](std::string_view point) {
                           // Overwritten after each unit, so when "swap done" arrives it marks the
                           // end of the last move. What is then found between the two is the flush
                           // made before the commit.
                           if (point == "unit swapped") last_move = log.steps().size();
                           if (point == "swap done") before_commit = steps_since(log, last_move, game_);
                         }});
    ASSERT_TRUE(units) << units.error().message();
    EXPECT_EQ(before_commit, game_folders) << "committed";
  }
  {
    tervane_io::FlushLog log;
    std::size_t last_move = 0;
    auto failed = restore(root_, "pack", id, game_, {[&](std::string_view point) {
                            if (point != "unit swapped") return;
                            // `last_move` is still 0 only at the first swapped unit, as staging
                            // has logged steps by then. Removing the staged world B makes the
                            // second unit fail, and the steps logged after the mark belong to the
                            // undoing.
                            if (last_move == 0) fs::remove_all(work / "new" / "saves" / "B");
                            last_move = log.steps().size();
                          }});
    ASSERT_FALSE(failed);
    EXPECT_EQ(steps_since(log, last_move, game_), game_folders) << "undone";
  }
  {
    const fs::path copy = dir_.path() / "copy";
    ASSERT_TRUE(restore(root_, "pack", id, game_, {[&](std::string_view point) {
                          // The copy is made at the first swapped unit only, because later calls
                          // find it present. It holds a journal and a half-done swap, while the
                          // restore in the real root runs on to its end.
                          if (point == "unit swapped" && !present(copy))
                            fs::copy(root_, copy, fs::copy_options::recursive);
                        }}));
    // Opened after the restore has returned, so it holds the steps of the recovery alone and can
    // be read from index 0.
    tervane_io::FlushLog log;
    ASSERT_EQ(recover_interrupted(storage::Layout(copy)).size(), 1u);
    EXPECT_EQ(steps_since(log, 0, copy / "profiles" / "pack" / "game"), game_folders) << "settled at start";
  }
}

TEST_F(Snapshots, RestoreGivesBackTheOldState) {
  const std::string id = snapshot();
  // Play on: A is lost, B changes, C is new, options change, a server list appears.
  fs::remove_all(game_ / "saves" / "A");
  lay_out(game_, {{"saves/B/level.dat", "B changed"},
                  {"saves/C/level.dat", "C"},
                  {"options.txt", "fov:90"},
                  {"servers.dat", "servers"},
                  {"config/new.toml", "new"}});

  auto units = restore(root_, "pack", id, game_);
  ASSERT_TRUE(units) << units.error().message();
  // Units come in the order in which the archive first mentions them, which is the walk order of
  // `create`.
  EXPECT_EQ(*units, (std::vector<std::string>{"saves/A", "saves/B", "config", "options.txt"}));
  // "config/new.toml" is not added to the expectation: config is replaced as one unit, so files
  // added to it since the snapshot go away with the old folder. Worlds are units of their own,
  // which is why "saves/C" stays.
  Files expected = before_;
  expected["saves/C/level.dat"] = "C";  // not in the snapshot: left alone
  expected["servers.dat"] = "servers";  // likewise
  EXPECT_EQ(tree(game_), expected);
  EXPECT_FALSE(present(restore_dir(root_, "pack", id)));
}

TEST_F(Snapshots, HostileEntriesStayInsideTheWorkFolder) {
  fs::create_directories(folder_);
  // Traced to the units expected below: both names that climb out are skipped, a leading slash or
  // drive is dropped, backslashes separate folders, and "saves/X/../Y" becomes "saves/Y". "mods"
  // is no restore unit, and the bare folder entry "saves/Dir/" yields none either.
  ASSERT_TRUE(tervane_archive::testing::write_zip(
      folder_ / "snapshot-1.zip", {{"snapshot.json", R"({"label":"","created":1,"scope":{"kind":"full"}})"},
                                   {"../evil", "x"},
                                   {"saves/../../evil", "x"},
                                   {"/saves/Rooted/level.dat", "rooted"},
                                   {"C:\\config\\drive.toml", "drive"},
                                   {"saves\\Back\\level.dat", "back"},
                                   {"saves/X/../Y/level.dat", "y"},
                                   {"mods/evil.jar", "x"},
                                   {"saves/Dir/", ""}}));
  auto units = restore(root_, "pack", "snapshot-1", game_);
  ASSERT_TRUE(units) << units.error().message();
  EXPECT_EQ(*units, (std::vector<std::string>{"saves/Rooted", "config", "saves/Back", "saves/Y"}));
  EXPECT_FALSE(fs::exists(root_ / "profiles" / "evil"));
  // Read from the game folder, "../evil" and "saves/../../evil" would both land here; the check
  // above covers the level over it.
  EXPECT_FALSE(fs::exists(root_ / "profiles" / "pack" / "evil"));
  EXPECT_FALSE(fs::exists(game_ / "mods"));
  EXPECT_EQ(file_contents(game_ / "config" / "drive.toml"), "drive");
  EXPECT_EQ(file_contents(game_ / "saves" / "Y" / "level.dat"), "y");
  EXPECT_FALSE(fs::exists(game_ / "config" / "mod.toml"));  // the unit was replaced whole
}

TEST_F(Snapshots, LyingAndLockedArchivesAreRefusedBeforeWriting) {
  fs::create_directories(folder_);
  const std::string manifest = R"({"label":"","created":1,"scope":{"kind":"full"}})";
  // 17 entries declaring 4 GiB less two bytes each: beyond the 64 GiB limit.
  std::vector<ZipEntry> huge{{"snapshot.json", manifest}};
  // Each entry really holds 10 bytes; the sizes rewritten below add up to 17 x 4,294,967,294 =
  // 73,014,443,998, against a limit of 68,719,476,736. The declared value stays below 0xFFFFFFFF,
  // which ZIP reserves to point at a ZIP64 field.
  for (int i = 0; i < 17; ++i) huge.push_back({"saves/W/f" + std::to_string(i), std::string(10, 'x')});
  ASSERT_TRUE(tervane_archive::testing::write_zip(folder_ / "snapshot-1.zip", huge));
  for (int i = 0; i < 17; ++i)
    tervane_archive::testing::declare_size(folder_ / "snapshot-1.zip", "saves/W/f" + std::to_string(i), 0xFFFF'FFFEu);
  auto large = restore(root_, "pack", "snapshot-1", game_);
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().message(), "snapshot is larger than the restore limit");

  // Declared smaller than the data: refused while staging, nothing reaches the game.
  ASSERT_TRUE(tervane_archive::testing::write_zip(
      folder_ / "snapshot-2.zip", {{"snapshot.json", manifest}, {"options.txt", std::string(5000, 'z')}}));
  // Declares 10 bytes for data that unpacks to 5000. The total passes the size limit, so the
  // mismatch has to be caught while the entry is being read.
  tervane_archive::testing::declare_size(folder_ / "snapshot-2.zip", "options.txt", 10);
  auto lying = restore(root_, "pack", "snapshot-2", game_);
  ASSERT_FALSE(lying);
  EXPECT_EQ(lying.error().kind(), SnapshotError::Kind::Archive) << lying.error().message();

  // The third field asks for an encrypted entry. The check is left out where the archive library
  // cannot write one.
  if (tervane_archive::testing::write_zip(folder_ / "snapshot-3.zip",
                                          {{"snapshot.json", manifest}, {"options.txt", "x", true}})) {
    auto locked = restore(root_, "pack", "snapshot-3", game_);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().message(), "snapshot archive error: Password required to decrypt file");
  }
  EXPECT_EQ(tree(game_), before_);
  // The second archive got as far as staging, so its work folder must have been removed again. If
  // it stayed, a later restore of that snapshot would be refused.
  EXPECT_FALSE(fs::exists(root_ / "state" / "operations" / "restore-pack-snapshot-2"));

  EXPECT_EQ(restore(root_, "pack", "../x", game_).error().message(), "unsafe name \"../x\"");
  EXPECT_EQ(restore(root_, "pack", "snapshot-9", game_).error().message(), "no snapshot or world \"snapshot-9\"");
  EXPECT_EQ(restore(root_, "pack", "plain", game_).error().kind(), SnapshotError::Kind::NotFound);
  // An empty folder without a journal is enough to block the restore: `restore` does not clear or
  // reuse a work folder it finds, and leaves that to start-up recovery.
  fs::create_directories(restore_dir(root_, "pack", "snapshot-2"));
  ASSERT_TRUE(tervane_archive::testing::write_zip(folder_ / "snapshot-2.zip", {{"snapshot.json", manifest}}));
  EXPECT_EQ(restore(root_, "pack", "snapshot-2", game_).error().message(),
            "an earlier restore is unsettled at " + restore_dir(root_, "pack", "snapshot-2").string());
}

TEST_F(Snapshots, AFailedSwapIsUndone) {
  const std::string id = snapshot();
  lay_out(game_, {{"saves/A/level.dat", "A later"}, {"config/mod.toml", "x = 2"}});
  // The state just before the restore, not the one in the snapshot: undoing must bring back what
  // the player had.
  const Files later = tree(game_);
  const fs::path work = restore_dir(root_, "pack", id);
  int swapped = 0;
  // The staged config vanishes after the first unit went in: the second move fails.
  auto failed = restore(root_, "pack", id, game_, {[&](std::string_view point) {
                          // `++swapped` is evaluated only when the point matches, so it counts
                          // swapped units and not probe calls. "saves/A" is already in the game
                          // here, so the rollback has a finished unit to take out as well as a
                          // held one to put back.
                          if (point == "unit swapped" && ++swapped == 1) fs::remove_all(work / "new" / "saves" / "B");
                        }});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), SnapshotError::Kind::Io) << failed.error().message();
  EXPECT_EQ(tree(game_), later);
  EXPECT_FALSE(present(work));
}

TEST_F(Snapshots, AUnitRecreatedDuringTheSwapKeepsTheWorkFolder) {
  const std::string id = snapshot();
  const fs::path work = restore_dir(root_, "pack", id);
  auto failed = restore(root_, "pack", id, game_, {[&](std::string_view point) {
                          // At this point the live world has been moved to "old/" and its place is
                          // empty. Writing a new world there blocks both the staged unit from
                          // moving in and the original from moving back, and neither may overwrite
                          // the player's new file.
                          if (point == "unit held" && !fs::exists(game_ / "saves" / "A")) {
                            lay_out(game_, {{"saves/A/level.dat", "written anew"}});
                          }
                        }});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), SnapshotError::Kind::RestoreFailed);
  // The message carries the failure of the swap first and that of the rollback after it, then the
  // folder where the original still lies.
  EXPECT_NE(failed.error().message().find(
                "; rollback: saves/A was recreated during the restore); recovery data is kept at " + work.string()),
            std::string::npos)
      << failed.error().message();
  EXPECT_TRUE(fs::exists(work / "restore.json"));

  // The obstacle is still there at the next start, so recovery comes to the same reason and again
  // keeps the folder. Repeating it loses nothing.
  const auto records = recover_interrupted(storage::Layout(root_));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::get<std::string>(records[0].outcome), "saves/A was recreated during the restore");
  EXPECT_TRUE(present(work));
  const RecoveryNote note = recovery_note(records[0]);
  EXPECT_EQ(note.kind, RecoveryNote::Kind::RestoreStuck);
  EXPECT_EQ(note.message(), "the interrupted snapshot restore at " + work.string() +
                                " could not be settled: saves/A was recreated during the restore");
}

// The commit deletes the journal. When that fails the restore is undone at once, so a
// finished restore is never rolled back at a later start.
TEST_F(Snapshots, AJournalThatCannotBeDeletedUndoesTheRestore) {
  const std::string id = snapshot();
  lay_out(game_, {{"saves/A/level.dat", "A later"}});
  const Files later = tree(game_);
  const fs::path work = restore_dir(root_, "pack", id);
  auto failed = restore(root_, "pack", id, game_, {[&](std::string_view point) {
                          if (point != "swap done") return;
                          fs::remove(work / "restore.json");
                          // A folder with a file in it takes the journal's place. Deleting it as a
                          // single file fails whatever the user's rights, which a permission
                          // change would not ensure for root.
                          lay_out(work, {{"restore.json/held", "x"}});
                        }});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), SnapshotError::Kind::Io);
  EXPECT_NE(failed.error().message().find("could not commit the restore"), std::string::npos);
  EXPECT_EQ(tree(game_), later);
  EXPECT_FALSE(present(work));
  // No record means that nothing is left for a later start to roll back.
  EXPECT_TRUE(recover_interrupted(storage::Layout(root_)).empty());
}

TEST_F(Snapshots, TheJournalIsWholeBeforeTheFirstMove) {
  const std::string id = snapshot();
  const fs::path work = restore_dir(root_, "pack", id);
  // Guards against the probe point not being reached, in which case the expectations inside would
  // be skipped and the test would pass without checking anything.
  bool checked = false;
  ASSERT_TRUE(restore(
      root_, "pack", id, game_, {[&](std::string_view point) {
        if (point != "journal written") return;
        checked = true;
        EXPECT_FALSE(fs::exists(work / "restore.json.tmp"));
        // The four units are named before the first one moves, so a stop at any later point finds
        // the unit concerned in the journal.
        EXPECT_EQ(
            file_contents(work / "restore.json"),
            R"({"schema":1,"instance_id":"pack","snapshot":"snapshot-1000","units":["saves/A","saves/B","config","options.txt"]})");
      }}));
  EXPECT_TRUE(checked);
}

// Every state a stopped restore can leave, copied from a real restore at each of its steps,
// is settled by recovery into the game as it was before.
TEST_F(Snapshots, RecoveryUndoesEveryInterruptedStep) {
  const std::string id = snapshot();
  lay_out(game_, {{"saves/A/level.dat", "A later"}, {"saves/B/level.dat", "B later"}, {"options.txt", "later"}});
  const Files later = tree(game_);
  std::vector<fs::path> copies;
  // The point's name is ignored on purpose: a copy is taken at each call, whatever the step.
  ASSERT_TRUE(restore(root_, "pack", id, game_, {[&](std::string_view) {
                        const fs::path copy = dir_.path() / ("copy-" + std::to_string(copies.size()));
                        fs::copy(root_, copy, fs::copy_options::recursive);
                        copies.push_back(copy);
                      }}));
  // "journal written" once, then "unit held" and "unit swapped" for four units, then "swap done":
  // 1 + 8 + 1 = 10. Each unit exists in the game beforehand, so none skips its "unit held".
  ASSERT_EQ(copies.size(), 1u + 4u * 2u + 1u);
  for (const auto& copy : copies) {
    const auto records = recover_interrupted(storage::Layout(copy));
    ASSERT_EQ(records.size(), 1u) << copy;
    const auto* units = std::get_if<std::vector<std::string>>(&records[0].outcome);
    ASSERT_NE(units, nullptr) << std::get<std::string>(records[0].outcome);
    // Four even for the copy taken before the first move: the outcome lists the units of the
    // journal, not those that had been moved.
    EXPECT_EQ(units->size(), 4u);
    EXPECT_EQ(records[0].instance_id, "pack");
    EXPECT_EQ(records[0].snapshot, id);
    // Holds for the copy from "swap done" too. All units are in place there, but the journal still
    // exists, and its deletion is what commits.
    EXPECT_EQ(tree(copy / "profiles" / "pack" / "game"), later) << copy;
    EXPECT_FALSE(present(restore_dir(copy, "pack", id)));
  }
  const RecoveryNote note = recovery_note(Interrupted{std::vector<std::string>{"options.txt"}, "pack", id, {}});
  EXPECT_EQ(note.kind, RecoveryNote::Kind::RestoreRolledBack);
  EXPECT_EQ(note.units, std::vector<std::string>{"options.txt"});
  EXPECT_EQ(note.message(), "the interrupted restore of snapshot \"snapshot-1000\" into instance \"pack\" was undone");
}

TEST_F(Snapshots, RecoveryLeavesWhatItCannotActOn) {
  const storage::Layout layout(root_);
  // Plants a work folder with the given journal and a held original, so that a wrong decision to
  // clean up would show as a lost file.
  const auto journal = [&](std::string name, std::string text) {
    const fs::path folder = layout.operations() / name;
    lay_out(folder, {{"restore.json", std::move(text)}, {"old/options.txt", "held"}});
    return folder;
  };
  struct Case {
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {R"({"schema":2,"instance_id":"pack","snapshot":"s","units":[]})", "restore journal is from a newer launcher"},
      {R"({"schema":1,"instance_id":"../pack","snapshot":"s","units":[]})",
       "restore journal names an unsafe instance id"},
      {R"({"schema":1,"instance_id":"pack","snapshot":"s","units":["saves"]})",
       "restore journal names a path outside the restorable units"},
      {R"({"schema":1,"instance_id":"pack","snapshot":"s","units":["saves/World/region"]})",
       "restore journal names a path outside the restorable units"},
      {R"({"schema":1,"instance_id":"pack","snapshot":"s","units":["../options.txt"]})",
       "restore journal names a path outside the restorable units"},
      {"not json", "restore journal could not be read"},
      {R"({"schema":1,"instance_id":"pack","snap)", "restore journal could not be read"},
  };
  std::vector<fs::path> folders;
  // The folders are named "restore-0" to "restore-6". Digits sort before letters, so in path order
  // their records come first and share the index of their case, with "restore-pack-s" after them.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    folders.push_back(journal("restore-" + std::to_string(i), cases[i].text));
  // A world name with a colon is an ordinary unit.
  lay_out(layout.operations() / "restore-pack-s",
          {{"restore.json", R"({"schema":1,"instance_id":"pack","snapshot":"s","units":["saves/W:1"]})"},
           {"old/saves/W:1/level.dat", "held"}});
  // Staging under way (the journal only ever exists whole): removed without a note.
  lay_out(layout.operations() / "restore-staging", {{"new/options.txt", "x"}, {"restore.json.tmp", "{\"sch"}});

  const auto records = recover_interrupted(layout);
  // One more than the cases, for "restore-pack-s". The staging folder is removed without a record,
  // since without a journal no live unit has been moved.
  ASSERT_EQ(records.size(), std::size(cases) + 1);
  EXPECT_EQ(std::get<std::vector<std::string>>(records.back().outcome), std::vector<std::string>{"saves/W:1"});
  EXPECT_EQ(file_contents(game_ / "saves" / "W:1" / "level.dat"), "held");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(records[i].folder, folders[i]);
    // These folder names do not match their journals either, yet the reason reported is the one of
    // the case, so the checks shown here come before the comparison with the folder name.
    EXPECT_EQ(std::get<std::string>(records[i].outcome), cases[i].reason) << cases[i].text;
    EXPECT_EQ(file_contents(folders[i] / "old" / "options.txt"), "held");
  }
  EXPECT_FALSE(fs::exists(layout.operations() / "restore-staging"));
}

// A journal that reads but does not match what its folder holds (a hand edit, a folder copied
// from another restore) is left with the folder: rolling back by it would lose the player's files.
TEST_F(Snapshots, RecoveryKeepsFilesAJournalDoesNotAccountFor) {
  const storage::Layout layout(root_);
  const fs::path other = root_ / "profiles" / "other" / "game";
  struct Case {
    std::string journal;
    std::string reason;
  };
  const Case cases[] = {
      // Names another game: that game's options would be rolled back to this folder's.
      {R"({"schema":1,"instance_id":"other","snapshot":"s","units":["options.txt"]})",
       "restore journal names another restore than its folder"},
      {R"({"schema":1,"instance_id":"pack","snapshot":"t","units":["options.txt"]})",
       "restore journal names another restore than its folder"},
      // Leaves out the unit whose original is held: removing the folder would lose it.
      {R"({"schema":1,"instance_id":"pack","snapshot":"s","units":[]})",
       "restore work folder holds files its journal does not name"},
  };
  for (const Case& c : cases) {
    const fs::path work = layout.operations() / "restore-pack-s";
    // Each case starts from an empty root; a folder kept by the previous case would otherwise be
    // found again.
    fs::remove_all(root_);
    lay_out(work, {{"restore.json", c.journal}, {"old/options.txt", "original"}});
    lay_out(game_, {{"options.txt", "restored"}});
    lay_out(other, {{"options.txt", "other's own"}});

    const auto records = recover_interrupted(layout);
    ASSERT_EQ(records.size(), 1u) << c.journal;
    const auto* reason = std::get_if<std::string>(&records[0].outcome);
    ASSERT_NE(reason, nullptr) << c.journal;
    EXPECT_EQ(*reason, c.reason);
    EXPECT_EQ(file_contents(work / "old" / "options.txt"), "original") << c.journal;
    // The first journal points at this game. Acting on it would have replaced these options with a
    // file held for "pack".
    EXPECT_EQ(tree(other), (Files{{"options.txt", "other's own"}})) << c.journal;
  }
}

// A rollback that stopped half-way (a failed restore, or a launcher stopped during recovery)
// is run again at the next start; units it already put back must survive the second run.
TEST_F(Snapshots, ARollbackRunTwiceKeepsTheOriginals) {
  const std::string id = snapshot();
  lay_out(game_, {{"saves/A/level.dat", "A later"}, {"options.txt", "later"}});
  const Files later = tree(game_);
  fs::path copy;
  ASSERT_TRUE(restore(root_, "pack", id, game_, {[&](std::string_view point) {
                        if (point != "swap done") return;
                        // Taken with all four units swapped and the journal still in place, which
                        // is the state with the most to undo.
                        copy = dir_.path() / "copy";
                        fs::copy(root_, copy, fs::copy_options::recursive);
                      }}));
  const fs::path copied_work = restore_dir(copy, "pack", id);
  const fs::path copied_game = copy / "profiles" / "pack" / "game";
  // The same units in the same order as in the journal, because `rollback` is told what to undo
  // and does not read the journal itself.
  const std::vector<std::string> units{"saves/A", "saves/B", "config", "options.txt"};
  ASSERT_TRUE(rollback(copied_work, copied_game, units));
  EXPECT_EQ(tree(copied_game), later);
  // "old/" no longer holds the originals now. The second run must not take the units in the game
  // for restored ones and remove them, as there would be no copy left to put back.
  ASSERT_TRUE(rollback(copied_work, copied_game, units));
  EXPECT_EQ(tree(copied_game), later);
  // The record shows that `rollback` leaves the journal and the work folder alone; settling them
  // is up to its caller.
  const auto records = recover_interrupted(storage::Layout(copy));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<std::vector<std::string>>(records[0].outcome));
  EXPECT_EQ(tree(copied_game), later);
}

TEST(SnapshotNames, RestoreUnits) {
  // "saves" alone is no unit, since swapping it would replace worlds that the snapshot does not
  // hold. "saves/W" is one with or without a path below it.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"options.txt", "options.txt"},   {"servers.dat", "servers.dat"}, {"config/a/b.toml", "config"},
      {"saves/W/level.dat", "saves/W"}, {"saves/W", "saves/W"},         {"saves", std::nullopt},
      {"snapshot.json", std::nullopt},  {"mods/a.jar", std::nullopt},
  };
  for (const auto& [path, unit] : cases) EXPECT_EQ(restore_unit(path), unit) << path;
}

// A restore killed at a random moment (SIGKILL: nothing flushed, nothing settled) is settled by
// the next start: the game holds one snapshot's state whole, never a mix and never less. The
// restores run in a fresh process, this test program started again with only the child test
// below selected.
TEST_F(Snapshots, ARestoreKilledAtRandomIsSettledByRecovery) {
  // Enough files that a restore takes a moment, in worlds both snapshots hold.
  Files first;
  Files second;
  for (int world = 0; world < 3; ++world) {
    for (int file = 0; file < 25; ++file) {
      // The content repeats the path, so a file that ended up under another name or world would
      // also be noticed.
      const std::string name = "saves/W" + std::to_string(world) + "/region/r." + std::to_string(file) + ".mca";
      first[name] = "first " + name;
      second[name] = "second " + name;
    }
  }
  first["options.txt"] = "first";
  second["options.txt"] = "second";
  first["config/a.toml"] = "first";
  second["config/a.toml"] = "second";
  // Clears the files laid out by SetUp, so each snapshot holds exactly one of the two states and
  // nothing that could blur the comparison.
  fs::remove_all(game_);
  lay_out(game_, second);
  ASSERT_EQ(snapshot(SnapshotScope::full(), 2), "snapshot-2");
  fs::remove_all(game_);
  lay_out(game_, first);
  ASSERT_EQ(snapshot(SnapshotScope::full(), 1), "snapshot-1");

  std::mt19937 random(std::random_device{}());
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  int interrupted = 0;
  for (int run = 0; run < 20; ++run) {
    const fs::path started = dir_.path() / "started";
    // The marker of the previous pass has to go, or the wait below would end before the new child
    // has started.
    fs::remove(started);
    // Environment and arguments are built before the fork. Between fork and exec a child should
    // keep to async-signal-safe calls, which rules out allocating strings there.
    std::vector<std::string> environment = tervane_testkit::child_test_environment(
        {"TERVANE_RESTORE_CHILD_ROOT=" + root_.string(), "TERVANE_RESTORE_CHILD_STARTED=" + started.string()});
    std::vector<char*> envp = tervane_testkit::exec_list(environment);
    std::string filter = "--gtest_filter=KilledRestoreChild.*";
    // `execve` takes pointers to non-const characters, hence the copy of `program`. The null at
    // the end of `argv` closes the list.
    std::string copy = program;
    char* argv[] = {copy.data(), filter.data(), nullptr};

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // If the exec fails, `_exit` ends the child at once; returning would let a second copy of this
    // test go on and clean up the parent's folders.
    if (child == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDOUT_FILENO);
      ::execve(program.c_str(), argv, envp.data());
      ::_exit(127);
    }
    // Waits for the child's marker, for about two seconds or somewhat more, so that the kill falls
    // into its restores and not into program start.
    for (int wait = 0; wait < 2000 && !fs::exists(started); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Up to 15 ms more, to spread the kill over staging, swap and commit.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15'000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that failed a restore or could not be started exits by itself and is not ended by a
    // signal, so this also shows that its restores had been succeeding.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";

    // No record is a valid result: the kill may have hit staging or the moment between two
    // restores. The root is not reset, so the next pass starts from whatever state this one
    // leaves.
    const auto records = recover_interrupted(storage::Layout(root_));
    for (const auto& record : records) {
      ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(record.outcome))
          << std::get<std::string>(record.outcome);
      ++interrupted;
    }
    const Files now = tree(game_);
    ASSERT_TRUE(now == first || now == second) << "run " << run << " left a mixed game folder";
    // The operations folder may be missing or empty. Anything left in it could make the next
    // child's restore fail as unsettled.
    ASSERT_FALSE(fs::exists(storage::Layout(root_).operations()) && !fs::is_empty(storage::Layout(root_).operations()));
  }
  // Reported and not checked, because how many kills fall between journal and commit depends on
  // timing.
  RecordProperty("rolled_back", interrupted);
}

TEST(KilledRestoreChild, RestoresUntilKilled) {
  const char* root = std::getenv("TERVANE_RESTORE_CHILD_ROOT");
  const char* started = std::getenv("TERVANE_RESTORE_CHILD_STARTED");
  // In an ordinary run the variables are not set and the test skips itself; the loop below would
  // otherwise not end.
  if (!root || !started) GTEST_SKIP() << "started by Snapshots.ARestoreKilledAtRandomIsSettledByRecovery";
  const fs::path game = fs::path(root) / "profiles" / "pack" / "game";
  // The temporary stream is closed at the end of the statement, so the marker is there before the
  // first restore begins.
  std::ofstream(started) << "go";
  for (std::uint64_t i = 0;; ++i) {
    // Alternating the snapshots makes nearly every restore change the whole game, so a half-done
    // swap is visible as a mix of both contents.
    auto units = restore(root, "pack", i % 2 == 0 ? "snapshot-2" : "snapshot-1", game);
    ASSERT_TRUE(units) << units.error().message();
  }
}

}  // namespace
}  // namespace tervane_core::instances::snapshot_files
