/*
 * Turns the shared render counters into one readable log line per period. A tick takes a snapshot,
 * subtracts the one kept from the last printed line and formats the difference, so the figures
 * describe only the time since that line. Each average divides a summed total by the count of the
 * events it belongs to, and times go from microseconds to milliseconds on the way.
 */
#include "tervane_ui/world_explorer/stats.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <utility>

namespace tervane_ui::world_explorer {

namespace {

// `unit` scales the mean: 3000 microseconds over 2 events with unit 1000 gives 1.5 ms.
double average(std::uint64_t total, std::uint64_t count, double unit) {
  return count == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(count) / unit;
}

}  // namespace

// The counts are unsigned, so `earlier` must really be the older snapshot; swapped operands would
// wrap round to huge numbers.
Snapshot Snapshot::operator-(const Snapshot& earlier) const {
  Snapshot out;
  for (std::size_t i = 0; i < counter_count; ++i) out.counts[i] = counts[i] - earlier.counts[i];
  return out;
}

std::string Snapshot::line() const {
  const auto& d = *this;
  using C = Counter;
  if (d[C::CanvasPaints] > 0) {
    const auto paints = d[C::CanvasPaints];
    return fmt::format("canvas: {} paints, {:.3f} ms CPU each ({:.0f} tiles, {:.0f} sprites, {} new images) | "
                       "refresh {:.3f} ms x{}",
                       paints, average(d[C::CanvasCpuTime], paints, 1000), average(d[C::CanvasTiles], paints, 1),
                       average(d[C::CanvasSprites], paints, 1), d[C::CanvasNewImages],
                       average(d[C::RefreshTime], d[C::Refreshes], 1000), d[C::Refreshes]);
  }
  const auto rendered = d[C::Rendered];
  const auto shown = d[C::Shown];
  // The percentage is discarded over shown plus discarded: 3 shown and 1 discarded give 100 / 4 =
  // 25%.
  return fmt::format(
      "requested {} (coalesced {}) rendered {} shown {} discarded {} ({:.0f}%) | render {:.2f} ms [encode {:.2f} "
      "wait {:.2f} copy {:.2f}] queue {:.2f} | request->shown {:.2f} ms, image {:.2f} ms, shown->paint {:.2f} ms, "
      "refresh {:.3f} ms x{} | {:.1f} MB/frame",
      d[C::Requested], d[C::Coalesced], rendered, shown, d[C::Discarded],
      average(100 * d[C::Discarded], shown + d[C::Discarded], 1), average(d[C::RenderTime], rendered, 1000),
      average(d[C::EncodeTime], rendered, 1000), average(d[C::WaitTime], rendered, 1000),
      average(d[C::CopyTime], rendered, 1000), average(d[C::QueueTime], rendered, 1000),
      average(d[C::RequestToShownTime], shown, 1000), average(d[C::ImageTime], shown, 1000),
      average(d[C::ShownToPaintTime], d[C::PaintsOfShownFrames], 1000),
      average(d[C::RefreshTime], d[C::Refreshes], 1000), d[C::Refreshes],
      average(d[C::FrameBytes], rendered, 1'000'000));
}

Snapshot Stats::snapshot() const {
  Snapshot out;
  for (std::size_t i = 0; i < counter_count; ++i) out.counts[i] = counters_[i].load(std::memory_order_relaxed);
  return out;
}

void print_to_stderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Members initialise in the order the class declares them, so `clock_` has to stay above
// `last_time_`, which calls it here.
StatsPrinter::StatsPrinter(bool on, Clock clock, Sink sink)
    : on_(on),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      sink_(sink ? std::move(sink) : Sink(print_to_stderr)),
      last_time_(clock_()) {}

bool StatsPrinter::tick(const Stats& stats) {
  if (!on_) return false;
  const auto now = clock_();
  // The cast drops the fraction: 1.9 s counts as 1 and stays silent, 2.0 s prints.
  if (std::chrono::duration_cast<std::chrono::seconds>(now - last_time_).count() <= 1) return false;
  const auto current = stats.snapshot();
  sink_(fmt::format("[map-stats] {}\n", (current - last_).line()));
  // Both move only after a line was printed, so counts from ticks that returned early go into the
  // next line.
  last_ = current;
  last_time_ = now;
  return true;
}

}  // namespace tervane_ui::world_explorer
