#pragma once
// The bytes of a file, for tests that check what the code under test wrote.
//
//   EXPECT_EQ(tervane_testkit::file_contents(dir.path() / "settings.json"), expected);

#include <filesystem>
#include <string>

namespace tervane_testkit {

// Every byte of `file`, unchanged; empty when the file is missing or cannot be read.
std::string file_contents(const std::filesystem::path& file);

}  // namespace tervane_testkit
