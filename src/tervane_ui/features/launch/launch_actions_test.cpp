/*
 * Drives the launch controller through whole launches without a real game: a test scripts each run
 * through `FakeLaunches`, pumps until the controller has reacted, then checks the recorded events,
 * the slots and the window calls. The output pause is measured on manual timers, so it moves only
 * when a test advances them. A scripted run blocks until it is given its result, so a launch goes
 * through start, then lines and signals, then `end`. The tests outside the fixture cover the log
 * lines, the start time and the readiness check, the last with a real service.
 */
#include "tervane_ui/features/launch/launch_actions.hpp"
#include "tervane_ui/features/launch/launch_test_support.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <map>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launching/coordinator.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/platform/app_windows.hpp"
#include "tervane_ui/runtime/long_jobs.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::launch {
namespace {

using testing::CountingWindows;
using testing::FakeLaunches;

using tervane_core::Result;
using tervane_core::ServiceError;
using tervane_core::launching::GameExit;
using tervane_core::launching::LaunchFailure;
using namespace std::chrono_literals;

using tervane_ui::testing::pump_until;

GameExit clean_exit() { return GameExit{.code = 0, .started = true}; }

// Joins a controller to the scripted launches, the counting window layer and the manual timers,
// and records its events in arrival order. A launch started in a test must also get its `end`: the
// run waits for its next step, and destroying the fixture waits for the run.
class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tervane_ui::testing::test_app();
    // No service is needed, since the core steps are faked. With the manual timers a flush waits
    // for `advance`, however long the test really takes.
    launch_.set_worker(runtime::Worker{
        .pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 1}),
        .service = nullptr,
        .timers = timers_,
    });
    launch_.use_windows(windows_);
    launch_.use_long_jobs(jobs_);
    // Both window options are on for every game, so a start hides the launcher and the last end
    // brings it back; the counts in the window tests rest on this.
    launch_.use_core(fake_.core({.hide = true, .foreground_on_exit = true}));
    QObject::connect(&launch_, &Launch::event, [this](const LaunchEvent& event) { events_.push_back(event); });
  }

  template <class Kind>
  std::vector<Kind> events_of() const {
    // The result is a copy: events that arrive later are not in it, so a test must ask again after
    // each pump or advance.
    std::vector<Kind> found;
    for (const auto& event : events_) {
      if (const auto* kind = std::get_if<Kind>(&event.value)) found.push_back(*kind);
    }
    return found;
  }

  bool ended(const std::string& id) const {
    for (const auto& ended : events_of<LaunchEvent::Ended>()) {
      if (ended.id == id) return true;
    }
    return false;
  }

  QApplication& app_ = tervane_ui::testing::test_app();  // before the widgets
  std::shared_ptr<runtime::ManualTimers> timers_ = std::make_shared<runtime::ManualTimers>();
  CountingWindows windows_;
  FakeLaunches fake_;
  Launch launch_;
  std::vector<LaunchEvent> events_;
  QWidget window_;
  runtime::LongJobs jobs_;  // last: waits for the runs the test left
};

