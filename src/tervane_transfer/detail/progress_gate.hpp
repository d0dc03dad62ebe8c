#pragma once
// Thins out progress events: a transfer's chunks arrive thousands of times a second, a person
// reads a figure a few times a second. `due` lets one event through per interval, shared by
// every connection of a transfer, and always lets the final one through.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tervane_transfer::detail {

class ProgressGate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds interval{50};

  bool due(bool final) {
    if (final) return true;
    const std::int64_t now = Clock::now().time_since_epoch().count();
    std::int64_t next = next_.load(std::memory_order_relaxed);
    if (now < next) return false;
    // One of the connections that find the interval over sends; the others wait for the next.
    return next_.compare_exchange_strong(next, now + std::chrono::duration_cast<Clock::duration>(interval).count(),
                                         std::memory_order_relaxed);
  }

 private:
  std::atomic<std::int64_t> next_{0};
};

}  // namespace tervane_transfer::detail
