// The core's one source of wall-clock time for the records it stores (history, tasks,
// snapshots, journals): whole seconds since 1970-01-01T00:00:00Z, 0 for a clock set before.
//
// Services that stamp records take a `const Clock&` so tests can hand them a `ManualClock`
// (for example one set before 1970); code without such a need calls `clock::now()`.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tervane_core {

namespace clock {

// Whole seconds of `time` since the Unix epoch; the fraction is dropped, and a time before
// the epoch gives 0.
std::uint64_t seconds_since_epoch(std::chrono::system_clock::time_point time) noexcept;

// The system clock's current time in whole seconds since the epoch.
std::uint64_t now() noexcept;

}  // namespace clock

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point wall_time() const noexcept = 0;
  std::uint64_t now() const noexcept { return clock::seconds_since_epoch(wall_time()); }

  // The process-wide system clock.
  static const Clock& system() noexcept;
};

// A clock that stands still until told otherwise; safe to set from another thread.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::chrono::system_clock::time_point start = {}) noexcept
      : ticks_(start.time_since_epoch().count()) {}

  std::chrono::system_clock::time_point wall_time() const noexcept override {
    return std::chrono::system_clock::time_point(std::chrono::system_clock::duration(ticks_.load()));
  }
  void set(std::chrono::system_clock::time_point time) noexcept { ticks_.store(time.time_since_epoch().count()); }
  void advance(std::chrono::system_clock::duration by) noexcept { ticks_.fetch_add(by.count()); }

 private:
  std::atomic<std::chrono::system_clock::rep> ticks_;
};

}  // namespace tervane_core
