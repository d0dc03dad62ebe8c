#pragma once
// The control handle every long task carries: two shared flags, cancelled (set once, never
// cleared) and paused (set and cleared any number of times). Copies share the flags; the task
// checks them at its safe points and its controller sets them from any thread.
//
//   CancellationToken token;
//   auto worker = std::jthread([token] { engine.transfer(request, token); });
//   token.pause();   // the transfer gives back its connection and waits
//   token.resume();
//   token.cancel();  // the transfer ends with "transfer was cancelled"
//
// A task that waits for several things at once registers `on_change` and re-checks the flags
// when it is woken.

#include <chrono>
#include <functional>
#include <memory>

#include "tervane_runtime/subscription.hpp"

namespace tervane_transfer {

class CancellationToken {
 public:
  enum class Flag { Cancelled, Paused };
  // How a `sleep_for` ended.
  enum class Sleep { Elapsed, Cancelled, Paused };

  CancellationToken();

  void cancel();
  void pause();
  void resume();

  bool is_cancelled() const;
  bool is_paused() const;

  // Block until cancelled.
  void wait_cancelled() const;
  // Block until paused or cancelled.
  void wait_paused() const;
  // Block until not paused (gives false) or cancelled (gives true). Callers test
  // `is_cancelled` afterwards: both may hold.
  bool wait_resumed() const;
  // Block until the flag holds `wanted`.
  void wait_for(Flag flag, bool wanted) const;
  // Sleep for `duration` unless the token is cancelled or paused first (checked in that order).
  Sleep sleep_for(std::chrono::nanoseconds duration) const;

  // Calls `wake` after every later change of either flag, on the changing thread; ends with the
  // returned subscription.
  [[nodiscard]] tervane_runtime::Subscription on_change(std::function<void()> wake) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tervane_transfer
