// One carousel frame at the widest grid with a slide change in progress: both scenes drawn,
// composited, finished and merged into rectangles. It should take at most a tenth of the 50 ms tick.
#include <benchmark/benchmark.h>

#include "tervane_ui/hero/carousel.hpp"

namespace carousel_bench {

using namespace tervane_ui::hero;

void carousel_frame_with_dissolve(benchmark::State& state) {
  const scenes::scene::Scene dawn{scenes::scene::Kind::Dawn};
  float t = 0;
  for (auto _ : state) {
    const director::Shot shot{.current = {.scene = dawn, .time = t},
                              .outgoing = director::Take{.scene = dawn, .time = 9.5f + t, .progress = 0.5f}};
    const hero_carousel::Picture made = hero_carousel::picture(shot, 1330, 448, {0.07f, 0.07f, 0.09f}, false);
    auto rects = hero_carousel::painted_rects(made);
    benchmark::DoNotOptimize(rects.data());
    t += 0.05f;
  }
  state.counters["share_of_tick"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.05,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(carousel_frame_with_dissolve)->Unit(benchmark::kMillisecond);

}  // namespace carousel_bench
