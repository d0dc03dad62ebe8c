#include "tervane_ui/runtime/pooled.hpp"

#include <QThread>
#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_ui::runtime {
namespace {

struct Round {
  std::vector<int> made;
  std::vector<int> runs;
  std::vector<bool> on_caller;
  int finished = 0;
};

// Starts `count` pieces of work, each reading what the caller wrote for it just before, and
// waits for all of them.
Round run_round(int count, std::chrono::milliseconds each) {
  Round round{std::vector<int>(count, 0), std::vector<int>(count, 0), std::vector<bool>(count, false)};
  std::mutex mutex;
  std::condition_variable ended;
  QThread* const caller = QThread::currentThread();
  for (int i = 0; i < count; ++i) {
    round.made[i] = i + 1;
    start_pooled([&, i, each] {
      const int seen = round.made[i];
      std::this_thread::sleep_for(each);
      const std::lock_guard lock(mutex);
      round.runs[i] += seen == i + 1 ? 1 : 100;
      round.on_caller[i] = QThread::currentThread() == caller;
      ++round.finished;
      ended.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  ended.wait_for(lock, std::chrono::seconds(30), [&] { return round.finished == count; });
  return round;
}

// Each piece of work runs once, off the caller's thread, and finds what the caller wrote for it
// before starting it. The first round makes the pool's threads; the second reuses them, so no
// thread's start orders the caller's writes before the work: under the thread sanitizer a
// hand-off it cannot see shows there as a race.
TEST(PooledWork, RunsEachOnceOffTheCallersThreadAfterWhatTheCallerMadeForIt) {
  const int threads = QThreadPool::globalInstance()->maxThreadCount();
  ASSERT_EQ(run_round(2 * threads, std::chrono::milliseconds(2)).finished, 2 * threads);
  const Round round = run_round(64, std::chrono::milliseconds(0));
  ASSERT_EQ(round.finished, 64);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(round.runs[i], 1) << i;
    EXPECT_FALSE(round.on_caller[i]) << i;
  }
}

// Threads made ahead, more than the pool holds included, leave it free for the work that follows.
TEST(PooledWork, ThreadsMadeAheadLeaveThePoolFree) {
  QThreadPool* pool = QThreadPool::globalInstance();
  start_pool_threads(pool->maxThreadCount() + 4);
  ASSERT_TRUE(pool->waitForDone(5000));
  EXPECT_EQ(run_round(8, std::chrono::milliseconds(0)).finished, 8);
}

}  // namespace
}  // namespace tervane_ui::runtime
