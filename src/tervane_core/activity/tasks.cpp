#include "tervane_core/activity/tasks.hpp"

#include <algorithm>
#include <map>
#include <future>
#include <variant>

#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_core::activity {
namespace {

namespace tt = tervane_transfer;

constexpr std::string_view interrupted_message =
    "operation interrupted before its result was reported; changes may already exist";

}  // namespace

struct Tasks::State {
  State(ActivityLog l, const Clock& c, std::shared_ptr<tt::Executor> e)
      : log(std::move(l)), clock(&c), executor(e ? std::move(e) : std::make_shared<tt::ThreadExecutor>()) {}

  ActivityLog log;
  const Clock* clock;
  // Runs the followers; no job holds the state, so it is never released on its own thread.
  std::shared_ptr<tt::Executor> executor;

  // The board lock: the board, and every write to the activity log after start-up. Reading
  // the log for a view happens outside it, checked against `log_writes`.
  tervane_runtime::Mutex board_mutex;
  TaskBoard board TERVANE_GUARDED_BY(board_mutex);
  std::uint64_t log_writes TERVANE_GUARDED_BY(board_mutex) = 0;

  // The cancellation lock.
  mutable tervane_runtime::Mutex tokens_mutex;
  std::map<std::uint64_t, tt::CancellationToken> tokens TERVANE_GUARDED_BY(tokens_mutex);
};

TaskOutcome outcome_of(const ServiceError* error) {
  if (!error) return TaskOutcome::succeeded();
  if (error->is(ServiceError::Kind::Cancelled)) return TaskOutcome::cancelled();
  if (error->is(ServiceError::Kind::Launch) && error->message() == "launch cancelled") return TaskOutcome::cancelled();
  return TaskOutcome::failed(error->message());
}

Tasks::Tasks(ActivityLog log, const Clock& clock, std::shared_ptr<tt::Executor> executor)
    : state_(std::make_shared<State>(std::move(log), clock, std::move(executor))) {}

TaskLease Tasks::begin(TaskCategory category, TaskLabel label, std::optional<std::string> instance_id,
                       std::optional<tt::CancellationToken> token) {
  std::uint64_t id = 0;
  {
    tervane_runtime::MutexLock lock(state_->board_mutex);
    const std::uint64_t now = state_->clock->now();
    id = ++state_->board.next_id;
    ActiveTask task;
    task.label = std::move(label);
    task.instance_id = std::move(instance_id);
    task.id = id;
    task.started = now;
    task.category = category;
    state_->board.active.push_back(std::move(task));
  }
  if (token) {
    tervane_runtime::MutexLock lock(state_->tokens_mutex);
    state_->tokens.insert_or_assign(id, *token);
  }
  return TaskLease(*this, id);
}

void Tasks::progress(std::uint64_t id, std::uint64_t done, std::uint64_t total) {
  tervane_runtime::MutexLock lock(state_->board_mutex);
  state_->board.progress(id, done, total);
}

std::optional<tt::CancellationToken> Tasks::control(std::uint64_t id) const {
  tervane_runtime::MutexLock lock(state_->tokens_mutex);
  auto it = state_->tokens.find(id);
  if (it == state_->tokens.end()) return std::nullopt;
  return it->second;
}

// The token is called outside the cancellation lock: its callbacks may reach back into the board.
bool Tasks::pause(std::uint64_t id) {
  auto token = control(id);
  if (token) token->pause();
  return token.has_value();
}

bool Tasks::resume(std::uint64_t id) {
  auto token = control(id);
  if (token) token->resume();
  return token.has_value();
}

bool Tasks::cancel(std::uint64_t id) {
  auto token = control(id);
  if (token) token->cancel();
  return token.has_value();
}

// The lock moves into the LockedBoard, where the analysis cannot follow it.
LockedBoard Tasks::board() TERVANE_NO_THREAD_SAFETY_ANALYSIS {
  return LockedBoard(std::unique_lock(state_->board_mutex), state_->board);
}

void Tasks::watch_transfers(std::uint64_t id, tt::EventReceiver& events, bool keep_steps) {
  struct Seen {
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
  };
  // Finished transfers stay here, so the task's count covers every file so far.
  std::map<std::string, Seen> seen;
  for (;;) {
    auto next = events.recv();
    if (next.closed()) return;
    if (next.lagged()) continue;
    const tt::TransferEvent& event = *next;

    tervane_runtime::MutexLock lock(state_->board_mutex);
    state_->board.record_transfer(id, event);
    if (keep_steps) continue;
    const auto* progress = std::get_if<tt::TransferEvent::Progress>(&event.value);
    if (!progress) continue;
    seen.insert_or_assign(progress->id, Seen{progress->received, progress->total});
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool totals_known = true;
    for (const auto& [transfer, s] : seen) {
      done += s.received;
      if (s.total)
        total += *s.total;
      else
        totals_known = false;
    }
    state_->board.progress_bytes(id, done, totals_known ? total : 0);
  }
}

