// Tasks: the one activity board every long operation of the core reports to.
//
// An operation opens a task with `begin` and holds the `TaskLease` while it works; downloads run
// through `metered`, which follows the engine's events onto the task's row; `end` turns the
// operation's result into the finished task appended to `activity.jsonl`. The activity page
// reads everything through `view`, and pauses, resumes or cancels a task through its token.
//
//   auto events = engine.subscribe();                  // before the transfer starts
//   auto lease = tasks.begin(TaskCategory::Install, TaskLabel::typed(TaskAction::InstallGame, name),
//                            id, token)
//                    .retrying(RetryAction{RetryAction::InstallInstance{id}});
//   Result<void> result = ...tasks.metered(lease.id(), std::move(events), [&] { return download(); })...;
//   tasks.end(std::move(lease), result);
//   return result;
//
// A lease dropped without a result (an early return, an exception) records the task as failed
// with "operation interrupted before its result was reported; changes may already exist".
//
// Copies of `Tasks` share one board. Locks: the board lock (board, activity log) and the
// cancellation lock (tokens); `view` takes the second inside the first, nothing else holds both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tervane_core/activity/activity_log.hpp"
#include "tervane_core/activity/task_board.hpp"
#include "tervane_core/clock.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/network/traffic.hpp"
#include "tervane_runtime/thread_annotations.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/events.hpp"
#include "tervane_transfer/executor.hpp"

namespace tervane_core::activity {

class TaskLease;

// The shared connection budget's counters, read just before a view is built.
using network::Traffic;

struct ActivityView {
  std::vector<ActiveTask> active;           // in board order
  std::vector<FinishedTask> finished;       // newest finished first, at most the limit asked for
  std::vector<std::uint64_t> controllable;  // ids with a registered token, ascending
  std::vector<std::uint64_t> paused;        // ids whose token is paused, ascending
  Traffic traffic;
};

// The board, locked for as long as this lives.
class LockedBoard {
 public:
  LockedBoard(std::unique_lock<tervane_runtime::Mutex> lock, TaskBoard& board)
      : lock_(std::move(lock)), board_(&board) {}
  TaskBoard& operator*() const { return *board_; }
  TaskBoard* operator->() const { return board_; }

 private:
  std::unique_lock<tervane_runtime::Mutex> lock_;
  TaskBoard* board_;
};

// The outcome a result ends a task with: success `Succeeded`; "operation was cancelled" and the
// launch's "launch cancelled" `Cancelled`; every other error `Failed` with its sentence.
TaskOutcome outcome_of(const ServiceError* error);

class Tasks {
 public:
  // Transfer events are followed on `executor` (the network's, in the service); without one the
  // board keeps an executor of its own.
  explicit Tasks(ActivityLog log, const Clock& clock = Clock::system(),
                 std::shared_ptr<tervane_transfer::Executor> executor = nullptr);

  // Opens a running task. A token, when given, lets the activity page pause, resume and cancel
  // the task until its lease ends.
  TaskLease begin(TaskCategory category, TaskLabel label, std::optional<std::string> instance_id,
                  std::optional<tervane_transfer::CancellationToken> token = std::nullopt);

  // Counted progress of a task; an id that is not on the board changes nothing.
  void progress(std::uint64_t id, std::uint64_t done, std::uint64_t total);

  // Each gives false, and does nothing, when the task registered no token.
  bool pause(std::uint64_t id);
  bool resume(std::uint64_t id);
  bool cancel(std::uint64_t id);
  std::optional<tervane_transfer::CancellationToken> control(std::uint64_t id) const;

  LockedBoard board();

  // Runs `download` (one transfer or a batch) on this thread while the engine's events that
  // `events` receives are applied to the task, files, sources, switches and byte progress.
  // Gives `download`'s result unchanged; events still queued when it returns are not applied.
  // Subscribe `events` before the download starts, or its first events are missed.
  template <class F>
  std::invoke_result_t<F&> metered(std::uint64_t id, tervane_transfer::EventReceiver events, F&& download) {
    return watching(id, std::move(events), false, std::forward<F>(download));
  }
  // As `metered`; with `keep_steps` the task's progress is left to the caller's own reports.
  template <class F>
  std::invoke_result_t<F&> watching(std::uint64_t id, tervane_transfer::EventReceiver events, bool keep_steps,
                                    F&& download) {
    Follower follower(*this, id, std::move(events), keep_steps);
    return download();
  }
  // The follower itself: applies events until the broadcast closes (or `events` is closed from
  // another thread). A receiver that fell behind skips what it lost.
  void watch_transfers(std::uint64_t id, tervane_transfer::EventReceiver& events, bool keep_steps);

  // Ends the task with the outcome of `result`; the caller then returns `result` itself.
  template <class T>
  void end(TaskLease lease, const Result<T>& result);

  // Running tasks, the newest `limit` finished ones (the log's and those it refused), and the
  // state of the tokens. A log that cannot be read shows no logged tasks.
  ActivityView view(std::size_t limit, Traffic traffic) const;

  // Empties the activity log, then the in-memory finished list; on a failed rewrite both stay.
  [[nodiscard]] Result<void> clear_finished();

 private:
  friend class TaskLease;
  struct State;

  // Follows a task's transfer events on the board's executor for as long as it lives.
  class Follower {
   public:
    Follower(Tasks tasks, std::uint64_t id, tervane_transfer::EventReceiver events, bool keep_steps);
    ~Follower();
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

   private:
    struct Running;
    std::unique_ptr<Running> running_;
  };

  void record(std::uint64_t id, TaskOutcome outcome);
  void forget_token(std::uint64_t id);

  std::shared_ptr<State> state_;
};

// A running task's handle. Move-only; consumed by `finish` (or `Tasks::end`), or dropped.
class TaskLease {
 public:
  TaskLease(TaskLease&& other) noexcept;
  // Ends the task held before as a drop would.
  TaskLease& operator=(TaskLease&& other) noexcept;
  TaskLease(const TaskLease&) = delete;
  TaskLease& operator=(const TaskLease&) = delete;
  // Unregisters the token; without `finish`, records the task as interrupted.
  ~TaskLease();

  std::uint64_t id() const noexcept { return id_; }

  // The game the task concerns, once known (an import creates it along the way).
  void about(std::string instance_id);
  // Attaches how to run the operation again; discarded when the task is no longer on the board.
  TaskLease retrying(RetryAction action) &&;
  // Records the task as finished with `outcome`.
  void finish(TaskOutcome outcome) &&;

 private:
  friend class Tasks;
  TaskLease(Tasks tasks, std::uint64_t id) : tasks_(std::move(tasks)), id_(id) {}
  void drop() noexcept;

  std::optional<Tasks> tasks_;  // empty once moved from
  std::uint64_t id_;
  bool reported_ = false;
};

template <class T>
void Tasks::end(TaskLease lease, const Result<T>& result) {
  std::move(lease).finish(outcome_of(result ? nullptr : &result.error()));
}

}  // namespace tervane_core::activity
