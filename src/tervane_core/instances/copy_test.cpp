/*
 * Runs the game copy on small trees in a temporary directory and checks what arrives, what is left
 * out and what is reported. Most tests lay out a source folder, copy it to a sibling and look at
 * the count and the files there. The last one copies ten thousand files into a staged game,
 * cancels part way and discards the staging folder, the way a caller cleans up after an unfinished
 * copy.
 */
#include "tervane_core/instances/copy.hpp"

#include <atomic>
#include <fstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/instances/staged.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances {
namespace {

namespace fs = std::filesystem;

// Having is_cancelled() is enough to select the template overload of copy_game, so tests passing
// this token also cover its wrapping into a CancelCheck.
struct FlagToken {
  std::atomic<bool> flag = false;
  bool is_cancelled() const { return flag.load(); }
};

class CopyTest : public ::testing::Test {
 protected:
  fs::path src() const { return dir_.path() / "src"; }
  fs::path dst() const { return dir_.path() / "dst"; }
  // The content is the file's own relative path, so its size is known from the name: "mods/a.jar"
  // holds 10 bytes.
  void file(const std::string& relative) { dir_.write(fs::path("src") / relative, relative); }

  tervane_testkit::TempDir dir_;
  FlagToken never_;
};

TEST_F(CopyTest, MissingSourceCopiesNothing) {
  auto copied = copy_game(src(), dst(), false, never_);
  ASSERT_TRUE(copied);
  EXPECT_EQ(*copied, 0u);
  EXPECT_FALSE(fs::exists(dst()));
}

TEST_F(CopyTest, SourceThatIsALinkIsRefused) {
  fs::create_directories(dir_.path() / "elsewhere");
  // The link leads to a real folder, so the refusal is due to the link and not to a missing
  // source.
  fs::create_directory_symlink(dir_.path() / "elsewhere", src());
  auto copied = copy_game(src(), dst(), false, never_);
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().message(), "the game folder is a link; it could lead outside the instance");
}

TEST_F(CopyTest, LeavesOutRunLeftoversAndLinks) {
  // The logs folder under config must be copied, because names are left out only at the top level.
  for (const char* f : {"options.txt", "logs/latest.log", "crash-reports/c.txt", "saves/w/level.dat",
                        "config/logs/keep.txt", "mods/a.jar"}) {
    file(f);
  }
  fs::create_directories(dir_.path() / "outside");
  dir_.write("outside/secret.txt", "s");
  fs::create_directory_symlink(dir_.path() / "outside", src() / "linked");
  fs::create_symlink(src() / "options.txt", src() / "mods" / "link.jar");

  auto copied = copy_game(src(), dst(), false, never_);
  ASSERT_TRUE(copied) << copied.error().message();
  // options.txt, config/logs/keep.txt and mods/a.jar; links and folders are not counted.
  EXPECT_EQ(*copied, 3u);
  EXPECT_TRUE(fs::exists(dst() / "options.txt"));
  EXPECT_TRUE(fs::exists(dst() / "config/logs/keep.txt"));
  EXPECT_TRUE(fs::exists(dst() / "mods/a.jar"));
  for (const char* absent : {"logs", "crash-reports", "saves", "linked", "mods/link.jar"}) {
    // symlink_status looks at the entry itself. Plain exists follows links, so a copied link with
    // a missing target would pass as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dst() / absent))) << absent;
  }

  // A fresh destination keeps the first copy's files out of the check; the one file more is the
  // world's level.dat.
  auto with_worlds = copy_game(src(), dir_.path() / "dst2", true, never_);
  EXPECT_EQ(*with_worlds, 4u);
  EXPECT_TRUE(fs::exists(dir_.path() / "dst2/saves/w/level.dat"));
}

// The bytes the copy will take are measured by its own rules (no worlds, no logs, no links),
// then counted up file by file to the whole.
TEST_F(CopyTest, ReportsItsBytesFileByFileUpToTheMeasuredWhole) {
  for (const char* f : {"options.txt", "logs/latest.log", "saves/w/level.dat", "mods/a.jar", "mods/b.jar"}) file(f);
  fs::create_symlink(src() / "options.txt", src() / "mods" / "link.jar");
  // 11 + 10 + 10 = 31 bytes; the log, the world and the link add nothing.
  const std::uint64_t whole = std::string("options.txt").size() + std::string("mods/a.jar").size() +
                              std::string("mods/b.jar").size();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
  auto copied = copy_game(src(), dst(), false, never_,
                          [&](std::uint64_t done, std::uint64_t total) { told.emplace_back(done, total); });
  ASSERT_TRUE(copied) << copied.error().message();
  ASSERT_EQ(told.size(), 4u);  // the start, then each of the three files
  EXPECT_EQ(told.front(), (std::pair<std::uint64_t, std::uint64_t>{0, whole}));
  EXPECT_EQ(told.back(), (std::pair<std::uint64_t, std::uint64_t>{whole, whole}));
  // Folder order is not fixed, so the steps between are not compared with exact numbers. No file
  // is empty, so each report must be larger than the one before, while the total stays as
  // measured.
  for (std::size_t i = 1; i < told.size(); ++i) {
    EXPECT_GT(told[i].first, told[i - 1].first);
    EXPECT_EQ(told[i].second, whole);
  }
}

// The name decides before the type is looked at, so a regular file called saves is treated like
// the folder.
TEST_F(CopyTest, PlainFileNamedSavesIsLeftOutToo) {
  file("saves");
  file("a.txt");
  EXPECT_EQ(copy_game(src(), dst(), false, never_).value(), 1u);
  EXPECT_FALSE(fs::exists(dst() / "saves"));
}

TEST_F(CopyTest, CancelledLargeCopyStopsBetweenFilesAndLeavesNothingWhenDiscarded) {
  const int files = 10'000;
  // Spread over 100 folders, the files make the cancellation fall deep in the recursion, so it has
  // to travel back up through every level.
  for (int folder = 0; folder < 100; ++folder) {
    const fs::path sub = src() / "config" / std::to_string(folder);
    fs::create_directories(sub);
    for (int i = 0; i < files / 100; ++i) std::ofstream(sub / std::to_string(i)) << i;
  }
  auto store = InstanceStore::open(dir_.path() / "data");
  ASSERT_TRUE(store);
  auto staged = Staged::claim(*store, "copy", "Copy");
  ASSERT_TRUE(staged);

  int asked = 0;
  // The check answers false 2,500 times and true on the next call. Folders are asked about too: 24
  // full folders take 24 × 101 = 2,424 checks, "config" one, and the last 75 go to one more folder
  // and 74 of its files. That makes 2,474 files copied.
  auto copied = copy_game(src(), staged->game_dir(), false, CancelCheck([&] { return ++asked > 2500; }));
  ASSERT_FALSE(copied);
  EXPECT_TRUE(copied.error().is_cancelled());
  EXPECT_EQ(copied.error().message(), "operation was cancelled");
  EXPECT_EQ(asked, 2501) << "one check per entry, none after the cancellation";

  std::uint64_t done = 0;
  // Files copied before the cancellation stay in place until the caller discards them; the bool
  // adds one for each regular file.
  for (const auto& entry : fs::recursive_directory_iterator(staged->game_dir())) done += entry.is_regular_file();
  EXPECT_GT(done, 2000u);
  EXPECT_LT(done, 2500u);

  // The path is kept first, because discard is called on the moved object, which should not be
  // asked for it afterwards.
  const fs::path folder = staged->folder();
  std::move(*staged).discard();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::is_empty(dir_.path() / "data/state/operations"));
}

}  // namespace
}  // namespace tervane_core::instances