struct Tasks::Follower::Running {
  Running(Tasks t, tt::EventReceiver e) : tasks(std::move(t)), events(std::move(e)) {}

  Tasks tasks;
  tt::EventReceiver events;
  std::promise<void> finished;
  std::future<void> done = finished.get_future();
  bool started = false;
};

Tasks::Follower::Follower(Tasks tasks, std::uint64_t id, tt::EventReceiver events, bool keep_steps)
    : running_(std::make_unique<Running>(std::move(tasks), std::move(events))) {
  // The job borrows what the follower owns: the follower waits for it before anything goes, so
  // the job never holds the last handle of the board.
  Running* running = running_.get();
  running_->started = running_->tasks.state_->executor->start([running, id, keep_steps] {
    running->tasks.watch_transfers(id, running->events, keep_steps);
    running->finished.set_value();
  });
  // Refused (no thread to spare, or shutting down): the download still runs, its row just shows
  // no live detail.
}

Tasks::Follower::~Follower() {
  running_->events.close();
  if (running_->started) running_->done.wait();
}

ActivityView Tasks::view(std::size_t limit, Traffic traffic) const {
  ActivityView view;
  view.traffic = traffic;
  // The log is read without the board lock, which every download event takes. A task that
  // finished in between would be in neither the board nor the log that was read, so the
  // reading is repeated then; after a few tries it happens under the lock.
  constexpr int unlocked_tries = 3;
  tervane_runtime::MutexLock board_lock(state_->board_mutex);
  for (int attempt = 0;; ++attempt) {
    const std::uint64_t writes = state_->log_writes;
    Result<std::vector<FinishedTask>> logged;
    if (attempt < unlocked_tries) {
      board_lock.unlock();
      logged = state_->log.recent(std::nullopt, limit);
      board_lock.lock();
      if (state_->log_writes != writes) continue;
    } else {
      logged = state_->log.recent(std::nullopt, limit);
    }
    view.finished = logged ? std::move(*logged) : std::vector<FinishedTask>{};
    break;
  }
  view.active = state_->board.active;
  view.finished.insert(view.finished.end(), state_->board.finished.begin(), state_->board.finished.end());
  // Stable: among equal times the log's newest-first order comes before the refused ones.
  std::stable_sort(view.finished.begin(), view.finished.end(),
                   [](const FinishedTask& a, const FinishedTask& b) { return a.finished > b.finished; });
  if (view.finished.size() > limit) view.finished.resize(limit);
  {
    tervane_runtime::MutexLock token_lock(state_->tokens_mutex);
    for (const auto& [id, token] : state_->tokens) {
      view.controllable.push_back(id);
      if (token.is_paused()) view.paused.push_back(id);
    }
  }
  return view;
}

Result<void> Tasks::clear_finished() {
  tervane_runtime::MutexLock lock(state_->board_mutex);
  ++state_->log_writes;
  if (auto compacted = state_->log.compact(0); !compacted) return compacted;
  state_->board.finished.clear();
  return {};
}

void Tasks::record(std::uint64_t id, TaskOutcome outcome) {
  tervane_runtime::MutexLock lock(state_->board_mutex);
  ++state_->log_writes;
  // A log that refuses the record keeps it on the board; nobody is told.
  (void)state_->board.finish(id, std::move(outcome), state_->clock->now(), state_->log);
}

void Tasks::forget_token(std::uint64_t id) {
  tervane_runtime::MutexLock lock(state_->tokens_mutex);
  state_->tokens.erase(id);
}

TaskLease::TaskLease(TaskLease&& other) noexcept
    : tasks_(std::exchange(other.tasks_, std::nullopt)), id_(other.id_), reported_(other.reported_) {}

TaskLease& TaskLease::operator=(TaskLease&& other) noexcept {
  if (this != &other) {
    drop();
    tasks_ = std::exchange(other.tasks_, std::nullopt);
    id_ = other.id_;
    reported_ = other.reported_;
  }
  return *this;
}

TaskLease::~TaskLease() { drop(); }

void TaskLease::drop() noexcept {
  if (!tasks_) return;
  tasks_->forget_token(id_);
  if (!reported_) tasks_->record(id_, TaskOutcome::failed(std::string(interrupted_message)));
  tasks_.reset();
}

void TaskLease::about(std::string instance_id) {
  if (!tasks_) return;
  auto board = tasks_->board();
  if (auto* task = board->find(id_)) task->instance_id = std::move(instance_id);
}

TaskLease TaskLease::retrying(RetryAction action) && {
  if (tasks_) {
    auto board = tasks_->board();
    if (auto* task = board->find(id_)) task->retry = std::move(action);
  }
  return std::move(*this);
}

void TaskLease::finish(TaskOutcome outcome) && {
  if (!tasks_) return;
  reported_ = true;
  tasks_->record(id_, std::move(outcome));
  TaskLease consumed(std::move(*this));
}

}  // namespace tervane_core::activity