TEST_F(LaunchTest, OutputKeepsTheLast2000LinesAndFlushesOnlyAfterAPause) {
  // A fixed wall clock, so that the start in the first output can be compared to the millisecond.
  // It is separate from the timers, which measure the pause.
  launch_.use_clock([] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'123)); });
  launch_.start("a", &window_);
  ASSERT_TRUE(pump_until([&] { return events_of<LaunchEvent::Output>().size() == 1; }));
  // The first output: no lines, the start.
  EXPECT_TRUE(events_of<LaunchEvent::Output>()[0].lines.empty());
  EXPECT_EQ(events_of<LaunchEvent::Output>()[0].started_at, 1'700'000'000'123);

  for (int i = 1; i <= 2001; ++i) fake_.line("a", "line " + std::to_string(i));
  fake_.signal("a", LaunchSignal::Started{});
  ASSERT_TRUE(pump_until([&] { return events_of<LaunchEvent::Signal>().size() == 1; }));
  ASSERT_EQ(launch_.games().at("a").lines.size(), kept_lines);
  // Neither the lines nor the signal flushed; a pause does, once.
  EXPECT_EQ(events_of<LaunchEvent::Output>().size(), 1u);
  // 149 ms is one short of the pause; the 1 ms after it completes the 150 and brings the second
  // output.
  timers_->advance(149ms);
  EXPECT_EQ(events_of<LaunchEvent::Output>().size(), 1u);
  timers_->advance(1ms);
  auto outputs = events_of<LaunchEvent::Output>();
  ASSERT_EQ(outputs.size(), 2u);
  ASSERT_EQ(outputs[1].lines.size(), 2000u);
  EXPECT_EQ(outputs[1].lines.front(), "line 2");
  EXPECT_EQ(outputs[1].lines.back(), "line 2001");
  EXPECT_TRUE(outputs[1].started_at.has_value());
  // A flush does not repeat by itself: with no new update, a whole second adds no output.
  timers_->advance(1s);
  EXPECT_EQ(events_of<LaunchEvent::Output>().size(), 2u);

  // Updates closer than 150 ms apart keep the flush waiting.
  fake_.line("a", "late 1");
  ASSERT_TRUE(pump_until([&] { return launch_.games().at("a").lines.back() == "late 1"; }));
  timers_->advance(100ms);
  fake_.line("a", "late 2");
  ASSERT_TRUE(pump_until([&] { return launch_.games().at("a").lines.back() == "late 2"; }));
  // 200 ms have now passed since `late 1` but only 100 since `late 2`, which began the pause anew.
  // The 50 ms that follow make it 150 and bring the third output.
  timers_->advance(100ms);
  EXPECT_EQ(events_of<LaunchEvent::Output>().size(), 2u);
  timers_->advance(50ms);
  EXPECT_EQ(events_of<LaunchEvent::Output>().size(), 3u);

  // The end does not wait for a pause: the timers stand still from here on, yet a last output with
  // the kept lines must arrive before `Ended`.
  fake_.signal("a", LaunchSignal::Exited{0});
  fake_.end("a", clean_exit());
  ASSERT_TRUE(pump_until([&] { return ended("a"); }));
  outputs = events_of<LaunchEvent::Output>();
  EXPECT_FALSE(outputs.back().started_at.has_value());  // the last one carries no start
  EXPECT_EQ(outputs.back().lines.back(), "late 2");
  EXPECT_FALSE(launch_.has_slot("a"));
  EXPECT_TRUE(std::holds_alternative<LaunchEvent::Ended>(events_.back().value));
}

TEST_F(LaunchTest, ASecondStartChangesNothingButTheTarget) {
  launch_.start("a", &window_);
  fake_.line("a", "kept");
  // The slot is looked up before its lines because `at` throws for an id that has none.
  ASSERT_TRUE(pump_until([&] { return launch_.has_slot("a") && !launch_.games().at("a").lines.empty(); }));
  const auto token_cancelled = launch_.games().at("a").cancel.is_cancelled();
  // A pending target is set so that the second start has something to take. It must be dropped,
  // not kept for whichever game starts next, while the slot keeps its lines and its token.
  launch_.set_target(tervane_core::settings::QuickPlayWorld{"World"});
  launch_.start("a", &window_);
  EXPECT_FALSE(launch_.target().has_value());
  EXPECT_EQ(launch_.games().at("a").lines, std::deque<std::string>{"kept"});
  EXPECT_EQ(launch_.games().size(), 1u);
  EXPECT_EQ(launch_.games().at("a").cancel.is_cancelled(), token_cancelled);
  // Stop cancels the slot's token, the one the run watches.
  EXPECT_TRUE(launch_.stop("a"));
  EXPECT_TRUE(launch_.games().at("a").cancel.is_cancelled());
  EXPECT_FALSE(launch_.stop("b"));
  // The scripted run ignores its token, so the slot outlives `stop` and could be examined above.
  // The run still needs its result to finish.
  fake_.end("a", clean_exit());
  ASSERT_TRUE(pump_until([&] { return ended("a"); }));
}

TEST_F(LaunchTest, TheWindowComesBackOnlyWhenTheLastOfTwoGamesEnds) {
  launch_.start("a", &window_);
  launch_.start("b", &window_);
  fake_.signal("a", LaunchSignal::Started{});
  fake_.signal("b", LaunchSignal::Started{});
  // The two runs are independent and their signals may arrive in either order, so the test waits
  // for the count and not for a certain one.
  ASSERT_TRUE(pump_until([&] { return events_of<LaunchEvent::Signal>().size() == 2; }));
  EXPECT_EQ(windows_.hidden, 2);

  fake_.signal("a", LaunchSignal::Exited{0});
  fake_.end("a", clean_exit());
  ASSERT_TRUE(pump_until([&] { return ended("a"); }));
  // `b` still has its slot, so the end of `a` must leave the launcher hidden.
  EXPECT_TRUE(windows_.brought.empty());

  fake_.signal("b", LaunchSignal::Exited{1});
  fake_.end("b", GameExit{.code = 1, .started = true});
  ASSERT_TRUE(pump_until([&] { return ended("b"); }));
  // One entry for two ends: only the end that leaves no other game brings the window back, here
  // also with the exit code 1.
  EXPECT_EQ(windows_.brought, std::vector<QWidget*>{&window_});
}

TEST_F(LaunchTest, FailuresComeBackOnceWhetherTheCoreOrTheEndSignalsThem) {
  // The pipeline's own failure: its signal brings the launcher back; no second signal at the end.
  launch_.start("a", &window_);
  const LaunchFailure failure = LaunchFailure::Reported{std::nullopt, "no java"};
  // The signal and the error below tell of the same failure. An error of the launch service's own
  // kind must add no signal, so the count stays at one.
  fake_.signal("a", LaunchSignal::Failed{failure});
  fake_.end("a", std::unexpected(ServiceError(tervane_core::launching::launcher::LaunchServiceError::message("no java"))));
  ASSERT_TRUE(pump_until([&] { return ended("a"); }));
  EXPECT_EQ(events_of<LaunchEvent::Signal>().size(), 1u);
  // Nothing was hidden, as `Started` never came, but the failure signal still brings the window to
  // the front.
  EXPECT_EQ(windows_.hidden, 0);
  EXPECT_EQ(windows_.brought.size(), 1u);

  // Any other error becomes the final failure signal, which moves no window.
  launch_.start("b", &window_);
  // This run sends no signal before its error, so the controller has to make the `Failed` itself,
  // with the error's message as its technical detail.
  fake_.end("b", std::unexpected(ServiceError::instance_busy("b")));
  ASSERT_TRUE(pump_until([&] { return ended("b"); }));
  const auto seen = events_of<LaunchEvent::Signal>();
  // The events of both launches add up: index 0 is the failure of `a`, index 1 the one made for
  // `b`.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].id, "b");
  const auto* failed = std::get_if<LaunchSignal::Failed>(&seen[1].signal.value);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->failure.technical_detail(), ServiceError::instance_busy("b").message());
  EXPECT_EQ(windows_.brought.size(), 1u);
}

