// Meshing speed of solid boxes of stone: one builder below 50,000 blocks, parallel chunks above.
#include <benchmark/benchmark.h>

#include "meshwright/mesher/config.hpp"
#include "meshwright/testing/tiny_pack.hpp"

namespace {

using meshwright::types::BlockPosition;
using meshwright::types::InputBlock;

using meshwright::testing::ListSource;

void mesh_stone_box(benchmark::State& state) {
  auto edge = static_cast<int>(state.range(0));
  ListSource source;
  InputBlock stone = InputBlock::make("minecraft:stone");
  for (int x = 0; x < edge; ++x)
    for (int y = 0; y < edge; ++y)
      for (int z = 0; z < edge; ++z) source.blocks.push_back({{x, y, z}, stone});
  auto config = meshwright::mesher::MesherConfig::make_default();
  config.greedy_meshing = state.range(1) != 0;
  auto mesher = meshwright::mesher::Mesher::with_config(meshwright::testing::tiny_pack(), config);
  for (auto _ : state) benchmark::DoNotOptimize(mesher.mesh(source));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(source.blocks.size()));
}
BENCHMARK(mesh_stone_box)->Args({16, 0})->Args({32, 0})->Args({48, 0})->Args({32, 1})->Unit(benchmark::kMillisecond);

}  // namespace
