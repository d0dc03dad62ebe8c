// Drawing a save-map tile against inflating its chunks: each pass inflates the 256 stored chunks
// of one tile of the test kit's real-shaped region with libdeflate and nothing else, as the region
// reader does, then draws the same tile (read, inflate, decode, surface, colours, relief).
// `vs_inflate` is the drawing time over the inflating time, at most 1.5, in processor time of the
// thread, the two interleaved pass by pass; `vs_decode` the drawing time over reading and decoding
// the chunks alone. Five runs of 24 passes each, in one case: `vs_inflate` is the median of the
// runs' ratios and fails above the target, `vs_inflate_min` the lowest. (Repetitions of which only
// some fail crash the statistics of Google Benchmark 1.7.)

#include <libdeflate.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include <benchmark/benchmark.h>

#include "tervane_anvil/chunk.hpp"
#include "tervane_anvil/region.hpp"
#include "tervane_plugin_world_explorer/save/colors.hpp"
#include "tervane_plugin_world_explorer/save/render.hpp"
#include "tervane_testkit/game_region.hpp"
#include "tervane_testkit/median.hpp"

namespace render_bench {

using namespace tervane_plugin_world_explorer::save;
using tervane_testkit::median;

constexpr double target = 1.5;

struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ThreadClock>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec));
  }
};

constexpr int runs = 5;
constexpr int passes = 24;  // a run's

double seconds(ThreadClock::duration d) { return std::chrono::duration<double>(d).count(); }

void draw_save_tile_vs_inflate(benchmark::State& state) {
  static const auto bytes = tervane_testkit::game_shaped_region();
  // The tile's stored chunks as the region holds them: the 5-byte chunk header, then zlib data.
  std::vector<std::span<const std::uint8_t>> stored;
  for (std::size_t z = 0; z < 16; ++z) {
    for (std::size_t x = 0; x < 16; ++x) {
      const std::size_t i = z * 32 + x;
      const std::size_t sector =
          (std::size_t{bytes[4 * i]} << 16) | (std::size_t{bytes[4 * i + 1]} << 8) | bytes[4 * i + 2];
      const std::uint8_t* at = bytes.data() + sector * 4096;
      const std::size_t length =
          (std::size_t{at[0]} << 24) | (std::size_t{at[1]} << 16) | (std::size_t{at[2]} << 8) | at[3];
      stored.emplace_back(at + 5, length - 1);
    }
  }
  auto region = tervane_anvil::Region::open(std::make_unique<tervane_anvil::MemorySource>(bytes), 0, 0);
  const colors::Table& table = colors::tables().back();
  const std::function<bool()> never = [] { return false; };
  std::vector<std::uint8_t> buffer;
  std::vector<std::uint8_t> inflated(8 << 20);
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  ThreadClock::duration inflating{};
  ThreadClock::duration decoding{};
  ThreadClock::duration drawing{};
  std::vector<double> ratios;   // each run's
  std::vector<double> decodes;  // each run's drawing over decoding
  int pass = 0;
  for (auto _ : state) {
    const auto start = ThreadClock::now();
    for (const auto data : stored) {
      std::size_t produced = 0;
      benchmark::DoNotOptimize(libdeflate_zlib_decompress(inflater.get(), data.data(), data.size(), inflated.data(),
                                                          inflated.size(), &produced));
    }
    const auto inflated_at = ThreadClock::now();
    for (unsigned z = 0; z < 16; ++z) {
      for (unsigned x = 0; x < 16; ++x) {
        const auto document = region->document(x, z, buffer);
        if (const auto& in = document.value()) benchmark::DoNotOptimize(tervane_anvil::Chunk::from_document(*in));
      }
    }
    const auto decoded_at = ThreadClock::now();
    benchmark::DoNotOptimize(render::draw(*region, 0, 0, table, false, render::open_sky, never));
    const auto end = ThreadClock::now();
    inflating += inflated_at - start;
    decoding += decoded_at - inflated_at;
    drawing += end - decoded_at;
    state.SetIterationTime(seconds(end - decoded_at));
    if (++pass % passes == 0) {
      ratios.push_back(seconds(drawing) / seconds(inflating));
      decodes.push_back(seconds(drawing) / seconds(decoding));
      inflating = decoding = drawing = {};
    }
  }
  const double ratio = median(ratios);
  state.counters["vs_inflate"] = ratio;
  state.counters["vs_inflate_min"] = *std::ranges::min_element(ratios);
  state.counters["vs_decode"] = median(decodes);
  // Shown also when the case fails, which drops its counters.
  std::printf("drawing over inflating: min %.3f, median %.3f of %d runs (at most %.1f); over decoding %.3f\n",
              state.counters["vs_inflate_min"].value, ratio, runs, target, median(decodes));
  if (ratio > target) {
    state.SkipWithError(("above its target: drawing takes " + std::to_string(ratio) + " x inflating, at most " +
                         std::to_string(target))
                            .c_str());
  }
}
// A fixed count of passes: a run that fails is not run again with more.
BENCHMARK(draw_save_tile_vs_inflate)->UseManualTime()->Iterations(runs * passes)->Unit(benchmark::kMillisecond);

}  // namespace render_bench
