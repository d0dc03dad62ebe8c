// Gathering a region's cells for the mesher: the parallel scan and the ordered join over regions
// of 64^3 to 256 x 64 x 256 cells, three in four of them blocks. Reports the cell count as `n`
// for bench/fit_exponent.

#include <limits>

#include <benchmark/benchmark.h>

#include "kelvara/meshing/region_cells.hpp"

namespace {

using kelvara::block_state::BlockState;

kelvara::region::Region filled(int side, int height) {
  auto region = kelvara::region::Region::try_new("Main", {0, 0, 0}, {side, height, side});
  const BlockState blocks[] = {BlockState("minecraft:stone"), BlockState("minecraft:dirt"), BlockState("minecraft:air"),
                               BlockState("minecraft:oak_log").with_property("axis", "y")};
  for (int y = 0; y < height; ++y)
    for (int z = 0; z < side; ++z)
      for (int x = 0; x < side; ++x) region->set_block(x, y, z, blocks[(x * 7 + y * 3 + z) % 4]);
  return std::move(*region);
}

void collect_region_cells(benchmark::State& state) {
  const auto side = static_cast<int>(state.range(0));
  const auto region = filled(side, 64);
  constexpr float big = std::numeric_limits<float>::max();
  for (auto _ : state) {
    std::vector<kelvara::meshing::Cell> cells;
    std::vector<meshwright::types::InputBlock> palette;
    std::array<float, 3> min{big, big, big}, max{-big, -big, -big};
    kelvara::meshing::collect_region_cells(region, cells, palette, min, max);
    benchmark::DoNotOptimize(cells.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(region.volume()));
  state.counters["n"] = static_cast<double>(region.volume());
}
BENCHMARK(collect_region_cells)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
