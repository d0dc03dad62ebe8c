/*
 * Checks the measuring and clearing of the data folder against real files in a fresh temporary
 * folder for each test. File contents have chosen lengths, so the expected sums can be worked out
 * by hand. After clearing, the tests look at the byte count or the failure, and also at what is
 * still on disk.
 */
#include "tervane_core/diagnostics/disk.hpp"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::diagnostics::disk {
namespace {

namespace fs = std::filesystem;

TEST(Disk, PartsAreMeasuredWithoutFollowingLinks) {
  tervane_testkit::TempDir dir;
  const auto root = dir.path() / "data";
  dir.write("data/profiles/a/game/options.txt", std::string(100, 'x'));
  dir.write("data/meta/versions/1.20.1/1.20.1.json", std::string(1000, 'x'));
  dir.write("data/runtimes/java-17/release", std::string(10, 'x'));
  dir.write("data/cache/content.sqlite", std::string(7, 'x'));
  dir.write("elsewhere/huge.bin", std::string(50'000, 'x'));
  fs::create_symlink(dir.path() / "elsewhere", root / "profiles/a/game/link");
  // The link counts the length of its target path, which depends on where the temporary folder
  // lies, so it is read back.
  const auto link_length = fs::read_symlink(root / "profiles/a/game/link").native().size();
  EXPECT_EQ(measure(root), (StorageUsage{100 + link_length, 1000, 10, 7}));

  dir.write("data/meta/natives/1.20.1/liblwjgl.so", std::string(300, 'x'));
  // The 300 bytes of natives join the 7 of cache, while shared stays at 1000.
  EXPECT_EQ(measure(root), (StorageUsage{100 + link_length, 1000, 10, 307}));
  EXPECT_EQ(directory_size(root / "missing"), 0u);
}

TEST(Disk, ClearingRemovesCacheAndNativesWhole) {
  tervane_testkit::TempDir dir;
  const auto& root = dir.path();
  // The fallback 99 tells an error apart from a success that freed 0.
  EXPECT_EQ(clear_cache(root, {}).value_or(99), 0u);
  dir.write("cache/a", std::string(5, 'x'));
  dir.write("meta/natives/x/b", std::string(6, 'x'));
  dir.write("meta/libraries/c", "keep");
  // 5 bytes from cache plus 6 from natives; the library file is not counted.
  EXPECT_EQ(clear_cache(root, {}).value_or(0), 11u);
  EXPECT_FALSE(fs::exists(root / "cache"));
  EXPECT_FALSE(fs::exists(root / "meta/natives"));
  EXPECT_TRUE(fs::exists(root / "meta/libraries/c"));
}

TEST(Disk, ClearingKeepsTheOpenDatabasesAndTheirSiblings) {
  tervane_testkit::TempDir dir;
  const auto& root = dir.path();
  dir.write("cache/content.sqlite", "db");
  dir.write("cache/content.sqlite-wal", "wal");
  dir.write("cache/content.sqlite.old", "gone");
  dir.write("cache/skin-textures/a.png", "12345");
  const std::vector<fs::path> kept{root / "cache/content.sqlite"};
  // "gone" gives 4 and "12345" gives 5; the database and its wal file stay and add nothing.
  EXPECT_EQ(clear_cache(root, kept).value_or(0), 9u);
  EXPECT_TRUE(fs::exists(root / "cache/content.sqlite"));
  EXPECT_TRUE(fs::exists(root / "cache/content.sqlite-wal"));
  EXPECT_FALSE(fs::exists(root / "cache/content.sqlite.old"));
  EXPECT_FALSE(fs::exists(root / "cache/skin-textures"));
}

TEST(Disk, AFailedRemovalStopsBeforeTheNatives) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  tervane_testkit::TempDir dir;
  const auto& root = dir.path();
  dir.write("cache/inner/a", "x");
  dir.write("meta/natives/x/b", "y");
  // Without write permission the folder can still be listed and measured, but the file in it
  // cannot be unlinked.
  fs::permissions(root / "cache/inner", fs::perms::owner_read | fs::perms::owner_exec);
  auto cleared = clear_cache(root, {});
  // Restored before the assertion, which leaves the test on failure, so the folder can be deleted
  // either way.
  fs::permissions(root / "cache/inner", fs::perms::owner_all);
  ASSERT_FALSE(cleared);
  EXPECT_TRUE(fs::exists(root / "meta/natives/x/b"));
}

}  // namespace
}  // namespace tervane_core::diagnostics::disk
