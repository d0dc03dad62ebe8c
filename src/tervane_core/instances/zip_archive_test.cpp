/*
 * Tests how stored zip names become safe relative paths, and how the archive writer reports
 * failures. The writer tests share one pattern: create the archive, queue entries, then call
 * `finish`, where errors from the queued work are expected to surface.
 */
#include "tervane_core/instances/zip_archive.hpp"

#include <optional>

#include <gtest/gtest.h>

#include "tervane_core/instances/zip_test_support.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances::zip_archive {
namespace {

namespace fs = std::filesystem;

TEST(ZipNames, EnclosedNames) {
  // Pairs a stored name with the path expected from it, or none where it must be refused. A
  // leading root or drive is dropped and backslashes become slashes. A `..` may cancel an earlier
  // part, but not climb above the start.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"saves/W/level.dat", "saves/W/level.dat"},
      {"/etc/passwd", "etc/passwd"},
      {"C:\\config\\a.toml", "config/a.toml"},
      {"c:/x", "x"},
      {"saves\\W\\level.dat", "saves/W/level.dat"},
      {"a/./b//c/", "a/b/c"},
      {"a/../b", "b"},
      {"../evil", std::nullopt},
      {"a/../../evil", std::nullopt},
      {"a/C:/b", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
      {"./", std::nullopt},
      {"", std::nullopt},
      {"a:b/c", "a:b/c"},
  };
  for (const auto& [stored, expected] : cases) EXPECT_EQ(enclosed_name(stored), expected) << stored;
  EXPECT_TRUE(is_folder_name("a/"));
  EXPECT_TRUE(is_folder_name("a\\"));
  EXPECT_FALSE(is_folder_name("a"));
}

TEST(ZipWriter, ACheckBeforeAFileEndsTheArchiveWithItsError) {
  tervane_testkit::TempDir dir;
  const fs::path source = dir.write("a.txt", "a");
  const fs::path file = dir.path() / "out.zip";
  auto zip = Writer::create(file, {});
  ASSERT_TRUE(zip);
  ASSERT_TRUE(zip->add_bytes("first", "1"));
  ASSERT_TRUE(zip->add_file("second", source));
  int checks = 0;
  // The check is set after both entries were added, yet must run for each of them, so a count of 2
  // places the checks inside `finish`.
  zip->before_each([&]() -> std::optional<ZipError> {
    if (++checks == 2) return ZipError{"stopped", {}};
    return std::nullopt;
  });
  auto finished = zip->finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().text, "stopped");
  EXPECT_EQ(checks, 2);
}

TEST(ZipWriter, AMissingSourceIsAFileError) {
  tervane_testkit::TempDir dir;
  const fs::path file = dir.path() / "out.zip";
  auto zip = Writer::create(file, {});
  ASSERT_TRUE(zip);
  // Adding a path that does not exist succeeds; the missing file is reported only by `finish`.
  ASSERT_TRUE(zip->add_file("gone", dir.path() / "gone.txt"));
  auto finished = zip->finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().code, std::errc::no_such_file_or_directory) << finished.error().text;
  EXPECT_FALSE(Writer::create(dir.path() / "no" / "such" / "folder.zip", {}));
}

}  // namespace
}  // namespace tervane_core::instances::zip_archive
