/*
 * Checks the Activity controller alone, where held state, redraw count and commands without a
 * worker can be read directly, and over a running launcher service, where commands reach a live
 * Java install. The service tests start that install on its own thread and send intents through
 * `answer`. They then look at the board read from the service, the events the fixture collected
 * and the posted toasts. Retry and clear finish in the background, so their tests pump the event
 * loop until the awaited event arrives. Toasts sit in a queue shared between tests, so it is
 * drained first.
 */
#include "tervane_ui/features/activity/activity_actions.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launcher_service/activity_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::activity {
namespace {

namespace fs = std::filesystem;
using tervane_core::activity::ActivityView;
using tervane_core::activity::RetryAction;
using tervane_core::launcher_service::LauncherService;

using tervane_ui::testing::pump_until;

// Four of the five calls change something, and the redraw count follows them: the first set, the
// new speed, the new sample and the new game give 4, while the repeated inputs add nothing.
TEST(ActivityController, EqualInputsRedrawOnceAndANewSpeedSampleRedraws) {
  testing::test_app();
  Activity activity;
  ActivityInputs inputs;
  live::ActivityRow row;
  row.running_id = 1;
  row.label = "Install";
  inputs.rows = {row};
  inputs.speed = 1'000.0;
  inputs.speed_sample = live::RateSample{1'000.0, 10, 100};
  EXPECT_TRUE(activity.set_inputs(inputs));
  EXPECT_FALSE(activity.set_inputs(inputs));
  EXPECT_EQ(activity.redraws(), 1u);
  inputs.speed = 1'500.0;
  EXPECT_TRUE(activity.set_inputs(inputs));
  inputs.speed_sample = live::RateSample{1'000.0, 20, 400};  // same speed, a new sample
  EXPECT_TRUE(activity.set_inputs(inputs));
  inputs.known_games.insert("g");
  EXPECT_TRUE(activity.set_inputs(inputs));
  EXPECT_EQ(activity.redraws(), 4u);
}

// Kind 2 is a toggle: sending 42 twice opens and closes the same row. The last intent has kind 9,
// which matches neither rule, yet it still counts as a redraw, so four intents give 4.
TEST(ActivityController, ViewIntentsChooseTheTabAndOpenAndCloseRows) {
  testing::test_app();
  Activity activity;
  activity.apply_view_intent({1, 7});
  EXPECT_EQ(activity.tab(), 7u);  // kept as sent; the page draws the last tab
  activity.apply_view_intent({2, 42});
  EXPECT_EQ(activity.expanded(), (std::set<std::uint64_t>{42}));
  activity.apply_view_intent({2, 42});
  EXPECT_TRUE(activity.expanded().empty());
  activity.apply_view_intent({9, 1});
  EXPECT_EQ(activity.redraws(), 4u);
}

TEST(ActivityController, WithoutAWorkerEveryCommandDoesNothing) {
  testing::test_app();
  toast::posted().take_all();
  Activity activity;
  int events = 0;
  QObject::connect(&activity, &Activity::event, [&](ActivityEvent) { ++events; });
  for (auto intent : {live::LiveIntent(live::intent::PauseTask{1}), live::LiveIntent(live::intent::ResumeTask{1}),
                      live::LiveIntent(live::intent::CancelTask{1}), live::LiveIntent(live::intent::ClearFinished{}),
                      live::LiveIntent(live::intent::RetryTask{RetryAction{RetryAction::RestoreBackup{"x.zip"}}})}) {
    activity.answer(std::move(intent), nullptr);
  }
  // Lets events queued by the commands run before the counts are read, so a late signal or toast
  // would still be caught.
  QCoreApplication::processEvents();
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(toast::posted().toasts().empty());
  EXPECT_EQ(activity.answered_kinds().size(), 5u);
}

// The real service over the game mirror on loopback; the runtime files can be held mid-body.
class ActivityService : public ::testing::Test {
 protected:
  // An ASSERT here returns from SetUp at once, and GoogleTest then skips the test body, so the
  // bodies can use `service_` without checking it.
  void SetUp() override {
    testing::test_app();
    toast::posted().take_all();
    auto options = testing::mirror_options(dir_.path() / "data", mirror_, authority_);
    ASSERT_TRUE(options);
    service_ = testing::open_service(std::move(*options));
    ASSERT_TRUE(service_);
    activity_.set_worker(testing::worker_over(service_));
    QObject::connect(&activity_, &Activity::event, [this](ActivityEvent e) { events_.push_back(e); });
  }

  // Runs after the body even when an assertion failed there, and before the members are destroyed,
  // so no held answer is still waiting on the gate while the mirror shuts down.
  void TearDown() override { gate_.open(); }

  // Every runtime file answers its first bytes, then waits for the gate.
  void hold_runtime_files() {
    for (const auto& entry : fs::recursive_directory_iterator(mirror_.root() / "release-data")) {
      if (!entry.is_regular_file()) continue;
      const auto path = "/" + fs::relative(entry.path(), mirror_.root()).generic_string();
      mirror_.server().inject(path, tervane_testkit::When::always(), tervane_testkit::Fault::hold_after(16, gate_));
    }
  }

  ActivityView board() { return tervane_core::launcher_service::activity_view(*service_, 30); }

  std::future<bool> install_java() {
    // The lambda holds its own reference to the service, so the service stays alive while the
    // install runs. The future from `std::async` blocks in its destructor until the thread is
    // done.
    return std::async(std::launch::async, [service = service_] {
      return service->java()
          ->install_java_from(tervane_core::settings::JavaSource::Mojang, 21,
                              tervane_core::java::JavaBuild::Any, {})
          .has_value();
    });
  }

  // Members are destroyed bottom up: the controller and the fixture's service reference go before
  // the gate, the folder and the mirror they work with. `authority_` must stay above `mirror_`,
  // which is built from it.
  tervane_testkit::TestAuthority authority_;
  tervane_testkit::GameMirrorServer mirror_{authority_};
  tervane_testkit::TempDir dir_;
  tervane_testkit::Gate gate_;
  std::shared_ptr<LauncherService> service_;
  Activity activity_;
  std::vector<ActivityEvent> events_;
};

TEST_F(ActivityService, InstallingJavaShowsItsFilesAndTheBoardTakesPauseResumeAndCancel) {
  hold_runtime_files();
  auto installed = install_java();
  // A failed assertion leaves the body early: the held install must end before its future joins.
  struct OpenOnExit {
    // Locals are destroyed in reverse order, so this object, declared after `installed`, opens the
    // gate before the future waits. `TearDown` would come too late for that.
    tervane_testkit::Gate& gate;
    ~OpenOnExit() { gate.open(); }
  } open_on_exit{gate_};
  ASSERT_TRUE(gate_.wait_for_waiting(1, std::chrono::seconds(15)));
  // The board learns of the held file a moment after the server holds it.
  std::vector<live::ActivityRow> rows;
  ASSERT_TRUE(pump_until([&] {
    const ActivityView view = board();
    if (view.active.size() != 1) return false;
    rows = live::activity_rows(view, 0);
    return rows[0].downloads && !rows[0].downloads->files.empty();
  }));
  ASSERT_TRUE(rows[0].pause);
  const std::uint64_t task = *rows[0].pause;

  activity_.answer(live::LiveIntent(live::intent::PauseTask{task}), nullptr);
  // Read without pumping: the pause has reached the board by the time `answer` returns.
  EXPECT_EQ(board().paused, std::vector<std::uint64_t>{task});
  activity_.answer(live::LiveIntent(live::intent::ResumeTask{task}), nullptr);
  EXPECT_TRUE(board().paused.empty());
  EXPECT_EQ(events_, (std::vector<ActivityEvent>{ActivityEvent::ListsChanged, ActivityEvent::ListsChanged}));

  activity_.answer(live::LiveIntent(live::intent::CancelTask{task}), nullptr);
  EXPECT_EQ(events_.size(), 2u);  // the cancelled operation ends its own task
  gate_.open();
  EXPECT_FALSE(installed.get());
  ASSERT_EQ(board().finished.size(), 1u);
  EXPECT_EQ(board().finished[0].outcome, tervane_core::activity::TaskOutcome::cancelled());
}

TEST_F(ActivityService, RetryOfAFailedInstallRunsItAgainAsANewTask) {
  // The runtime list is missing at first: the install fails and leaves its retry action.
  const fs::path list_folder = mirror_.root() / "launcher-meta" / "v1" / "products";
  const fs::path hidden = mirror_.root() / "hidden-products";
  fs::rename(list_folder, hidden);
  EXPECT_FALSE(install_java().get());
  fs::rename(hidden, list_folder);
  const ActivityView failed = board();
  ASSERT_EQ(failed.finished.size(), 1u);
  ASSERT_TRUE(failed.finished[0].retry);

  toast::posted().take_all();
  activity_.answer(live::LiveIntent(live::intent::RetryTask{*failed.finished[0].retry}), nullptr);
  // The size test comes first because the index `size() - 2` would wrap round with fewer than two
  // events. Looking at the last but one event also means the one after InstalledChanged has
  // already arrived.
  ASSERT_TRUE(pump_until([&] { return events_.size() >= 2 && events_[events_.size() - 2] == ActivityEvent::InstalledChanged; }));
  const auto toasts = toast::posted().take_all();
  ASSERT_GE(toasts.size(), 2u);
  EXPECT_EQ(toasts.front().message, i18n::text("activity-retry-started"));
  EXPECT_EQ(toasts.back().message, i18n::text("activity-retry-ok"));
  EXPECT_EQ(events_.back(), ActivityEvent::ListsChanged);  // after the installed notice
  const ActivityView after = board();
  ASSERT_EQ(after.finished.size(), 2u);  // the old failed task stays beside the new one
  // The newest finished task comes first: index 0 is the retry that succeeded, index 1 the earlier
  // failure.
  EXPECT_EQ(after.finished[0].outcome, tervane_core::activity::TaskOutcome::succeeded());
}

TEST_F(ActivityService, ClearFinishedRewritesTheLogOrSaysWhyItCouldNot) {
  // The folder stays renamed for the whole test, so the second install below fails too and leaves
  // another finished task.
  fs::rename(mirror_.root() / "launcher-meta", mirror_.root() / "gone");
  EXPECT_FALSE(install_java().get());
  const fs::path log = dir_.path() / "data" / "activity.jsonl";
  ASSERT_GT(fs::file_size(log), 0u);
  activity_.answer(live::LiveIntent(live::intent::ClearFinished{}), nullptr);
  ASSERT_TRUE(pump_until([&] { return !events_.empty(); }));
  EXPECT_EQ(fs::file_size(log), 0u);
  EXPECT_TRUE(board().finished.empty());
  EXPECT_TRUE(toast::posted().toasts().empty());

  // A log that cannot be replaced: a folder stands in its place.
  EXPECT_FALSE(install_java().get());
  events_.clear();
  fs::remove(log);
  // A folder with something in it holds the log's path, so neither writing a file there nor
  // renaming one over it can succeed.
  fs::create_directories(log / "blocked");
  activity_.answer(live::LiveIntent(live::intent::ClearFinished{}), nullptr);
  ASSERT_TRUE(pump_until([&] { return !events_.empty(); }));
  EXPECT_EQ(events_, std::vector<ActivityEvent>{ActivityEvent::ListsChanged});
  const auto toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, i18n::text("activity-clear-failed"));
  EXPECT_TRUE(toasts[0].technical_details && !toasts[0].technical_details->empty());
}

}  // namespace
}  // namespace tervane_ui::features::activity
