// Game installs through the launcher service and their retry actions run again, against the
// game mirror on loopback.
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/launcher_service/activity_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/retry_operations.hpp"
#include "tervane_core/launching/launch_test_support.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::launcher_service {
namespace {

using activity::RetryAction;
using activity::TaskOutcome;
using instances::Loader;

// Runs an install and a runtime change through retry_task() and checks that each becomes a
// finished task carrying the action it was started with, while refused retries leave no task
// behind.
TEST(InstallRetry, RetriedInstallsAndChangesRunAsNewTasks) {
  tervane_testkit::TestAuthority authority;
  tervane_testkit::GameMirrorServer mirror(authority);
  tervane_testkit::TempDir dir;
  // Written before the service opens, so that the account is already selected in the root it
  // reads.
  dir.write("settings.json", R"({"schema": 1, "accounts": [{"name": "Steve"}], "selected_account": "Steve"})");
  LauncherServiceOptions options;
  options.root = dir.path();
  // The endpoints have to lead to the local mirror before `options` is moved into the service;
  // otherwise the install would go out to the public servers.
  mirror.point(options.endpoints);
  tervane_transfer::HttpTransportOptions http;
  // The mirror was set up with this test authority, so the client needs its certificate file to
  // accept the connection.
  http.ca_file = authority.ca_file();
  auto transport = tervane_transfer::DefaultTransport::create(http);
  ASSERT_TRUE(transport.has_value());
  options.transport = std::make_shared<tervane_transfer::DefaultTransport>(std::move(*transport));
  options.workers = {.workers = 1, .max_blocking_threads = 2};
  auto opened = LauncherService::open(std::move(options));
  ASSERT_TRUE(opened) << opened.error().message();
  // Only a reference: `opened` owns the service. It is declared after the mirror and the
  // directory, so the service is destroyed before them.
  auto& service = **opened;
  {
    instances::InstanceSettings settings;
    settings.java_path = launching::testing::system_java();
    auto made = service.instances().lock()->create_as(
        "game", {"game", mirror.content().modern_release, std::nullopt, Loader::Vanilla}, settings, false, 1);
    ASSERT_TRUE(made.has_value()) << made.error().message();
  }

  const RetryAction install{RetryAction::InstallInstance{"game"}};
  auto installed = retry_task(service, install);
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  EXPECT_TRUE(service.instances().record("game")->installed);
  // Read straight after retry_task(), without waiting, so the task has already ended when that
  // call returns.
  auto finished = activity_view(service, 10).finished;
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].retry, install);
  EXPECT_EQ(finished[0].outcome, TaskOutcome::succeeded());

  // Moves the same game from the mirror's modern release to its old one; the record has to show
  // the new version once the task is done.
  const RetryAction change{RetryAction::ChangeRuntime{"game", mirror.content().old_release, Loader::Vanilla, {}}};
  ASSERT_TRUE(retry_task(service, change).has_value());
  EXPECT_EQ(service.instances().record("game")->game_version, mirror.content().old_release);
  // The same change again would change nothing: refused before a task, the error unchanged.
  auto again = retry_task(service, change);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message(),
            "instance launch settings are not valid: that is already this game's version and loader");
  // An unknown game is refused before a task starts, with the kind of error a direct call would
  // give.
  auto gone = retry_task(service, RetryAction{RetryAction::RepairInstance{"gone"}});
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().kind(), ServiceError::Kind::NoInstance);
  finished = activity_view(service, 10).finished;
  // Four retries were made and two were refused, so two tasks remain. The newest comes first,
  // which puts the change at index 0 and the install after it.
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[0].retry, change);
}

}  // namespace
}  // namespace tervane_core::launcher_service
