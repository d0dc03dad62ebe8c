#pragma once
// The bytes of a file, for tests that check what the code under test wrote.
//
//   EXPECT_EQ(tervane_testkit::file_contents(dir.path() / "settings.json"), expected);

#include <filesystem>
#include <map>
#include <string>

namespace tervane_testkit {

// Every byte of `file`, unchanged; empty when the file is missing or cannot be read.
std::string file_contents(const std::filesystem::path& file);

// Relative path (with "/" separators) to content.
using FileTree = std::map<std::string, std::string>;

// Every regular file below `folder` with its content, links left out; with `folders`, every
// folder too, as "name/" with empty content. Empty when `folder` is missing.
FileTree file_tree(const std::filesystem::path& folder, bool folders = false);

// Writes each file of `files` below `folder`, making the folders it needs.
void lay_out(const std::filesystem::path& folder, const FileTree& files);

}  // namespace tervane_testkit
