// Each scene drawn into the widest grid (190 columns at a 1330 × 448 hero), its time moving on
// by one tick per frame. Each should take at most a twentieth of the 50 ms tick.
#include <benchmark/benchmark.h>

#include "tervane_ui/hero/raster.hpp"
#include "tervane_ui/hero/scenes/scene.hpp"

namespace scenes_bench {

using namespace tervane_ui::hero;

void scene_frame(benchmark::State& state) {
  const scenes::scene::Scene scene{static_cast<scenes::scene::Kind>(state.range(0)), 1};
  float t = 0;
  for (auto _ : state) {
    raster::PixelGrid grid(190, 58);
    scenes::scene::render(scene, grid, t, 0.5f);
    benchmark::DoNotOptimize(grid.cells.data());
    t += 0.05f;
    if (t > 12) t = 0;
  }
  state.counters["share_of_tick"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.05,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(scene_frame)->ArgName("scene")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace scenes_bench
