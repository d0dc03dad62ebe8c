// The shell's one writer of current-game choices. Choices made in quick succession are written
// to the settings in the order they were made, so the last one wins: every choice joins one
// queue, and at most one pool job drains it at a time (never two writers racing each other).
// Each write checks the game under the game registry's lock, then saves it under the settings
// lock, never holding both.
//
//   choices.set_worker(worker);
//   choices.save("my-game", [](std::optional<Result<void>> written) { ... });   // UI thread
//
// `written` is the write's outcome, or nothing when no answer will come (no worker, a pool that
// refused the work, a write that broke). UI thread only; the writes run on the worker pool.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tervane_core/error.hpp"
#include "tervane_ui/runtime/worker.hpp"

namespace tervane_ui::shell {

class CurrentChoices {
 public:
  using Written = std::optional<tervane_core::Result<void>>;
  using Reply = std::function<void(Written)>;

  CurrentChoices();
  ~CurrentChoices();
  CurrentChoices(const CurrentChoices&) = delete;
  CurrentChoices& operator=(const CurrentChoices&) = delete;

  // Replaces the worker held before; choices made without one are not written.
  void set_worker(runtime::Worker worker);
  bool has_worker() const { return worker_.pool != nullptr && worker_.service != nullptr; }

  // Queues the write of `game` as the current game; `reply` runs later on the UI thread, once.
  void save(std::string game, Reply reply);

  struct Queue;

 private:
  runtime::Worker worker_;
  std::shared_ptr<Queue> queue_;
};

}  // namespace tervane_ui::shell
