/*
 * Keeps jobs in order by letting at most one drain turn exist: push starts it when none is
 * running, and drain empties the deque.
 */
#include "tervane_app/live/serial_queue.hpp"

#include <utility>

namespace tervane_app::live {

SerialQueue::SerialQueue(std::shared_ptr<tervane_runtime::WorkerPool> pool)
    : pool_(std::move(pool)), state_(std::make_shared<State>()) {}

void SerialQueue::push(std::function<void()> job) {
  {
    std::lock_guard guard(state_->lock);
    state_->jobs.push_back(std::move(job));
    if (state_->running) return;
    state_->running = true;
  }
  // The turn shares ownership of the state, so it can outlast the queue object.
  if (pool_) (void)pool_->spawn([state = state_] { drain(state); });
}

void SerialQueue::drain(const std::shared_ptr<State>& state) {
  while (true) {
    std::function<void()> job;
    {
      std::lock_guard guard(state->lock);
      if (state->jobs.empty()) {
        // Cleared under the lock that saw the deque empty; otherwise a job pushed in between would
        // find running set and wait with no turn to take it.
        state->running = false;
        return;
      }
      job = std::move(state->jobs.front());
      state->jobs.pop_front();
    }
    try {
      // Called without the lock, so a job may itself push.
      job();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a failed job is dropped; the next one runs
    }
  }
}

}  // namespace tervane_app::live