TEST(LaunchLog, EachEndHasItsLineAndProgressNone) {
  // Only exit code 0 counts as a normal quit; another code, or none, gives a warning. An early
  // exit without output leaves out the `printing:` part, and progress such as `Item` has no line
  // at all.
  const struct {
    LaunchSignal signal;
    std::optional<LogLine> line;
  } cases[] = {
      {LaunchSignal::Started{}, LogLine{false, "g: the game is running"}},
      {LaunchSignal::Exited{0}, LogLine{false, "g: the game quit"}},
      {LaunchSignal::Exited{3}, LogLine{true, "g: the game ended unexpectedly (exit code 3)"}},
      {LaunchSignal::Exited{}, LogLine{true, "g: the game ended unexpectedly (exit code none)"}},
      {LaunchSignal::Failed{LaunchFailure::ExitedEarly{{"a", "b"}, 1}},
       LogLine{true, "g: the game quit while starting (exit code 1), printing:\na\nb"}},
      {LaunchSignal::Failed{LaunchFailure::ExitedEarly{{}, 1}}, LogLine{true, "g: the game quit while starting (exit code 1)"}},
      {LaunchSignal::Failed{LaunchFailure::Reported{std::nullopt, "no java"}}, LogLine{true, "g: the launch failed: no java"}},
      {LaunchSignal::Stopped{}, LogLine{false, "g: the launch or game was stopped"}},
      {LaunchSignal::Item{1, 2}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(log_line("g", c.signal), c.line);
}

TEST(LaunchClock, StartTimesBeforeTheEpochAreZero) {
  using std::chrono::system_clock;
  EXPECT_EQ(epoch_ms(system_clock::time_point(-std::chrono::seconds(5))), 0);
  // 1,500,999 microseconds are 1500.999 ms; the fraction is cut off, not rounded up to 1501.
  EXPECT_EQ(epoch_ms(system_clock::time_point(std::chrono::microseconds(1'500'999))), 1'500);
}

// The fake core records the `java_check` flag of each check, and a real service holds the
// automatic Java choice, so both effects of an answer can be seen.
TEST(LaunchReadiness, TheJavaStepIsSkippedOnceForTheAnsweredGame) {
  tervane_ui::testing::test_app();
  tervane_testkit::TempDir dir;
  auto service = tervane_ui::testing::open_service(tervane_ui::testing::offline_options(dir.path()));
  ASSERT_TRUE(service);
  auto created = service->instance_library().create_instance("A", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
  ASSERT_TRUE(created);
  ASSERT_TRUE(service->settings()->lock()->set_current_instance(created->id));

  Launch launch;
  FakeLaunches fake;
  launch.use_core(fake.core({}));
  // Without a worker: ready at once, no answer recorded.
  std::optional<Readiness> answer;
  launch.readiness("x", [&](Readiness r) { answer = r; });
  EXPECT_EQ(answer, Readiness{Readiness::Ready{}});
  // Without a worker the answer is refused, and the target handed in with it must not stay pending
  // for a later launch.
  EXPECT_FALSE(launch.answer_java(created->id, true, tervane_core::settings::QuickPlayWorld{"W"}));
  EXPECT_FALSE(launch.target().has_value());

  launch.set_worker(runtime::Worker{.pool = std::make_shared<tervane_runtime::WorkerPool>(
                                        tervane_runtime::WorkerPoolOptions{.workers = 1}),
                                    .service = service,
                                    .timers = nullptr});
  // Runs one check and returns whether it included the Java step. It waits for the count to grow
  // by one, so the last flag is the one of this check.
  const auto check = [&](const std::string& id) {
    const auto before = fake.check_count();
    launch.readiness(id, [](Readiness) {});
    EXPECT_TRUE(pump_until([&] { return fake.check_count() == before + 1; }));
    return fake.checks.back();
  };
  EXPECT_TRUE(check(created->id));
  ASSERT_TRUE(launch.answer_java(created->id, true, tervane_core::settings::QuickPlayWorld{"W"}));
  EXPECT_TRUE(launch.target().has_value());
  // Advice taken: the service holds the automatic choice for this game until it is asked for.
  EXPECT_TRUE(service->launching().take_automatic_java(created->id));
  // The first check after the answer skips the Java step and uses the answer up, so the next one
  // includes it again.
  EXPECT_FALSE(check(created->id));
  EXPECT_TRUE(check(created->id));
  // A check of another game in between forgets the answer.
  ASSERT_TRUE(launch.answer_java(created->id, false, std::nullopt));
  // The advice was declined, so the service has no automatic choice for this game, although the
  // answer itself still counts for the next check.
  EXPECT_FALSE(service->launching().take_automatic_java(created->id));
  EXPECT_TRUE(check("other"));
  EXPECT_TRUE(check(created->id));

  // Another game became current while the question was open: the answer stays with the game
  // that asked.
  auto later = service->instance_library().create_instance("B", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
  ASSERT_TRUE(later);
  ASSERT_TRUE(service->settings()->lock()->set_current_instance(later->id));
  ASSERT_TRUE(launch.answer_java(created->id, true, std::nullopt));
  // `later` is the current game now, so a choice stored for the current game instead of the given
  // id would show up here.
  EXPECT_FALSE(service->launching().take_automatic_java(later->id));
  EXPECT_TRUE(service->launching().take_automatic_java(created->id));
  EXPECT_FALSE(check(created->id));
}

}  // namespace
}  // namespace tervane_ui::features::launch
