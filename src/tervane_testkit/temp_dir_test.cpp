/*
 * Checks that a temporary folder vanishes with its nested content once its object leaves scope.
 */
#include "tervane_testkit/temp_dir.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tervane_testkit/file_contents.hpp"

namespace tervane_testkit {
namespace {

TEST(TempDir, removes_itself_and_its_content) {
  std::filesystem::path kept;
  {
    TempDir dir;
    kept = dir.path();
    auto file = dir.write("a/b/c.txt", "hello");
    EXPECT_EQ(file_contents(file), "hello");
    // Without write permission on `a`, an ordinary user cannot delete `b` inside it, so removal
    // depends on the destructor restoring that right.
    std::filesystem::permissions(dir.path() / "a",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace tervane_testkit
