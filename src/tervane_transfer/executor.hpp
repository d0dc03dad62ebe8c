#pragma once
// Where the engine runs its long, blocking jobs: the extra connections of a ranged download and
// the workers of a batch. The owner creates one executor, hands it to every engine, and shuts it
// down before the engine's collaborators go away; no thread the engine starts outlives that.
//
//   auto executor = std::make_shared<ThreadExecutor>();
//   auto engine = TransferEngine::create(transport, 16, {.executor = executor});
//   ...
//   executor->shutdown();   // waits for every running job, refuses new ones
//
// A job that cannot be started is reported by `start` giving false; the caller then does without
// it (an extra connection is not added) or reports the failure.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace tervane_transfer {

class Executor {
 public:
  virtual ~Executor() = default;
  // Runs `job` on a thread of the executor, never on the calling thread; false when refused.
  [[nodiscard]] virtual bool start(std::function<void()> job) = 0;
};

// Starts a thread for a job when none is idle; an idle thread waits `keep_alive` for the next
// job, then ends. Threads that ended are joined by the next `start` or by `shutdown`, so none is
// ever left running unowned. Must not be shut down or destroyed from one of its own jobs.
class ThreadExecutor final : public Executor {
 public:
  explicit ThreadExecutor(std::chrono::milliseconds keep_alive = std::chrono::seconds(10));
  ~ThreadExecutor() override;
  ThreadExecutor(const ThreadExecutor&) = delete;
  ThreadExecutor& operator=(const ThreadExecutor&) = delete;

  [[nodiscard]] bool start(std::function<void()> job) override;
  // Refuses new jobs, lets queued and running ones finish, and joins every thread.
  void shutdown();
  // Threads alive now, busy or idle.
  std::size_t threads() const;
  // Threads waiting for a job now.
  std::size_t idle_threads() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tervane_transfer
