// Decoding every chunk of a full 32 x 32 region: read, inflate, parse and decode, as the save map
// does for one tile. Reports chunks per second.

#include <benchmark/benchmark.h>

#include <random>

#include "tervane_anvil/chunk.hpp"
#include "tervane_anvil/region.hpp"
#include "tervane_anvil/surface.hpp"
#include "tervane_anvil/testing/region_writer.hpp"
#include "tervane_nbt/writer.hpp"

namespace {

using namespace tervane_anvil;

// 24 sections from y -4 to 19 like a 1.18+ overworld chunk: stone and ores below, a few surface
// blocks near sea level, air above.
testing::Bytes full_region() {
  std::mt19937 rng(7);
  std::vector<std::string> palette = {"minecraft:air", "minecraft:stone", "minecraft:deepslate", "minecraft:dirt",
                                      "minecraft:grass_block", "minecraft:water", "minecraft:coal_ore",
                                      "minecraft:iron_ore", "minecraft:gravel", "minecraft:andesite",
                                      "minecraft:granite", "minecraft:sand"};
  std::vector<testing::StoredChunk> stored;
  for (unsigned z = 0; z < 32; ++z) {
    for (unsigned x = 0; x < 32; ++x) {
      std::vector<testing::SectionSpec> sections;
      for (std::int32_t y = -4; y < 20; ++y) {
        testing::SectionSpec s{.y = y, .palette = palette, .indices = {}};
        if (y > 5) {
          s.palette = {"minecraft:air"};
        } else {
          s.indices.resize(4096);
          for (auto& v : s.indices) v = 1 + rng() % (palette.size() - 1);
        }
        sections.push_back(std::move(s));
      }
      auto tag = testing::new_layout_chunk(3700, -4, sections);
      stored.push_back({.x = x, .z = z, .compression = 2, .data = testing::deflate_as(tervane_nbt::to_bytes(tag), false)});
    }
  }
  return testing::region_file(stored);
}

void BM_DecodeRegion(benchmark::State& state) {
  const testing::Bytes bytes = full_region();
  const bool with_surface = state.range(0) != 0;
  for (auto _ : state) {
    auto region = Region::open(std::make_unique<MemorySource>(bytes), 0, 0);
    for (unsigned z = 0; z < 32; ++z) {
      for (unsigned x = 0; x < 32; ++x) {
        auto root = region->chunk(x, z);
        auto chunk = Chunk::from_nbt(**root);
        if (with_surface) {
          benchmark::DoNotOptimize(surface::columns(*chunk, [](std::string_view) { return false; }));
        }
        benchmark::DoNotOptimize(chunk);
      }
    }
  }
  state.counters["chunks_per_second"] = benchmark::Counter(1024.0 * static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeRegion)->Arg(0)->Arg(1)->ArgNames({"surface"})->Unit(benchmark::kMillisecond);

}  // namespace
