#include "tervane_ui/runtime/long_jobs.hpp"

#include <algorithm>

namespace tervane_ui::runtime {

std::pair<tervane_runtime::WorkerPool*, std::shared_ptr<std::atomic<bool>>> LongJobs::next() {
  std::lock_guard guard(mutex_);
  // A finished job's pool has nothing left to run: dropping it joins an idle thread.
  std::erase_if(jobs_, [](const Job& job) { return job.done->load(); });
  auto& job = jobs_.emplace_back(Job{
      .pool = std::make_unique<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{
          .workers = 1, .max_blocking_threads = 0, .worker_name = name_, .blocking_name = name_}),
      .done = std::make_shared<std::atomic<bool>>(false),
  });
  return {job.pool.get(), job.done};
}

std::size_t LongJobs::running() const {
  std::lock_guard guard(mutex_);
  return static_cast<std::size_t>(std::ranges::count_if(jobs_, [](const Job& job) { return !job.done->load(); }));
}

LongJobs& default_long_jobs() {
  static auto* jobs = new LongJobs();  // NOLINT(cppcoreguidelines-owning-memory): never destroyed on purpose
  return *jobs;
}

}  // namespace tervane_ui::runtime
