#include "tervane_testkit/nginx_server.hpp"

#include <signal.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"

namespace tervane_testkit {
namespace {

TEST(NginxServer, OneThatNeverActsOnItsStopIsKilledAndReaped) {
  // A stopped process holds the stop signal unseen, as nginx does when the signal lands just
  // before it waits for events: the server must still go, not hold the test for ever.
  TestAuthority authority;
  TempDir www;
  pid_t pid = -1;
  {
    NginxServer nginx(www.path(), authority);
    pid = nginx.pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  }
  errno = 0;
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace tervane_testkit
