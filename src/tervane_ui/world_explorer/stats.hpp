// The map's render counters, added to from the UI thread and (with the GPU back end) the render
// thread, hence atomic. Times are microseconds.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tervane_ui::world_explorer {

enum class Counter : std::uint8_t {
  Requested,
  Coalesced,
  Rendered,
  Shown,
  Discarded,
  RenderTime,
  EncodeTime,
  WaitTime,
  CopyTime,
  QueueTime,
  RequestToShownTime,
  ImageTime,
  ShownToPaintTime,
  PaintsOfShownFrames,
  RefreshTime,
  Refreshes,
  FrameBytes,
  CanvasPaints,
  CanvasCpuTime,
  CanvasTiles,
  CanvasSprites,
  CanvasNewImages,
};

inline constexpr std::size_t counter_count = 22;

// The counters' differences over a period.
struct Snapshot {
  std::array<std::uint64_t, counter_count> counts{};

  std::uint64_t operator[](Counter counter) const { return counts[static_cast<std::size_t>(counter)]; }
  Snapshot operator-(const Snapshot& earlier) const;
  // One line for a person reading standard error: the canvas figures when the CPU painter drew
  // in the period, the render thread's otherwise. An average over nothing is 0.
  std::string line() const;
};

class Stats {
 public:
  void add(Counter counter, std::uint64_t amount) {
    counters_[static_cast<std::size_t>(counter)].fetch_add(amount, std::memory_order_relaxed);
  }
  std::uint64_t get(Counter counter) const {
    return counters_[static_cast<std::size_t>(counter)].load(std::memory_order_relaxed);
  }
  // Each counter read on its own: a snapshot may mix counts from slightly different moments.
  Snapshot snapshot() const;

 private:
  std::array<std::atomic<std::uint64_t>, counter_count> counters_{};
};

// Prints "[map-stats] <line>" for the period since the last line, at most every two whole
// seconds, while `TERVANE_MAP_STATS` is present (even empty).
class StatsPrinter {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Sink = std::function<void(std::string_view)>;

  // The defaults: the steady clock and standard error.
  StatsPrinter(bool on, Clock clock = {}, Sink sink = {});

  bool on() const { return on_; }
  const Sink& sink() const { return sink_; }
  // Prints when the period is long enough; true when it printed.
  bool tick(const Stats& stats);

 private:
  bool on_ = false;
  Clock clock_;
  Sink sink_;
  std::chrono::steady_clock::time_point last_time_;
  Snapshot last_;
};

// Writes a whole line to standard error in one call.
void print_to_stderr(std::string_view text);

}  // namespace tervane_ui::world_explorer
