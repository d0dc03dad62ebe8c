/*
 * Runs jobs on threads that are created on demand and end after staying idle for the keep-alive
 * time. `start` queues a job and either wakes an idle thread or adds a new one; each thread takes
 * jobs from the front of the queue in `loop`. A thread cannot join itself, so on leaving it moves
 * its handle from `running` to `ended`, and a later `start` or `shutdown` joins it. One mutex
 * guards this shared state and is released while a job runs.
 */
#include "tervane_transfer/executor.hpp"

#include <condition_variable>
#include <deque>
#include <iterator>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_transfer {

struct ThreadExecutor::State {
  explicit State(std::chrono::milliseconds keep) : keep_alive(keep) {}

  const std::chrono::milliseconds keep_alive;
  tervane_runtime::Mutex mutex;
  std::condition_variable_any work;    // a job was queued, or shutdown began
  std::condition_variable_any exited;  // a thread moved itself to `ended`
  std::deque<std::function<void()>> jobs TERVANE_GUARDED_BY(mutex);
  // Counts a notified thread until it holds the lock again, so `start` must weigh it against the
  // queued jobs.
  std::size_t idle TERVANE_GUARDED_BY(mutex) = 0;
  bool stopping TERVANE_GUARDED_BY(mutex) = false;
  std::list<std::thread> running TERVANE_GUARDED_BY(mutex);
  std::list<std::thread> ended TERVANE_GUARDED_BY(mutex);  // finished their loop, not joined yet

  void loop(std::list<std::thread>::iterator self) {
    tervane_runtime::MutexLock lock(mutex);
    for (;;) {
      // Jobs come before the `stopping` check, so those already queued still run during a
      // shutdown.
      if (!jobs.empty()) {
        auto job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        job();
        // The job's captures go before the lock is taken again: they may release resources
        // another thread waits for.
        job = nullptr;
        lock.lock();
        continue;
      }
      if (stopping) break;
      ++idle;
      const bool woken =
          work.wait_for(lock, keep_alive, [&]() TERVANE_REQUIRES(mutex) { return !jobs.empty() || stopping; });
      --idle;
      if (!woken) break;
    }
    // Splicing moves the list node itself, so `self` stays valid and the handle is untouched.
    ended.splice(ended.end(), running, self);
    exited.notify_all();
  }
};

ThreadExecutor::ThreadExecutor(std::chrono::milliseconds keep_alive) : state_(std::make_shared<State>(keep_alive)) {}

ThreadExecutor::~ThreadExecutor() { shutdown(); }

bool ThreadExecutor::start(std::function<void()> job) {
  std::list<std::thread> finished;
  bool started = true;
  {
    tervane_runtime::MutexLock lock(state_->mutex);
    if (state_->stopping) return false;
    finished.swap(state_->ended);
    state_->jobs.push_back(std::move(job));
    // The new job is already counted. With one idle thread and one unclaimed job, a second job
    // makes 2 > 1 and gets a new thread.
    if (state_->jobs.size() <= state_->idle) {
      state_->work.notify_one();
    } else {
      state_->running.emplace_back();
      const auto self = std::prev(state_->running.end());
      try {
        // The new thread waits for the lock before it looks at its own entry.
        *self = std::thread([state = state_, self] { state->loop(self); });
      } catch (const std::system_error&) {
        state_->running.erase(self);
        // The lock has been held since the push, so the last job is still this one.
        state_->jobs.pop_back();
        started = false;
      }
    }
  }
  for (auto& thread : finished) thread.join();
  return started;
}

void ThreadExecutor::shutdown() {
  std::list<std::thread> finished;
  {
    tervane_runtime::MutexLock lock(state_->mutex);
    state_->stopping = true;
    state_->work.notify_all();
    // Waits for running jobs too, so a job must not call this: its own thread would never leave
    // `running`.
    state_->exited.wait(lock, [&]() TERVANE_REQUIRES(state_->mutex) { return state_->running.empty(); });
    finished.swap(state_->ended);
  }
  for (auto& thread : finished) thread.join();
}

std::size_t ThreadExecutor::threads() const {
  tervane_runtime::MutexLock lock(state_->mutex);
  return state_->running.size();
}

std::size_t ThreadExecutor::idle_threads() const {
  tervane_runtime::MutexLock lock(state_->mutex);
  return state_->idle;
}

}  // namespace tervane_transfer
