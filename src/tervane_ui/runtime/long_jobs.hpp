// Work that lasts as long as something outside the launcher does (a game: its launch returns
// when the game has ended) runs here, on a thread of its own per job, so it never holds a
// thread of the worker pool that page loads wait on.
//
//   LongJobs& jobs = default_long_jobs();
//   Task<Result<GameExit>> run = jobs.spawn([service, id] { return launch(*service, id, ...); });
//
// The executor waits for its running jobs when it goes. Any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "tervane_runtime/worker_pool.hpp"
#include "tervane_ui/runtime/task.hpp"

namespace tervane_ui::runtime {

class LongJobs {
 public:
  // `name`: the threads' name as tools show them (at most 15 characters are kept).
  explicit LongJobs(std::string name = "tervane-long") : name_(std::move(name)) {}
  ~LongJobs() = default;  // each job's pool waits for its job
  LongJobs(const LongJobs&) = delete;
  LongJobs& operator=(const LongJobs&) = delete;

  // Starts `fn` on a new thread at once.
  template <class F>
  Task<TaskValue<std::decay_t<F>>> spawn(F&& fn) {
    auto [pool, done] = next();
    return runtime::spawn(*pool, [done, fn = std::forward<F>(fn)]() mutable {
      struct Mark {
        std::atomic<bool>& done;
        ~Mark() { done.store(true); }
      } mark{*done};
      return fn();
    });
  }

  // Jobs started and not yet returned.
  std::size_t running() const;

 private:
  struct Job {
    std::unique_ptr<tervane_runtime::WorkerPool> pool;
    std::shared_ptr<std::atomic<bool>> done;
  };

  // A pool of one thread for the next job, after the pools of finished jobs are gone.
  std::pair<tervane_runtime::WorkerPool*, std::shared_ptr<std::atomic<bool>>> next();

  std::string name_;
  mutable std::mutex mutex_;
  std::list<Job> jobs_;  // guarded by mutex_
};

// The program's executor. It lives until the process ends: a game still running then is not
// waited for.
LongJobs& default_long_jobs();

}  // namespace tervane_ui::runtime
