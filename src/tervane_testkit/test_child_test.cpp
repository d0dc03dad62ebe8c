/*
 * Checks the environment copy by setting variables in this very process around one call, and the
 * pointer list by comparing addresses.
 */
#include "tervane_testkit/test_child.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_testkit {
namespace {

TEST(ChildTestEnvironment, KeepsThisProcesssVariablesAddsTheExtrasAndDropsTheShard) {
  ::setenv("GTEST_TOTAL_SHARDS", "4", 1);
  ::setenv("GTEST_SHARD_INDEX", "2", 1);
  ::setenv("TERVANE_CHILD_KEPT", "yes", 1);
  // The result owns its strings, so the variables can be unset before anything is checked.
  const std::vector<std::string> environment = child_test_environment({"TERVANE_CHILD_ROOT=/tmp/a b"});
  ::unsetenv("GTEST_TOTAL_SHARDS");
  ::unsetenv("GTEST_SHARD_INDEX");
  ::unsetenv("TERVANE_CHILD_KEPT");

  const auto has = [&](const std::string& entry) { return std::ranges::find(environment, entry) != environment.end(); };
  EXPECT_TRUE(has("TERVANE_CHILD_KEPT=yes"));
  // The extra is last because extras go in after everything inherited.
  EXPECT_EQ(environment.back(), "TERVANE_CHILD_ROOT=/tmp/a b");
  EXPECT_FALSE(std::ranges::any_of(environment, [](const std::string& entry) {
    return entry.starts_with("GTEST_TOTAL_SHARDS=") || entry.starts_with("GTEST_SHARD_INDEX=");
  }));
}

TEST(ChildTestEnvironment, TheExecListPointsAtEachEntryAndEndsInNull) {
  std::vector<std::string> entries{"A=1", "B=two"};
  const std::vector<char*> list = exec_list(entries);
  ASSERT_EQ(list.size(), 3u);
  // Both sides are char pointers, so this compares addresses, not text: the list must point into
  // `entries`, not at copies.
  EXPECT_EQ(list[0], entries[0].data());
  EXPECT_EQ(list[1], entries[1].data());
  EXPECT_EQ(list[2], nullptr);
}

}  // namespace
}  // namespace tervane_testkit
