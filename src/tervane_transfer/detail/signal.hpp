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

#include <atomic>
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

  void notify();

  std::uint64_t generation() const { return generation_.load(); }

  // Returns when the generation differs from `seen`, or at `deadline`.
  void wait(std::uint64_t seen, std::optional<Clock::time_point> deadline = std::nullopt) const;

  // A callback for sources to call; it keeps the signal alive as long as they hold it.
  std::function<void()> waker() {
    return [self = shared_from_this()] { self->notify(); };
  }

 private:
  std::atomic<std::uint64_t> generation_{0};
#if defined(__linux__)
  // Every file of a batch wakes its transfer at least once: a futex word costs the notifier one
  // call only when someone sleeps, where a condition variable's broadcast can make the notifier
  // wait for the woken thread to leave its group.
  mutable std::atomic<std::uint32_t> word_{0};
  mutable std::atomic<std::uint32_t> sleepers_{0};
#else
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
#endif
};

}  // namespace tervane_transfer::detail
