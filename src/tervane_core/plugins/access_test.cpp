/*
 * Runs the access functions on real files in a temporary folder that holds a root, "game", and a
 * neighbour, "secret", which no call may reach. The tests hand in paths with "..", NUL bytes or
 * links and expect a permission error, then check what missing files, size limits and paging give
 * back. One test moves a link in and out of the path from a second thread while reads run.
 */
#include "tervane_core/plugins/access.hpp"

#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::plugins::access {
namespace {

namespace fs = std::filesystem;
using tervane_plugin_api::plugin::Permission;

void put(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

Manifest reading(std::vector<std::string> folders) {
  Manifest manifest;
  for (auto& folder : folders) manifest.permissions.push_back(Permission{Permission::ReadFiles{std::move(folder)}});
  return manifest;
}

// Only a permission error counts, so a path that merely fails to exist does not pass for a
// refusal.
bool denied(const auto& result) { return !result && result.error().is(PluginError::Kind::PermissionDenied); }

class Confined : public ::testing::Test {
 protected:
  // Must stay above `root` and `outside`: members are initialised in order of declaration, and
  // both paths are built from this one.
  tervane_testkit::TempDir dir;
  fs::path root = dir.path() / "game";
  fs::path outside = dir.path() / "secret";

  void SetUp() override {
    put(root / "saves/w/level.dat", "level");
    put(root / "saves2/x", "x");
    put(root / "a/b", "ab");
    put(outside / "key", "secret");
  }
};

TEST_F(Confined, ReadGrantsCompareWholeComponents) {
  const auto saves = reading({"saves"});
  EXPECT_EQ(text(*read(root, saves, "saves/w/level.dat")), "level");
  // "saves2" begins with the text "saves" but is a different component.
  EXPECT_TRUE(denied(read(root, saves, "saves2/x")));
  // An empty folder grants the whole root, whereas a manifest without permissions, below, grants
  // nothing.
  EXPECT_EQ(text(*read(root, reading({""}), "saves2/x")), "x");
  EXPECT_TRUE(denied(read(root, Manifest{}, "saves/w/level.dat")));
}

TEST_F(Confined, OnlyPlainRelativePathsAreRead) {
  const auto all = reading({""});
  EXPECT_EQ(text(*read(root, all, "a/./b")), "ab");
  // The first path would end at the existing "a/b", yet ".." alone is reason to refuse it.
  for (const char* refused : {"a/../a/b", "/a/b", "../secret/key"})
    EXPECT_TRUE(denied(read(root, all, refused))) << refused;
}

// The system cuts a name at its first NUL byte, so "..\0" would step out of the granted folder
// and then out of the root.
TEST_F(Confined, NulBytesInNamesAreRefused) {
  using namespace std::string_view_literals;
  const auto saves = reading({"saves"});
  // The sv suffix keeps the NUL bytes; a plain C string would end at the first one and the test
  // would check a shorter path.
  const auto escape = "saves/..\0/..\0/secret/key"sv;
  EXPECT_TRUE(denied(read(root, saves, escape)));
  EXPECT_TRUE(denied(read_info(root, saves, escape)));
  EXPECT_TRUE(denied(read_range(root, saves, escape, 0, 10)));
  EXPECT_TRUE(denied(stat(root, saves, escape)));
  EXPECT_TRUE(denied(list(root, saves, "saves/..\0/..\0"sv)));
  EXPECT_TRUE(denied(list_dir(root, saves, "saves/..\0"sv, std::nullopt, 10)));
  EXPECT_TRUE(denied(resolve(root, saves, "saves/w\0x"sv)));

  Manifest writing;
  writing.permissions.push_back(Permission{Permission::WriteFiles{"cfg", "*.json"}});
  // Compared as text, the name ends in ".json" and fits the pattern, but the system would open
  // "options.txt".
  EXPECT_TRUE(denied(resolve_write(root, writing, "cfg/options.txt\0.json"sv)));
}

TEST_F(Confined, LinksAreRefusedAnywhereOnThePath) {
  const auto all = reading({""});
  fs::create_directory_symlink(outside, root / "out");
  fs::create_symlink(root / "a/b", root / "inside-link");
  EXPECT_TRUE(denied(read(root, all, "out/key")));
  EXPECT_TRUE(denied(read(root, all, "inside-link")));  // even pointing inside the root
  EXPECT_TRUE(denied(stat(root, all, "inside-link")));
  EXPECT_TRUE(denied(list(root, all, "out")));
  EXPECT_TRUE(denied(resolve(root, all, "out/key")));
  // Naming a link is an error, but while listing a folder links are left out quietly.
  EXPECT_EQ(*list(root, all, ""), (std::vector<std::string>{"a/b", "saves/w/level.dat", "saves2/x"}));
}

// A thread keeps swapping a folder with a link to outside the root while reads run: the link
// must never be followed, whenever it lands.
TEST_F(Confined, ALinkSwappedInDuringReadsIsNeverFollowed) {
  const auto all = reading({""});
  put(root / "swap/key", "inside");
  put(outside / "swap-target/key", "secret");
  std::atomic<bool> stop = false;
  std::thread racer([&] {
    const auto real = root / "swap";
    const auto parked = root / "parked";
    const auto link = root / "link";
    fs::create_directory_symlink(outside / "swap-target", link);
    while (!stop) {
      std::error_code ignored;
      // One round moves the folder aside, puts the link in its place, takes the link away and
      // restores the folder. In between the name is missing altogether.
      fs::rename(real, parked, ignored);
      fs::rename(link, real, ignored);  // the link now stands where the folder was
      fs::rename(real, link, ignored);
      fs::rename(parked, real, ignored);
    }
  });
  int refused = 0;
  for (int i = 0; i < 3000; ++i) {
    auto got = read(root, all, "swap/key");
    // A read may fail, since the name can be missing or be a link at that moment. What it must
    // never do is return "secret".
    ASSERT_TRUE(!got || text(*got) == "inside") << "read through the link: " << text(*got);
    auto info = read_info(root, all, "swap/key");
    ASSERT_TRUE(!info || text(info->bytes) == "inside");
    if (!got) ++refused;
  }
  stop = true;
  racer.join();
  SUCCEED() << refused << " reads refused";
}

TEST_F(Confined, MissingPartsAndFilesAlongThePath) {
  const auto all = reading({""});
  // resolve accepts names that do not exist yet, while read on the same path reports the missing
  // file.
  EXPECT_EQ(*resolve(root, all, "none/x/y"), root / "none/x/y");
  EXPECT_EQ(read(root, all, "none/x/y").error().to_string(), "No such file or directory");
  EXPECT_EQ(read(root, all, "a/b/c").error().to_string(), (root / "a/b").string() + " is a file, not a folder");
  // A folder can be opened for reading, so it is the file type check after opening that refuses
  // it.
  EXPECT_EQ(read(root, all, "saves").error().to_string(), "not a file");
  EXPECT_FALSE(*stat(root, all, "none"));
  EXPECT_FALSE(*stat(root, all, "saves"));
  EXPECT_EQ(stat(root, all, "a/b")->value().len, 2u);
  EXPECT_TRUE(list(root, all, "a/b")->empty());
  EXPECT_TRUE(list(root, all, "none")->empty());
  EXPECT_EQ(*list(root, all, "saves/w"), std::vector<std::string>{"saves/w/level.dat"});
}

TEST_F(Confined, RangesAreCappedBeforeThePathIsLookedAt) {
  const auto all = reading({""});
  // The manifest grants nothing, yet the complaint is about the range, which proves that the
  // length is checked first.
  EXPECT_EQ(read_range(root, Manifest{}, "a/b", 0, range_limit + 1).error().to_string(), "range is too large");
  EXPECT_TRUE(read_range(root, all, "a/b", 0, range_limit));
  // "a/b" holds two bytes, so offset 2 is already the end and gives an empty result, not an error.
  EXPECT_TRUE(read_range(root, all, "a/b", 2, 5)->empty());
  EXPECT_EQ(text(*read_range(root, all, "a/b", 1, 5)), "b");
}

TEST_F(Confined, ReadsHoldNoMoreThanTheFile) {
  const auto all = reading({""});
  put(root / "small", "7 bytes");
  auto whole = read(root, all, "small");
  ASSERT_TRUE(whole);
  EXPECT_EQ(text(*whole), "7 bytes");
  // The buffer follows the file's 7 bytes and not the limit of 33,554,432.
  EXPECT_LT(whole->capacity(), 4096u);
  auto range = read_range(root, all, "small", 2, range_limit);
  ASSERT_TRUE(range);
  EXPECT_EQ(text(*range), "bytes");
  // Five bytes remain from offset 2, so a request for the full range limit still starts with a
  // buffer of 6.
  EXPECT_LT(range->capacity(), 4096u);

  put(root / "large", "");
  // Sets the length without writing the content; the size alone must lead to the refusal.
  fs::resize_file(root / "large", whole_file_limit + 1);
  EXPECT_EQ(read(root, all, "large").error().to_string(), "file is too large");
}

TEST_F(Confined, FolderPagesFollowTheCursor) {
  const auto all = reading({""});
  for (const char* name : {"p/c", "p/a", "p/b"}) put(root / name, "");
  fs::create_directory(root / "p/d");
  // Size 0 is raised to 1, so the page holds "a" and names it as the cursor.
  auto first = *list_dir(root, all, "p", std::nullopt, 0);
  ASSERT_EQ(first.entries.size(), 1u);
  EXPECT_EQ(first.entries[0].name, "a");
  EXPECT_EQ(first.next, "a");
  // The cursor "b" is excluded, which leaves c and the folder d.
  auto rest = *list_dir(root, all, "p", "b", 5'000);
  ASSERT_EQ(rest.entries.size(), 2u);
  EXPECT_EQ(rest.entries[1].name, "d");
  EXPECT_TRUE(rest.entries[1].is_dir);
  EXPECT_FALSE(rest.next);
  EXPECT_TRUE(list_dir(root, all, "missing", std::nullopt, 10)->entries.empty());
}

TEST(WriteGrant, MatchesFolderAndNamePattern) {
  tervane_testkit::TempDir dir;
  Manifest manifest;
  manifest.permissions.push_back(Permission{Permission::WriteFiles{"cfg", "*.json"}});
  EXPECT_TRUE(resolve_write(dir.path(), manifest, "cfg/a.json"));
  EXPECT_TRUE(resolve_write(dir.path(), manifest, "cfg/sub/b.json"));
  // The granted folder itself is not a file below it.
  EXPECT_TRUE(denied(resolve_write(dir.path(), manifest, "cfg")));
  EXPECT_TRUE(denied(resolve_write(dir.path(), manifest, "cfg/a.json5")));
  EXPECT_TRUE(denied(resolve_write(dir.path(), manifest, "other/a.json")));
  // Only the first "*" is a wildcard: the name must begin with "a" and end with the literal "b*c".
  EXPECT_TRUE(name_matches("a*b*c", "aXb*c"));
  EXPECT_FALSE(name_matches("a*b*c", "aXbYc"));
  EXPECT_FALSE(name_matches("ab*ba", "aba"));
}

}  // namespace
}  // namespace tervane_core::plugins::access
