// The map's render counters, added to from the UI thread and (with the GPU back end) the render
// thread, hence atomic. Times are microseconds.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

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

class Stats {
 public:
  void add(Counter counter, std::uint64_t amount) {
    counters_[static_cast<std::size_t>(counter)].fetch_add(amount, std::memory_order_relaxed);
  }
  std::uint64_t get(Counter counter) const {
    return counters_[static_cast<std::size_t>(counter)].load(std::memory_order_relaxed);
  }

 private:
  std::array<std::atomic<std::uint64_t>, counter_count> counters_{};
};

}  // namespace tervane_ui::world_explorer
