#include "tervane_runtime/worker_pool.hpp"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_runtime {

struct WorkerPool::State {
  explicit State(WorkerPoolOptions o) : options(std::move(o)) {}

  const WorkerPoolOptions options;

  mutable tervane_runtime::Mutex mutex;
  std::condition_variable worker_wake;
  std::condition_variable blocking_wake;
  std::condition_variable joined_wake;
  std::deque<std::unique_ptr<Job>> worker_queue TERVANE_GUARDED_BY(mutex);
  std::deque<std::unique_ptr<Job>> blocking_queue TERVANE_GUARDED_BY(mutex);
  bool accepting TERVANE_GUARDED_BY(mutex) = true;
  bool handles_taken TERVANE_GUARDED_BY(mutex) = false;  // one shutdown call joins; the others wait for it
  bool joined TERVANE_GUARDED_BY(mutex) = false;

  std::vector<std::thread> workers TERVANE_GUARDED_BY(mutex);
  // Blocking threads by id, so one that ends after its keep-alive can hand its own handle over
  // to `finished` for the next caller to join.
  std::map<std::thread::id, std::thread> blocking TERVANE_GUARDED_BY(mutex);
  std::vector<std::thread> finished TERVANE_GUARDED_BY(mutex);
  std::size_t idle_blocking TERVANE_GUARDED_BY(mutex) = 0;
};

