// Drawing a save-map tile against decoding its chunks: each pass decodes the 256 chunks of one
// tile of the test kit's game-shaped region with the region reader alone, then draws the same
// tile; `vs_decode` is the drawing time over the decoding time (at most 1.5), in processor time
// of the thread, with the min and median over five runs.

#include <time.h>

#include <algorithm>
#include <chrono>

#include <benchmark/benchmark.h>

#include "tervane_anvil/chunk.hpp"
#include "tervane_anvil/region.hpp"
#include "tervane_plugin_world_explorer/save/colors.hpp"
#include "tervane_plugin_world_explorer/save/render.hpp"
#include "tervane_testkit/game_region.hpp"

namespace render_bench {

using namespace tervane_plugin_world_explorer::save;

struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ThreadClock>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec));
  }
};

double minimum(const std::vector<double>& values) { return *std::ranges::min_element(values); }

void draw_save_tile_vs_decode(benchmark::State& state) {
  static const auto bytes = tervane_testkit::game_shaped_region();
  auto region = tervane_anvil::Region::open(std::make_unique<tervane_anvil::MemorySource>(bytes), 0, 0);
  const colors::Table& table = colors::tables().back();
  const std::function<bool()> never = [] { return false; };
  std::vector<std::uint8_t> buffer;
  ThreadClock::duration decoding{};
  ThreadClock::duration drawing{};
  for (auto _ : state) {
    const auto start = ThreadClock::now();
    for (unsigned z = 0; z < 16; ++z) {
      for (unsigned x = 0; x < 16; ++x) {
        const auto document = region->document(x, z, buffer);
        const auto& stored = document.value();
        if (stored) benchmark::DoNotOptimize(tervane_anvil::Chunk::from_document(*stored));
      }
    }
    const auto middle = ThreadClock::now();
    benchmark::DoNotOptimize(render::draw(*region, 0, 0, table, false, render::open_sky, never));
    const auto end = ThreadClock::now();
    decoding += middle - start;
    drawing += end - middle;
    state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
  }
  state.counters["vs_decode"] = std::chrono::duration<double>(drawing) / std::chrono::duration<double>(decoding);
}
BENCHMARK(draw_save_tile_vs_decode)
    ->UseManualTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", minimum)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);

}  // namespace render_bench
