// A seed tile through the whole road (the plug-in's tile call, the typed front, the C entry in
// strips, the palette) against the kit's genBiomes for the same 256 × 256 cells at scale 4,
// called directly. The road should cost at most 1.15 times the kit.
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "tervane_cubiomes/entry/kit.hpp"
#include "tervane_plugin_world_explorer/testing/scripted.hpp"
#include "tervane_plugin_world_explorer/world_explorer.hpp"

namespace seed_tile_bench {

using tervane_plugin_api::map::TileRequest;
using tervane_plugin_api::map::WorldId;

constexpr std::int64_t kSeed = 12345;
constexpr std::int32_t kTileX = 3;
constexpr std::int32_t kTileZ = -2;

void seed_tile_through_the_plugin(benchmark::State& state) {
  const tervane_plugin_world_explorer::world_explorer::WorldExplorer plugin;
  tervane_plugin_world_explorer::testing::QuietHost host;
  TileRequest request;
  request.context.seed = kSeed;
  request.context.game_version = "1.21.4";
  request.context.world = {WorldId::Seed{kSeed, "1.21.4"}};
  request.key.plugin = "tervane.world-explorer";
  request.key.map = "seed";
  request.key.world = request.context.world;
  request.key.dimension = request.context.dimension;
  request.key.level = 1;  // 4 blocks a pixel
  request.key.x = kTileX;
  request.key.z = kTileZ;
  for (auto _ : state) {
    auto tile = plugin.tile(host, request);
    if (!tile) state.SkipWithError("the tile failed");
    benchmark::DoNotOptimize(tile);
  }
}
BENCHMARK(seed_tile_through_the_plugin)->Unit(benchmark::kMillisecond);

void kit_gen_biomes_same_cells(benchmark::State& state) {
  const auto generator = std::make_unique<Generator>();
  setupGenerator(generator.get(), MC_1_21_WD, 0);
  applySeed(generator.get(), DIM_OVERWORLD, static_cast<std::uint64_t>(kSeed));
  const Range range{4, kTileX * 256, kTileZ * 256, 256, 256, 16, 1};
  int* cache = allocCache(generator.get(), range);
  for (auto _ : state) {
    if (genBiomes(generator.get(), cache, range) != 0) state.SkipWithError("genBiomes failed");
    benchmark::DoNotOptimize(cache);
  }
  std::free(cache);  // NOLINT(cppcoreguidelines-no-malloc): the kit's allocation
}
BENCHMARK(kit_gen_biomes_same_cells)->Unit(benchmark::kMillisecond);

}  // namespace seed_tile_bench
