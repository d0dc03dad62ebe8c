#pragma once
// Running this test program again, as a child process, on some of its own tests (a kill test's
// victim, a second program on one folder):
//
//   auto environment = tervane_testkit::child_test_environment({"TERVANE_CHILD_ROOT=" + root});
//   auto envp = tervane_testkit::exec_list(environment);
//   // execve the program with "--gtest_filter=TheChild.*" and envp.data()

#include <initializer_list>
#include <string>
#include <vector>

namespace tervane_testkit {

// This process's environment ("NAME=value" entries) and `extra` after it, less the shard a test
// runner gave this process: the child must run the tests its filter names, whichever shard
// they fall in.
std::vector<std::string> child_test_environment(std::initializer_list<std::string> extra);

// The null-ended list of pointers into `entries` that execve takes; `entries` must outlive it.
std::vector<char*> exec_list(std::vector<std::string>& entries);

}  // namespace tervane_testkit
