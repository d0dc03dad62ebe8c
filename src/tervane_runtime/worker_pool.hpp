#pragma once
// Threads for the core's blocking work: a fixed set of named workers for ordinary jobs, and a
// growable blocking pool for jobs that mostly wait (file and database work, child processes).
// Blocking threads are started on demand up to a cap and end after sitting idle for a while.
//
//   WorkerPool pool;                                     // one worker per processor
//   auto size = pool.spawn_blocking([&] { return file_size(path); });
//   auto [a, b] = pool.join_both([&] { return load_index(); }, [&] { return load_notes(); });
//   use(size.get());                                     // rethrows what the job threw
//
// Shutting down stops intake at once; jobs already queued still run (`shutdown`), or are
// abandoned so their futures report `std::future_errc::broken_promise` (`shutdown_now`). A job
// offered after shutdown is refused the same way. Nothing queued is lost without its future
// saying so. The destructor calls `shutdown`.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tervane_runtime {

struct WorkerPoolOptions {
  std::size_t workers = 0;                // 0: one per processor
  std::size_t max_blocking_threads = 64;  // 0: blocking jobs run on the workers
  std::chrono::milliseconds blocking_keep_alive{10'000};
  // Thread names as tools show them; the system keeps at most 15 characters.
  std::string worker_name = "tervane-worker";
  std::string blocking_name = "tervane-blocker";
};

// A job's result as `join_both` gives it: the value, or std::monostate for a void job.
template <class R>
using JoinValue = std::conditional_t<std::is_void_v<R>, std::monostate, R>;

class WorkerPool {
 public:
  explicit WorkerPool(WorkerPoolOptions options = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs `fn` on a worker. The future gives its result or rethrows its exception.
  template <class F>
  auto spawn(F&& fn) -> std::future<std::invoke_result_t<std::decay_t<F>&>> {
    return enqueue(std::forward<F>(fn), Lane::Worker);
  }

  // Runs `fn` on the blocking pool, starting a thread when none is idle and the cap allows.
  template <class F>
  auto spawn_blocking(F&& fn) -> std::future<std::invoke_result_t<std::decay_t<F>&>> {
    return enqueue(std::forward<F>(fn), Lane::Blocking);
  }

  // Runs `first` on a worker and `second` on the calling thread, and gives both results once
  // both have finished. When no worker has picked `first` up by the time `second` is done, the
  // caller runs it too, so a job on a busy pool can wait on two others without starving it.
  // An exception from either job is rethrown after both have finished (`first`'s first).
  template <class FA, class FB>
  auto join_both(FA&& first, FB&& second) -> std::pair<JoinValue<std::invoke_result_t<std::decay_t<FA>&>>,
                                                       JoinValue<std::invoke_result_t<std::decay_t<FB>&>>>;

  // Refuses new jobs, runs every queued one, then joins the threads. Called from one of this
  // pool's own jobs it only stops intake (a thread cannot join itself); the destructor joins.
  void shutdown();
  // Refuses new jobs and abandons queued ones (their futures report broken_promise); running
  // jobs finish, then the threads are joined as in `shutdown`.
  void shutdown_now();

  bool is_shut_down() const;
  std::size_t worker_count() const;
  // Blocking threads alive now, busy or idle.
  std::size_t blocking_thread_count() const;
  // True on any thread of this pool.
  bool on_pool_thread() const;

 private:
  enum class Lane { Worker, Blocking };
  struct State;

  class Job {
   public:
    virtual ~Job() = default;
    virtual void run() = 0;
  };
  template <class Task>
  class TaskJob final : public Job {
   public:
    explicit TaskJob(Task task) : task_(std::move(task)) {}
    void run() override { task_(); }

   private:
    Task task_;
  };

  template <class F>
  auto enqueue(F&& fn, Lane lane) -> std::future<std::invoke_result_t<std::decay_t<F>&>> {
    using R = std::invoke_result_t<std::decay_t<F>&>;
    std::packaged_task<R()> task(std::forward<F>(fn));
    auto future = task.get_future();
    // A refused job is destroyed unrun, which makes its future report broken_promise.
    submit(std::make_unique<TaskJob<std::packaged_task<R()>>>(std::move(task)), lane);
    return future;
  }

  bool submit(std::unique_ptr<Job> job, Lane lane);
  void stop(bool abandon_queued, bool destroying);
  // The loops hold the state by shared pointer: a pool destroyed from one of its own jobs
  // leaves that thread running on, detached, until the job returns.
  static void run_worker(std::shared_ptr<State> state);
  static void run_blocking(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
};

namespace detail {
template <class F>
auto run_for_join(F& fn) -> JoinValue<std::invoke_result_t<F&>> {
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    fn();
    return std::monostate{};
  } else {
    return fn();
  }
}
}  // namespace detail

template <class FA, class FB>
auto WorkerPool::join_both(FA&& first, FB&& second) -> std::pair<JoinValue<std::invoke_result_t<std::decay_t<FA>&>>,
                                                                 JoinValue<std::invoke_result_t<std::decay_t<FB>&>>> {
  using A = JoinValue<std::invoke_result_t<std::decay_t<FA>&>>;
  using B = JoinValue<std::invoke_result_t<std::decay_t<FB>&>>;
  // Whoever flips `claimed` first runs `first`; the task lives on the heap because the worker
  // may still be returning from it after the caller has its result.
  struct Shared {
    std::atomic<bool> claimed{false};
    std::packaged_task<A()> task;
  };
  auto shared = std::make_shared<Shared>();
  shared->task = std::packaged_task<A()>([&first] { return detail::run_for_join(first); });
  auto first_result = shared->task.get_future();
  submit(std::make_unique<TaskJob<std::function<void()>>>([shared] {
           if (!shared->claimed.exchange(true)) shared->task();
         }),
         Lane::Worker);

  std::optional<B> second_result;
  std::exception_ptr second_error;
  try {
    second_result.emplace(detail::run_for_join(second));
  } catch (...) {
    second_error = std::current_exception();  // rethrown below, once `first` is done too
  }
  if (!shared->claimed.exchange(true)) shared->task();
  A a = first_result.get();
  if (second_error) std::rethrow_exception(second_error);
  return {std::move(a), std::move(*second_result)};
}

}  // namespace tervane_runtime
