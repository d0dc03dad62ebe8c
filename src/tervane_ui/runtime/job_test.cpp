/*
 * Checks how job and answer bring the outcome of pool work back to the UI thread: values, reported
 * errors, exceptions, refused work and receivers that have gone. The fixture supplies a worker
 * pool and a hand-driven clock, and start turns what the job's callbacks see into text in the
 * owner's log, so a test compares one ordered list. Tests hold work back with a promise, then let
 * the worker, the clock and the Qt event queue move on in a chosen order. That order matters:
 * drain waits for the worker, pump runs queued UI calls, and advance fires the busy waits.
 */
#include "tervane_ui/runtime/job.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::runtime {
namespace {

using tervane_core::Result;
using tervane_core::ServiceError;
using namespace std::chrono_literals;

struct Owner : QObject {
  std::vector<std::string> log;  // "busy" and "done:<value or error>" in order
};

// Runs the UI thread's queued calls until `done` holds (worker threads run in real time; the
// job's own waits use the manual timers).
using tervane_ui::testing::pump_until;

// Several rounds, so that a call queued by an earlier call gets its turn too. It does not wait for
// workers: a test that expects a result drains first or uses pump_until.
void pump() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    // Posted toasts outlive a single test, so leftovers would spoil the counts checked later.
    toast::posted().take_all();
    // drain relies on this single worker: with two, its empty task could finish while an earlier
    // job still runs.
    worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 1});
    worker.timers = timers;
  }

  // Every job queued before it has ended once this returns (one worker, first in first out).
  void drain() {
    // Call this only after a job's gate is open; otherwise the one worker stays blocked and the
    // wait never returns.
    worker.pool->spawn([] {}).wait();
  }

  void start(Owner* owner, bool with_busy, std::function<Result<std::string>()> work,
             std::optional<toast::Toast> start_toast = std::nullopt) {
    // Left empty when no notices are wanted, which is how job is told to set no busy timer.
    std::function<void(Owner&)> busy;
    if (with_busy) busy = [](Owner& o) { o.log.push_back("busy"); };
    job(worker, owner, busy, std::move(start_toast), std::move(work),
        [](Owner& o, Result<std::string> r) { o.log.push_back("done:" + (r ? *r : r.error().message())); });
  }

  // The same object is handed to the worker in SetUp, so advancing it here moves the job's own
  // waits.
  std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
  Worker worker;
};

TEST_F(JobTest, WithoutNoticesTheHandlerRunsOnceWhenTheWorkEnds) {
  Owner owner;
  start(&owner, false, [] { return Result<std::string>("saved"); });
  ASSERT_TRUE(pump_until([&] { return !owner.log.empty(); }));
  // pump_until stops at the first log entry; these extra rounds give a wrongly repeated handler
  // call the chance to show.
  pump();
  EXPECT_EQ(owner.log, (std::vector<std::string>{"done:saved"}));
  EXPECT_TRUE(toast::posted().toasts().empty());
  EXPECT_EQ(timers->pending(), 0u);
}

TEST_F(JobTest, WithoutAWorkerNothingHappens) {
  Owner owner;
  bool ran = false;
  job(
      Worker{}, &owner, [](Owner& o) { o.log.push_back("busy"); }, toast::Toast::info("started"),
      [&ran] {
        ran = true;
        return Result<std::string>("x");
      },
      [](Owner& o, Result<std::string>) { o.log.push_back("done"); });
  pump();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(owner.log.empty());
  EXPECT_TRUE(toast::posted().toasts().empty());
}

