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

// A word to sleep on until someone rings it. Every file of a batch wakes its transfer at least
// once: on Linux the bell is a futex word, which costs the ringer a call only when someone
// sleeps, where a condition variable's broadcast can make it wait for the woken thread.
struct Doorbell {
  std::atomic<std::uint32_t> word{0};
  std::atomic<std::uint32_t> sleepers{0};
#if !defined(__linux__)
  std::mutex mutex;
  std::condition_variable changed;
#endif
};

void ring(Doorbell& bell);
// Sleeps while the bell's word still reads `seen`, at most until `deadline`; may return early.
void sleep_on(Doorbell& bell, std::uint32_t seen, std::optional<std::chrono::steady_clock::time_point> deadline);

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
  friend class FiberHost;

  std::atomic<std::uint64_t> generation_{0};
  // Rung after the generation moved, for a thread asleep in `wait`.
  mutable Doorbell own_;
  // The bell of the fiber host whose fiber last waited here. Bells are never freed, so one left
  // from a fiber long gone only makes some host look again.
  mutable std::atomic<Doorbell*> host_bell_{nullptr};
};

}  // namespace tervane_transfer::detail
