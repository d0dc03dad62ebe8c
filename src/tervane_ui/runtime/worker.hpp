// `Worker`: the UI's handle to background work, handed by the shell to every page controller:
// the worker pool that runs the core's blocking operations, the shared core service, and the
// timers the job runtime waits on (Qt's in the program, a hand-driven clock in tests).
// Copies share what they point to.
//
//   Worker worker{pool, service};
//   auto task = worker.spawn([service = worker.service] { return service->refresh(); });
#pragma once

#include <memory>
#include <utility>

#include "tervane_runtime/worker_pool.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/runtime/timers.hpp"

namespace tervane_core::launcher_service {
class LauncherService;
}

namespace tervane_ui::runtime {

struct Worker {
  std::shared_ptr<tervane_runtime::WorkerPool> pool;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service;
  std::shared_ptr<Timers> timers;  // none: the program's Qt timers

  Timers& timer() const { return timers ? *timers : default_timers(); }

  template <class F>
  auto spawn(F&& fn) const {
    return runtime::spawn(*pool, std::forward<F>(fn));
  }
};

}  // namespace tervane_ui::runtime