TEST_F(JobTest, BusyNoticeEvery600msThenHandlerThenOneMore) {
  struct Case {
    const char* name;
    int waits_before_end;  // complete 600 ms waits while the work still runs
  } cases[] = {{"ends within the first wait", 0}, {"ends in the third wait", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toast::posted().take_all();
    Owner owner;
    std::promise<void> release;
    // Shared because the work is stored in a std::function, which needs a copyable callable, and a
    // plain std::future can only be moved.
    auto gate = release.get_future().share();
    start(
        &owner, true,
        [gate] {
          gate.wait();
          return Result<std::string>("ok");
        },
        toast::Toast::info("started"));
    // The gate is still closed, so this turn logs the first "busy" before any time has passed.
    pump();
    ASSERT_EQ(toast::posted().toasts().size(), 1u);  // the start toast comes first
    for (int i = 0; i < c.waits_before_end; ++i) timers->advance(600ms);
    release.set_value();
    drain();
    timers->advance(600ms);
    // With waits_before_end = 2, pump logs one "busy" and the two advances log two more, making 2
    // + 1 = 3; the last advance then adds "done:ok" and a closing "busy". No pump follows that
    // advance, so both must have run by the time it returns.
    std::vector<std::string> expected(c.waits_before_end + 1, "busy");
    expected.push_back("done:ok");
    expected.push_back("busy");
    EXPECT_EQ(owner.log, expected);
    EXPECT_EQ(timers->pending(), 0u);
  }
}

TEST_F(JobTest, WorkFinishedBeforeTheFirstTurnGivesOneNoticeAfterTheHandler) {
  Owner owner;
  start(&owner, true, [] { return Result<std::string>("quick"); });
  // Draining before the first pump makes sure the work has ended when the UI thread gets its first
  // turn; the other way round, a "busy" could come first.
  drain();
  pump();
  EXPECT_EQ(owner.log, (std::vector<std::string>{"done:quick", "busy"}));
}

TEST_F(JobTest, AGoneOwnerMissesNoticesAndResultWhileTheWorkRunsOn) {
  auto* owner = new Owner;
  std::promise<void> release;
  auto gate = release.get_future().share();
  // Written on the worker and read here, hence atomic; drain also keeps this local alive until the
  // work has used it.
  std::atomic<bool> ran{false};
  start(owner, true, [gate, &ran] {
    gate.wait();
    ran = true;
    return Result<std::string>("late");
  });
  pump();
  delete owner;
  timers->advance(600ms);
  release.set_value();
  drain();
  // Two wait lengths in one step: a timer set again by the first firing would fall due here as
  // well. The log went with the owner, so the checks use the flag, the toasts and the pending
  // timers.
  timers->advance(1200ms);
  pump();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(toast::posted().toasts().empty());
  EXPECT_EQ(timers->pending(), 0u);
}

TEST_F(JobTest, BrokenTasksReachTheHandlerAsServiceErrors) {
  Owner failed;  // a failure the work reports itself passes unchanged
  start(&failed, false, [] { return Result<std::string>(std::unexpected(ServiceError::no_account())); });
  ASSERT_TRUE(pump_until([&] { return !failed.log.empty(); }));
  EXPECT_EQ(failed.log, (std::vector<std::string>{"done:" + ServiceError::no_account().message()}));
  EXPECT_TRUE(toast::posted().toasts().empty());

  Owner thrown;
  // JoinError::panicked keeps the exception's text, and from_join's unexpected error puts the
  // prefix before it.
  start(&thrown, false, []() -> Result<std::string> { throw std::runtime_error("disk on fire"); });
  ASSERT_TRUE(pump_until([&] { return !thrown.log.empty(); }));
  EXPECT_EQ(thrown.log, (std::vector<std::string>{"done:the work stopped unexpectedly: disk on fire"}));

  Owner refused;
  // Comes last because the pool takes no work afterwards. A Runner destroyed unrun ends its task
  // as cancelled, which gives the text expected below.
  worker.pool->shutdown();
  start(&refused, false, [] { return Result<std::string>("never"); });
  ASSERT_TRUE(pump_until([&] { return !refused.log.empty(); }));
  EXPECT_EQ(refused.log, (std::vector<std::string>{"done:operation was cancelled"}));
}

TEST_F(JobTest, JobsOfOneOwnerApplyInTheOrderTheirWorkEnds) {
  // The first job blocks a thread until its gate opens, so the second needs another worker to
  // finish ahead of it.
  worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
  Owner owner;
  std::promise<void> first_gate;
  auto first = first_gate.get_future().share();
  start(&owner, false, [first] {
    first.wait();
    return Result<std::string>("first");
  });
  start(&owner, false, [] { return Result<std::string>("second"); });
  ASSERT_TRUE(pump_until([&] { return owner.log.size() == 1; }));
  first_gate.set_value();
  ASSERT_TRUE(pump_until([&] { return owner.log.size() == 2; }));
  EXPECT_EQ(owner.log, (std::vector<std::string>{"done:second", "done:first"}));
}

TEST_F(JobTest, AnswerYieldsValuesAndReportsOnlyPanics) {
  // Two layers: an empty optional means the work did not finish, while a present Result may still
  // hold an error.
  std::vector<std::optional<Result<int>>> got;
  auto collect = [&](std::optional<Result<int>> v) { got.push_back(std::move(v)); };

  answer<Result<int>>(worker.spawn([] { return Result<int>(std::unexpected(ServiceError::no_account())); }), nullptr,
                      collect);
  ASSERT_TRUE(pump_until([&] { return got.size() == 1; }));
  ASSERT_TRUE(got[0].has_value());
  EXPECT_FALSE(got[0]->has_value());  // the core's error is a value like any other
  EXPECT_TRUE(toast::posted().toasts().empty());

  answer<Result<int>>(worker.spawn([]() -> Result<int> { throw std::runtime_error("boom"); }), nullptr, collect);
  // An int carries no text, so its toast falls back to "no message". The single worker runs the
  // throws in order, which fixes the toast indexes below.
  answer<Result<int>>(worker.spawn([]() -> Result<int> { throw 42; }), nullptr, collect);
  ASSERT_TRUE(pump_until([&] { return got.size() == 3; }));
  EXPECT_FALSE(got[1].has_value());
  EXPECT_FALSE(got[2].has_value());
  ASSERT_EQ(toast::posted().toasts().size(), 2u);
  toast::Toast stopped = toast::posted().toasts()[0];
  EXPECT_EQ(stopped.kind, toast::ToastKind::Error);
  EXPECT_TRUE(stopped.is_sticky);
  EXPECT_EQ(stopped.message, i18n::text("common-work-stopped"));
  EXPECT_EQ(stopped.technical_details, "the work stopped unexpectedly: boom");
  EXPECT_EQ(toast::posted().toasts()[1].technical_details, "the work stopped unexpectedly: no message");

  toast::posted().take_all();
  worker.pool->shutdown();
  answer<Result<int>>(worker.spawn([] { return Result<int>(1); }), nullptr, collect);
  ASSERT_TRUE(pump_until([&] { return got.size() == 4; }));
  EXPECT_FALSE(got[3].has_value());
  EXPECT_TRUE(toast::posted().toasts().empty());  // cancelled: nothing to tell
}

TEST_F(JobTest, AnswerDropsTheValueOfAGoneReceiver) {
  auto* receiver = new QObject;
  bool applied = false;
  std::promise<void> gate_promise;
  auto gate = gate_promise.get_future().share();
  answer<int>(worker.spawn([gate] {
    gate.wait();
    return 7;
  }),
              receiver, [&](std::optional<int>) { applied = true; });
  // Deleted while the gate is closed, so the value cannot arrive first. Draining before pumping
  // then makes sure the completion is already queued; without it, the check could pass before the
  // work had ended.
  delete receiver;
  gate_promise.set_value();
  drain();
  pump();
  EXPECT_FALSE(applied);
}

}  // namespace
}  // namespace tervane_ui::runtime