namespace {

thread_local const void* current_pool = nullptr;

void name_this_thread(const std::string& name) {
  // Linux refuses names longer than 15 characters outright, so cut rather than lose the name.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

void join_all(std::vector<std::thread>& threads) {
  for (auto& thread : threads) {
    if (!thread.joinable()) continue;
    // Only reachable when the pool is shut down from one of its own jobs.
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
}

}  // namespace

WorkerPool::WorkerPool(WorkerPoolOptions options) : state_(std::make_shared<State>(std::move(options))) {
  std::size_t count = state_->options.workers;
  if (count == 0) count = std::max(1u, std::thread::hardware_concurrency());
  tervane_runtime::MutexLock lock(state_->mutex);
  state_->workers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    state_->workers.emplace_back(run_worker, state_);
    // Named here too, so the names are in place once the pool exists, not when each thread
    // first runs.
    pthread_setname_np(state_->workers.back().native_handle(), state_->options.worker_name.substr(0, 15).c_str());
  }
}

WorkerPool::~WorkerPool() { stop(false, true); }

void WorkerPool::shutdown() { stop(false, false); }
void WorkerPool::shutdown_now() { stop(true, false); }

bool WorkerPool::is_shut_down() const {
  tervane_runtime::MutexLock lock(state_->mutex);
  return !state_->accepting;
}

std::size_t WorkerPool::worker_count() const {
  tervane_runtime::MutexLock lock(state_->mutex);
  return state_->workers.size();
}

std::size_t WorkerPool::blocking_thread_count() const {
  tervane_runtime::MutexLock lock(state_->mutex);
  return state_->blocking.size();
}

bool WorkerPool::on_pool_thread() const { return current_pool == state_.get(); }

bool WorkerPool::submit(std::unique_ptr<Job> job, Lane lane) {
  std::vector<std::thread> to_join;
  {
    tervane_runtime::MutexLock lock(state_->mutex);
    if (!state_->accepting) return false;  // `job` dies here unrun
    // Without blocking threads a blocking job would wait for one forever; the workers take it.
    if (lane == Lane::Worker || state_->options.max_blocking_threads == 0) {
      state_->worker_queue.push_back(std::move(job));
      state_->worker_wake.notify_one();
      return true;
    }
    state_->blocking_queue.push_back(std::move(job));
    to_join.swap(state_->finished);
    if (state_->idle_blocking >= state_->blocking_queue.size()) {
      state_->blocking_wake.notify_one();
    } else if (state_->blocking.size() < state_->options.max_blocking_threads) {
      // Started under the lock: the thread's first act is to take it, so its handle is in the
      // map before it could look for it.
      std::thread thread(run_blocking, state_);
      auto id = thread.get_id();
      state_->blocking.emplace(id, std::move(thread));
    } else {
      state_->blocking_wake.notify_one();
    }
  }
  join_all(to_join);
  return true;
}

void WorkerPool::stop(bool abandon_queued, bool destroying) {
  std::deque<std::unique_ptr<Job>> abandoned;
  std::vector<std::thread> to_join;
  bool joins = false;
  {
    tervane_runtime::MutexLock lock(state_->mutex);
    state_->accepting = false;
    if (abandon_queued) {
      abandoned.swap(state_->worker_queue);
      for (auto& job : state_->blocking_queue) abandoned.push_back(std::move(job));
      state_->blocking_queue.clear();
    }
    // A pool thread may join the others only when the pool is going away; otherwise that is
    // left to whoever shuts down or destroys the pool from outside.
    if (!state_->handles_taken && (destroying || !on_pool_thread())) {
      state_->handles_taken = true;
      joins = true;
      to_join = std::move(state_->workers);
      state_->workers.clear();
      for (auto& [id, thread] : state_->blocking) to_join.push_back(std::move(thread));
      state_->blocking.clear();
      for (auto& thread : state_->finished) to_join.push_back(std::move(thread));
      state_->finished.clear();
    }
  }
  state_->worker_wake.notify_all();
  state_->blocking_wake.notify_all();
  // Destroying the abandoned jobs outside the lock breaks their promises.
  abandoned.clear();
  if (joins) {
    join_all(to_join);
    {
      tervane_runtime::MutexLock lock(state_->mutex);
      state_->joined = true;
    }
    state_->joined_wake.notify_all();
  } else if (!on_pool_thread()) {
    tervane_runtime::MutexLock lock(state_->mutex);
    state_->joined_wake.wait(lock.native(), [&]() TERVANE_REQUIRES(state_->mutex) { return state_->joined; });
  }
}

void WorkerPool::run_worker(std::shared_ptr<State> state) {
  name_this_thread(state->options.worker_name);
  current_pool = state.get();
  tervane_runtime::MutexLock lock(state->mutex);
  for (;;) {
    state->worker_wake.wait(lock.native(), [&]() TERVANE_REQUIRES(state->mutex) {
      return !state->worker_queue.empty() || !state->accepting;
    });
    if (state->worker_queue.empty()) return;  // shut down and drained
    auto job = std::move(state->worker_queue.front());
    state->worker_queue.pop_front();
    lock.unlock();
    job->run();
    job.reset();
    lock.lock();
  }
}

void WorkerPool::run_blocking(std::shared_ptr<State> state) {
  name_this_thread(state->options.blocking_name);
  current_pool = state.get();
  tervane_runtime::MutexLock lock(state->mutex);
  for (;;) {
    if (state->blocking_queue.empty()) {
      if (!state->accepting) return;
      ++state->idle_blocking;
      const bool woke = state->blocking_wake.wait_for(
          lock.native(), state->options.blocking_keep_alive,
          [&]() TERVANE_REQUIRES(state->mutex) { return !state->blocking_queue.empty() || !state->accepting; });
      --state->idle_blocking;
      if (!woke) {
        // Idle too long: hand our own handle to `finished` so a later caller joins it. During
        // shutdown the handle was taken already and is joined there.
        auto self = state->blocking.find(std::this_thread::get_id());
        if (self != state->blocking.end()) {
          state->finished.push_back(std::move(self->second));
          state->blocking.erase(self);
        }
        return;
      }
      continue;
    }
    auto job = std::move(state->blocking_queue.front());
    state->blocking_queue.pop_front();
    lock.unlock();
    job->run();
    job.reset();
    lock.lock();
  }
}

}  // namespace tervane_runtime
