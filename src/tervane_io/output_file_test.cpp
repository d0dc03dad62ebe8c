/*
 * Checks file writing against real folders and judges the results by reading the files back, not
 * by the returned code alone. Calls that answer a std::error_code are expected false, as an empty
 * code means success, while a successful std::expected is true. Written files are closed before
 * the read-back, and the refusals by `open` and `create_new` also confirm that the files already
 * there kept their bytes.
 */
#include "tervane_io/output_file.hpp"

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_io {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same here.
std::string written(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The file is opened first and its folders made only when that fails, with the same outcome as
// making them first.
TEST(OutputFile, opens_where_the_folders_are_or_can_be_made) {
  struct Case {
    const char* name;
    const char* path;
    bool truncate;
    const char* expected;  // the file's contents after writing "new", or null for a refusal
  };
  // `present/doc` starts as `olddoc`. Kept, it is written from position 0, so `new` covers `old`
  // and leaves `newdoc`; truncated, only `new` remains.
  const Case cases[] = {
      {"existing file kept", "present/doc", false, "newdoc"},
      {"existing file truncated", "present/doc", true, "new"},
      {"missing folders made", "missing/deeper/doc", true, "new"},
      {"a file where a folder belongs", "blocker/doc", true, nullptr},
      {"a file deeper below a file", "blocker/deeper/doc", true, nullptr},
      // What is written is always a file of our own: never the one a link at its name leads to.
      {"a link at the name, truncating", "link", true, nullptr},
      {"a link at the name, keeping", "link", false, nullptr},
  };
  for (const auto& c : cases) {
    tervane_testkit::TempDir dir;
    dir.write("present/doc", "olddoc");
    dir.write("blocker", "in the way");
    fs::create_symlink(dir.path() / "blocker", dir.path() / "link");
    auto file = OutputFile::open(dir.path() / c.path, c.truncate);
    if (!c.expected) {
      EXPECT_FALSE(file) << c.name;
      // The link leads to `blocker`, so an open that followed it with truncation would empty this
      // file even if it then reported failure.
      EXPECT_EQ(written(dir.path() / "blocker"), "in the way") << c.name;
      continue;
    }
    ASSERT_TRUE(file) << c.name << ": " << file.error().message();
    ASSERT_FALSE(file->write_all(std::string_view("new"))) << c.name;
    ASSERT_FALSE(file->close()) << c.name;
    EXPECT_EQ(written(dir.path() / c.path), c.expected) << c.name;
  }
}

TEST(OutputFile, creates_only_a_new_file) {
  tervane_testkit::TempDir dir;
  dir.write("present", "old");
  fs::create_symlink(dir.path() / "present", dir.path() / "link");
  for (const char* name : {"present", "link"}) {
    auto file = OutputFile::create_new(dir.path() / name);
    ASSERT_FALSE(file) << name;
    EXPECT_EQ(file.error(), std::errc::file_exists) << name;
  }
  // Both names lead to this one file, so a single read covers both attempts.
  EXPECT_EQ(written(dir.path() / "present"), "old");
  auto made = OutputFile::create_new(dir.path() / "new/doc");
  ASSERT_TRUE(made) << made.error().message();
  ASSERT_FALSE(made->write_all(std::string_view("new")));
  ASSERT_FALSE(made->close());
  EXPECT_EQ(written(dir.path() / "new/doc"), "new");
}

TEST(AppendLine, StartsANewLineAfterATornOne) {
  const tervane_testkit::TempDir dir;
  const fs::path log = dir.path() / "log.jsonl";
  ASSERT_FALSE(append_line(log, "one\n"));
  ASSERT_FALSE(append_line(log, "two\n"));
  EXPECT_EQ(written(log), "one\ntwo\n");
  dir.write("torn.jsonl", "one\ntw");
  ASSERT_FALSE(append_line(dir.path() / "torn.jsonl", "three\n"));
  EXPECT_EQ(written(dir.path() / "torn.jsonl"), "one\ntw\nthree\n");
  // Here true means an error: a missing log file is created, its missing folder is not.
  EXPECT_TRUE(append_line(dir.path() / "missing" / "log.jsonl", "x\n"));
}

}  // namespace
}  // namespace tervane_io
