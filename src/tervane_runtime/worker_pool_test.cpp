/*
 * Brings the pool into known states with a gate that its jobs block at, then checks what futures,
 * counters and thread names report. A test that needs a job to be running waits for its arrival,
 * queues more work or stops the pool, and then opens the gate. Where jobs are still held, the stop
 * is called from a second thread, since it joins the workers and could not return while the gate
 * is closed.
 */
#include "tervane_runtime/worker_pool.hpp"

#include <pthread.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_runtime {
namespace {

using namespace std::chrono_literals;

// A gate jobs wait at, and a count of how many have arrived.
class Gate {
 public:
  // Arrival and opening share one condition variable, so both sides use notify_all and recheck
  // their own predicate. An opened gate stays open, and later arrivals go straight through.
  void pass() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    // Must come before the wait: a test sleeping in `wait_arrived` has to learn of the new count
    // while this job is still held.
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  void wait_arrived(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrived_ >= n; });
  }
  int arrived() {
    std::lock_guard lock(mutex_);
    return arrived_;
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  bool open_ = false;
};

std::string thread_name() {
  // Room for 15 characters and the closing null, the most Linux keeps for a thread name;
  // "tervane-blocker" fills it exactly.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

// Blocks until the future is ready and uses it up. A job that did run gives false, and an
// exception of the job's own passes through to the test.
bool reports_broken_promise(std::future<int>& future) {
  try {
    future.get();
  } catch (const std::future_error& e) {
    return e.code() == std::future_errc::broken_promise;
  }
  return false;
}

// Intake closes on the stopper's thread, so a test must see it closed before it offers a late job
// or opens the gate. There is no time limit.
void wait_until_shut_down(const WorkerPool& pool) {
  while (!pool.is_shut_down()) std::this_thread::yield();
}

TEST(WorkerPool, runs_jobs_on_named_threads_and_passes_results_and_exceptions_back) {
  WorkerPool pool({.workers = 2});
  EXPECT_EQ(pool.worker_count(), 2u);
  auto on_worker = pool.spawn([] { return thread_name(); });
  auto on_blocking = pool.spawn_blocking([] { return thread_name(); });
  auto failing = pool.spawn([]() -> int { throw std::runtime_error("disk full"); });
  auto inside = pool.spawn([&] { return pool.on_pool_thread(); });
  // Neither the captured pointer nor the result can be copied, so this compiles only while jobs
  // and results are moved all the way through.
  auto move_only = pool.spawn([owned = std::make_unique<int>(5)] { return std::make_unique<int>(*owned + 1); });
  EXPECT_EQ(on_worker.get(), "tervane-worker");
  EXPECT_EQ(on_blocking.get(), "tervane-blocker");
  EXPECT_THROW(failing.get(), std::runtime_error);
  EXPECT_TRUE(inside.get());
  EXPECT_EQ(*move_only.get(), 6);
  EXPECT_FALSE(pool.on_pool_thread());
}

TEST(WorkerPool, workers_carry_their_name_as_soon_as_the_pool_exists) {
  // Counts this process's threads by the name Linux lists for them. The name is unlike the
  // defaults, so workers of other pools are not counted.
  auto named = [] {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream comm(task.path() / "comm");
      std::string line;
      std::getline(comm, line);
      count += line == "tw-name-check" ? 1 : 0;
    }
    return count;
  };
  WorkerPool pool({.workers = 2, .worker_name = "tw-name-check"});
  // Nothing waits between construction and this count, so the constructor may return only once
  // both workers bear their name.
  EXPECT_EQ(named(), 2);
}

TEST(WorkerPool, shutdown_runs_queued_jobs_and_refuses_new_ones) {
  // With the one worker held at the gate, the five jobs below have to queue.
  WorkerPool pool({.workers = 1});
  Gate gate;
  auto running = pool.spawn([&] {
    gate.pass();
    return 0;
  });
  gate.wait_arrived(1);
  std::vector<std::future<int>> queued;
  for (int i = 1; i <= 5; ++i) queued.push_back(pool.spawn([i] { return i; }));
  auto stopper = std::async(std::launch::async, [&] { pool.shutdown(); });
  wait_until_shut_down(pool);
  // Offered while the pool still has queued work to run, which shows that refusal does not wait
  // for the queue to empty.
  auto late = pool.spawn([] { return 99; });
  gate.open();
  stopper.get();
  EXPECT_EQ(running.get(), 0);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(queued[i - 1].get(), i);
  EXPECT_TRUE(reports_broken_promise(late));
}

TEST(WorkerPool, shutdown_now_abandons_queued_jobs_and_lets_running_ones_finish) {
  WorkerPool pool({.workers = 1, .max_blocking_threads = 1});
  Gate gate;
  auto running = pool.spawn([&] {
    gate.pass();
    return 1;
  });
  auto blocking_running = pool.spawn_blocking([&] {
    gate.pass();
    return 2;
  });
  // Both jobs must be running before the stop, or `shutdown_now` could abandon them with the
  // queued ones.
  gate.wait_arrived(2);
  auto queued = pool.spawn([] { return 3; });
  auto blocking_queued = pool.spawn_blocking([] { return 4; });
  auto stopper = std::async(std::launch::async, [&] { pool.shutdown_now(); });
  // If the gate opened before the stop took hold, a freed thread could run a queued job, whose
  // future would then hold a value.
  wait_until_shut_down(pool);
  gate.open();
  stopper.get();
  EXPECT_EQ(running.get(), 1);
  EXPECT_EQ(blocking_running.get(), 2);
  EXPECT_TRUE(reports_broken_promise(queued));
  EXPECT_TRUE(reports_broken_promise(blocking_queued));
}

