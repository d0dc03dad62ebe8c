// Runs a job on the worker pool's blocking lane and waits for it: the core's blocking pool as the
// operations beside the launcher service use it.
//
//   if (auto ran = run_blocking(service.workers(), [&] { out = read(file); }); !ran) return ran;
#pragma once

#include <functional>

#include "tervane_core/error.hpp"
#include "tervane_runtime/worker_pool.hpp"

namespace tervane_core::launcher_service {

// A job the pool refused or that threw gives `Io` with "blocking job failed: ...".
Result<void> run_blocking(tervane_runtime::WorkerPool& pool, const std::function<void()>& job);

}  // namespace tervane_core::launcher_service
