// Jobs run on a worker pool one after another, in the order they were pushed: at most one of
// them runs at a time, so a later job never overtakes an earlier one.
//
//   SerialQueue saves(pool);
//   saves.push([service] { (void)service->settings_operations().edit_preferences(edit); });
//
// Any thread. A job that throws is dropped and the next one runs; a pool that refuses the
// queue's turn leaves the queued jobs unrun.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "tervane_runtime/worker_pool.hpp"

namespace tervane_app::live {

class SerialQueue {
 public:
  explicit SerialQueue(std::shared_ptr<tervane_runtime::WorkerPool> pool);

  void push(std::function<void()> job);

 private:
  struct State {
    std::mutex lock;
    std::deque<std::function<void()>> jobs;  // guarded by lock
    bool running = false;                    // guarded by lock: a turn is queued or running
  };
  static void drain(const std::shared_ptr<State>& state);

  std::shared_ptr<tervane_runtime::WorkerPool> pool_;
  std::shared_ptr<State> state_;
};

}  // namespace tervane_app::live