TEST(WorkerPool, blocking_pool_grows_to_its_cap_then_queues) {
  WorkerPool pool({.workers = 1, .max_blocking_threads = 2});
  Gate gate;
  std::vector<std::future<void>> jobs;
  for (int i = 0; i < 3; ++i) jobs.push_back(pool.spawn_blocking([&] { gate.pass(); }));
  gate.wait_arrived(2);
  EXPECT_EQ(pool.blocking_thread_count(), 2u);
  EXPECT_EQ(gate.arrived(), 2);  // the third waits for a free thread
  gate.open();
  // The third job starts once a thread is free and finds the gate open, which brings the arrivals
  // to 3.
  for (auto& job : jobs) job.get();
  EXPECT_EQ(gate.arrived(), 3);
}

TEST(WorkerPool, without_blocking_threads_blocking_jobs_run_on_the_workers) {
  WorkerPool pool({.workers = 1, .max_blocking_threads = 0});
  auto job = pool.spawn_blocking([] { return thread_name(); });
  // Bounded only so that the lost job fails the test instead of hanging it.
  ASSERT_EQ(job.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(job.get(), "tervane-worker");
  EXPECT_EQ(pool.blocking_thread_count(), 0u);
}

TEST(WorkerPool, idle_blocking_threads_end_after_their_keep_alive) {
  WorkerPool pool({.workers = 1, .blocking_keep_alive = 1ms});
  pool.spawn_blocking([] {}).get();
  // The thread ends at some moment after its keep-alive, so the count is polled; after two seconds
  // the loop gives up and the check below fails.
  const auto give_up = std::chrono::steady_clock::now() + 2s;
  while (pool.blocking_thread_count() > 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(pool.blocking_thread_count(), 0u);
  EXPECT_EQ(pool.spawn_blocking([] { return 7; }).get(), 7);  // and new ones start again
}

TEST(WorkerPool, join_both_gives_both_results) {
  WorkerPool pool({.workers = 2});
  auto [a, b] = pool.join_both([] { return 1; }, [] { return std::string("two"); });
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, "two");
  // A plain int is enough, as `join_both` returns after the job is done. The value 1 shows that
  // worker and caller did not both run it.
  int touched = 0;
  auto [none, value] = pool.join_both([&] { ++touched; }, [] { return 3; });
  EXPECT_EQ(none, std::monostate{});
  EXPECT_EQ(value, 3);
  EXPECT_EQ(touched, 1);
}

TEST(WorkerPool, join_both_waits_for_both_before_rethrowing) {
  WorkerPool pool({.workers = 1});
  std::atomic<bool> first_finished{false};
  EXPECT_THROW(pool.join_both(
                   [&] {
                     first_finished = true;
                     return 1;
                   },
                   []() -> int { throw std::invalid_argument("second"); }),
               std::invalid_argument);
  // The second job's exception must not get out early, because the queued task refers to the first
  // callable in the caller's frame.
  EXPECT_TRUE(first_finished.load());
  // When both throw, the first job's exception wins: its future is read before the stored second
  // error is rethrown.
  EXPECT_THROW(pool.join_both([]() -> int { throw std::out_of_range("first"); },
                              []() -> int { throw std::invalid_argument("second"); }),
               std::out_of_range);
}

// The only worker is busy with the outer job, so it claims the first callable itself after the
// second: 20 + 22 = 42. The wrapper left in the queue later finds it claimed and does nothing.
TEST(WorkerPool, join_both_inside_a_job_of_a_saturated_pool_does_not_starve) {
  WorkerPool pool({.workers = 1});
  auto outer = pool.spawn([&] {
    auto [a, b] = pool.join_both([] { return 20; }, [] { return 22; });
    return a + b;
  });
  EXPECT_EQ(outer.get(), 42);
}

// The refused wrapper is destroyed unrun, but the caller still shares the task and claims it.
TEST(WorkerPool, join_both_on_a_shut_down_pool_runs_both_on_the_caller) {
  WorkerPool pool({.workers = 1});
  pool.shutdown();
  auto [a, b] = pool.join_both([] { return 1; }, [] { return 2; });
  EXPECT_EQ(a + b, 3);
}

TEST(WorkerPool, a_job_may_shut_down_and_even_destroy_its_own_pool) {
  auto pool = std::make_unique<WorkerPool>(WorkerPoolOptions{.workers = 2});
  pool->spawn([&] { pool->shutdown(); }).get();
  EXPECT_TRUE(pool->is_shut_down());
  pool.reset();  // joins from outside after a shutdown from inside

  auto doomed = std::make_unique<WorkerPool>(WorkerPoolOptions{.workers = 2});
  // Shared, as the job's thread lives on, detached, after the pool is gone.
  auto destroyed = std::make_shared<std::promise<void>>();
  auto done = destroyed->get_future();
  doomed->spawn([&doomed, destroyed] {
    doomed.reset();
    destroyed->set_value();
  });
  // `doomed` is captured by reference, so this frame has to stay until the job has finished the
  // reset; the promise is set after that.
  done.wait();
  EXPECT_EQ(doomed, nullptr);
}

}  // namespace
}  // namespace tervane_runtime
