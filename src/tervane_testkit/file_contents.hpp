#pragma once
// The bytes of a file, for tests that check what the code under test wrote.
//
//   EXPECT_EQ(tervane_testkit::file_contents(dir.path() / "settings.json"), expected);

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace tervane_testkit {

// Every byte of `file`, unchanged; empty when the file is missing or cannot be read.
std::string file_contents(const std::filesystem::path& file);

// Relative path (with "/" separators) to content.
using FileTree = std::map<std::string, std::string>;

// Every regular file below `folder` with its content, links left out; with `folders`, every
// folder too, as "name/" with empty content. Empty when `folder` is missing.
FileTree file_tree(const std::filesystem::path& folder, bool folders = false);

// Writes `bytes` as `file`, making the folders it needs.
void write_file(const std::filesystem::path& file, std::string_view bytes);

// What a path holds on disk, links not followed: its kind, permission bits, and the bytes of a
// regular file or the target of a link.
struct DiskNode {
  std::filesystem::file_type type = std::filesystem::file_type::none;
  std::filesystem::perms permissions = std::filesystem::perms::none;
  std::string bytes;
  friend bool operator==(const DiskNode&, const DiskNode&) = default;
};
using DiskTree = std::map<std::string, DiskNode>;

// Every path below `root` (relative, with "/" separators) but those at and below `skip`; empty
// when `root` is missing. Throws on a folder that cannot be read.
DiskTree disk_snapshot(const std::filesystem::path& root, const std::filesystem::path& skip = {});

// Every path below `root`, links and folders included, as "l" for a link, "d" for a folder,
// "f" and the content for a regular file and "?" for anything else: what a test compares to
// show that nothing under `root` changed.
FileTree tree_snapshot(const std::filesystem::path& root);

// Writes each file of `files` below `folder`, making the folders it needs.
void lay_out(const std::filesystem::path& folder, const FileTree& files);

}  // namespace tervane_testkit
