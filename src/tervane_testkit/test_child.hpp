#pragma once
// Running this test program again, as a child process, on some of its own tests (a kill test's
// victim, a second program on one folder):
//
//   auto environment = tervane_testkit::child_test_environment({"TERVANE_CHILD_ROOT=" + root});
//   // execve the program with "--gtest_filter=TheChild.*" and this environment

#include <initializer_list>
#include <string>
#include <vector>

namespace tervane_testkit {

// This process's environment ("NAME=value" entries) and `extra` after it, less the shard a test
// runner gave this process: the child must run the tests its filter names, whichever shard
// they fall in.
std::vector<std::string> child_test_environment(std::initializer_list<std::string> extra);

}  // namespace tervane_testkit
