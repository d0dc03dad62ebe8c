// A task on the worker pool with a join handle the UI thread can wait on without blocking:
// `Task<T>` tells whether the work ended, hands over its outcome once, and calls back on the UI
// thread when it ends. A task that did not finish ends with a `JoinError`: cancelled (the pool
// refused or abandoned it) or panicked (the work threw).
//
//   Task<int> task = spawn(pool, [] { return count_files(); });
//   task.when_finished([task]() mutable { auto outcome = task.take(); ... });   // UI thread
#pragma once

#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_runtime/worker_pool.hpp"

namespace tervane_ui::runtime {

// Queues `fn` to run on the UI thread (the thread of the QCoreApplication). Any thread.
void post_to_ui(std::function<void()> fn);

struct JoinError {
  enum class Kind : std::uint8_t { Cancelled, Panicked };
  Kind kind = Kind::Cancelled;
  std::string message;  // a panic's text, "no message" when it left none

  static JoinError cancelled() { return {Kind::Cancelled, {}}; }
  static JoinError panicked(std::exception_ptr failure);
};

// `Cancelled` ("operation was cancelled") or `Unexpected` ("the work stopped unexpectedly: {}").
tervane_core::ServiceError from_join(const JoinError& error);

template <class T>
using TaskOutcome = std::expected<T, JoinError>;

// The value type of a task running `F`: its result, or std::monostate for work without one.
template <class F>
using TaskValue =
    std::conditional_t<std::is_void_v<std::invoke_result_t<F&>>, std::monostate, std::invoke_result_t<F&>>;

template <class T>
class Task {
 public:
  bool finished() const {
    std::lock_guard guard(state_->lock);
    return state_->outcome.has_value() || state_->taken;
  }

  // The outcome, once the task has finished; later calls (and calls before it finished) give
  // a cancellation.
  TaskOutcome<T> take() {
    std::lock_guard guard(state_->lock);
    if (!state_->outcome) return std::unexpected(JoinError::cancelled());
    TaskOutcome<T> out = std::move(*state_->outcome);
    state_->outcome.reset();
    state_->taken = true;
    return out;
  }

  // Queues `fn` on the UI thread once the task has ended; at once when it already has.
  void when_finished(std::function<void()> fn) {
    std::unique_lock guard(state_->lock);
    if (state_->outcome || state_->taken) {
      guard.unlock();
      post_to_ui(std::move(fn));
      return;
    }
    state_->waiters.push_back(std::move(fn));
  }

 private:
  struct State {
    mutable std::mutex lock;
    std::optional<TaskOutcome<T>> outcome;       // guarded by lock
    bool taken = false;                          // guarded by lock
    std::vector<std::function<void()>> waiters;  // guarded by lock

    void finish(TaskOutcome<T> value) {
      std::vector<std::function<void()>> wake;
      {
        std::lock_guard guard(lock);
        if (outcome || taken) return;
        outcome = std::move(value);
        wake.swap(waiters);
      }
      for (auto& fn : wake) post_to_ui(std::move(fn));
    }
  };

  // Runs the work on the pool; destroyed unrun (refused or abandoned job), it ends the task
  // as cancelled, so no waiter is left hanging.
  template <class F>
  struct Runner {
    std::shared_ptr<State> state;
    F fn;

    Runner(std::shared_ptr<State> s, F f) : state(std::move(s)), fn(std::move(f)) {}
    Runner(Runner&& other) noexcept : state(std::move(other.state)), fn(std::move(other.fn)) {}
    Runner& operator=(Runner&&) = delete;
    ~Runner() {
      if (state) state->finish(std::unexpected(JoinError::cancelled()));
    }

    void operator()() {
      std::shared_ptr<State> s = std::move(state);
      try {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
          fn();
          s->finish(std::monostate{});
        } else {
          s->finish(fn());
        }
      } catch (...) {
        s->finish(std::unexpected(JoinError::panicked(std::current_exception())));
      }
    }
  };

  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

  template <class F>
  friend Task<TaskValue<std::decay_t<F>>> spawn(tervane_runtime::WorkerPool& pool, F&& fn);

  std::shared_ptr<State> state_;
};

// Runs `fn` on one of the pool's workers.
template <class F>
Task<TaskValue<std::decay_t<F>>> spawn(tervane_runtime::WorkerPool& pool, F&& fn) {
  using T = TaskValue<std::decay_t<F>>;
  using Fn = std::decay_t<F>;
  auto state = std::make_shared<typename Task<T>::State>();
  pool.spawn(typename Task<T>::template Runner<Fn>(state, Fn(std::forward<F>(fn))));
  return Task<T>(std::move(state));
}

}  // namespace tervane_ui::runtime
