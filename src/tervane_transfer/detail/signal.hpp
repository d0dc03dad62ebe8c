#pragma once
// One wake-up point for a thread that waits on several things at once (a token, the budget, a
// lock, a body, a clock). Every source it watches calls `notify`; the waiter reads `generation`,
// checks its conditions in its own order, and sleeps in `wait` only when nothing it checked had
// changed since that reading, so no wake-up is ever lost.
//
//   auto signal = std::make_shared<Signal>();
//   auto sub = token.on_change(signal->waker());
//   for (;;) {
//     auto seen = signal->generation();
//     if (token.is_cancelled()) ...;
//     if (auto chunk = body.poll()) ...;
//     signal->wait(seen, deadline);
//   }

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tervane_transfer::detail {

class Signal : public std::enable_shared_from_this<Signal> {
 public:
  using Clock = std::chrono::steady_clock;

  void notify() {
    {
      std::lock_guard lock(mutex_);
      ++generation_;
    }
    changed_.notify_all();
  }

  std::uint64_t generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
  }

  // Returns when the generation differs from `seen`, or at `deadline`.
  void wait(std::uint64_t seen, std::optional<Clock::time_point> deadline = std::nullopt) const {
    std::unique_lock lock(mutex_);
    if (deadline) {
      changed_.wait_until(lock, *deadline, [&] { return generation_ != seen; });
    } else {
      changed_.wait(lock, [&] { return generation_ != seen; });
    }
  }

  // A callback for sources to call; it keeps the signal alive as long as they hold it.
  std::function<void()> waker() {
    return [self = shared_from_this()] { self->notify(); };
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::uint64_t generation_ = 0;
};

}  // namespace tervane_transfer::detail
