/*
 * Checks how ThreadExecutor reuses an idle thread, shuts down and lets threads expire. The tests
 * follow their jobs through promises, a shared future and a counter, since start returning true
 * does not mean the job has run yet. A thread turning idle or ending gives no such signal, so
 * those states are waited for with eventually.
 */
#include "tervane_transfer/executor.hpp"

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_transfer/testing/eventually.hpp"

namespace tervane_transfer {
namespace {

using namespace std::chrono_literals;
using testing::eventually;

TEST(ThreadExecutor, runs_jobs_on_its_own_threads_and_reuses_an_idle_one) {
  ThreadExecutor executor;
  std::promise<std::thread::id> first;
  ASSERT_TRUE(executor.start([&] { first.set_value(std::this_thread::get_id()); }));
  const auto id = first.get_future().get();
  EXPECT_NE(id, std::this_thread::get_id());
  // The promise is set inside the job, so its future can be ready before the thread counts as
  // idle; without this wait the next start could add a second thread.
  ASSERT_TRUE(eventually([&] { return executor.idle_threads() == 1; }));
  // The idle thread takes the next job instead of a new one being started.
  std::promise<std::thread::id> second;
  ASSERT_TRUE(executor.start([&] { second.set_value(std::this_thread::get_id()); }));
  EXPECT_EQ(second.get_future().get(), id);
  EXPECT_EQ(executor.threads(), 1u);
}

TEST(ThreadExecutor, shutdown_waits_for_running_jobs_joins_every_thread_and_refuses_new_ones) {
  ThreadExecutor executor;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<int> finished{0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(executor.start([released, &finished] {
      released.wait();
      ++finished;
    }));
  }
  EXPECT_EQ(executor.threads(), 3u);  // none idle: each job got its own thread
  auto stopping = std::async(std::launch::async, [&] { executor.shutdown(); });
  // No job can end before release is set, so a shutdown that returned within these 10 ms would not
  // have waited.
  EXPECT_EQ(stopping.wait_for(10ms), std::future_status::timeout);
  release.set_value();
  stopping.get();
  EXPECT_EQ(finished, 3);
  EXPECT_EQ(executor.threads(), 0u);
  EXPECT_FALSE(executor.start([] {}));
}

TEST(ThreadExecutor, an_idle_thread_ends_after_its_keep_alive_and_is_joined_later) {
  ThreadExecutor executor(1ms);
  ASSERT_TRUE(executor.start([] {}));
  ASSERT_TRUE(eventually([&] { return executor.threads() == 0; }));
  std::promise<void> ran;
  ASSERT_TRUE(executor.start([&] { ran.set_value(); }));
  ran.get_future().get();
}

}  // namespace
}  // namespace tervane_transfer
