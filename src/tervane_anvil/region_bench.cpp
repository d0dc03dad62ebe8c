// Decoding every chunk of a full 32 x 32 region: read, inflate, parse and decode, as the save map
// does for one tile. Reports chunks per second, through the tag tree (`Region::chunk`, then
// `Chunk::from_nbt`) and in place (`Region::document`, then `Chunk::from_document`), and how the
// in-place road compares with libdeflate inflating the same chunks and nothing else: `vs_inflate`
// is the decoding time over the inflating time, the two interleaved pass by pass, with the min and
// median over five runs. Two regions: random block indices that barely compress (inflating
// dominates), and the test kit's region shaped like the game's, where decoding weighs more.

#include <libdeflate.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <random>

#include <benchmark/benchmark.h>

#include "tervane_anvil/chunk.hpp"
#include "tervane_anvil/region.hpp"
#include "tervane_anvil/surface.hpp"
#include "tervane_anvil/testing/region_writer.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/game_region.hpp"

namespace {

using namespace tervane_anvil;

// 24 sections from y -4 to 19 like a 1.18+ overworld chunk: stone and ores below, a few surface
// blocks near sea level, air above.
testing::Bytes full_region() {
  std::mt19937 rng(7);
  std::vector<std::string> palette = {"minecraft:air",      "minecraft:stone",       "minecraft:deepslate",
                                      "minecraft:dirt",     "minecraft:grass_block", "minecraft:water",
                                      "minecraft:coal_ore", "minecraft:iron_ore",    "minecraft:gravel",
                                      "minecraft:andesite", "minecraft:granite",     "minecraft:sand"};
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
      stored.push_back(
          {.x = x, .z = z, .compression = 2, .data = testing::deflate_as(tervane_nbt::to_bytes(tag), false)});
    }
  }
  return testing::region_file(stored);
}

const testing::Bytes& region_bytes(bool game_shaped = false) {
  if (game_shaped) {
    static const testing::Bytes game = tervane_testkit::game_shaped_region();
    return game;
  }
  static const testing::Bytes random = full_region();
  return random;
}

double minimum(const std::vector<double>& values) { return *std::ranges::min_element(values); }

void BM_DecodeRegionTree(benchmark::State& state) {
  // Opened once: a copy of the whole file per pass would be timed with the chunks.
  auto region = Region::open(std::make_unique<MemorySource>(region_bytes()), 0, 0);
  const bool with_surface = state.range(0) != 0;
  for (auto _ : state) {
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
  state.counters["chunks_per_second"] =
      benchmark::Counter(1024.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeRegionTree)->Arg(0)->Arg(1)->ArgNames({"surface"})->Unit(benchmark::kMillisecond);

// The calling thread's processor time: on a shared machine, time spent waiting for a processor
// would otherwise land in whichever phase it fell in.
struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ThreadClock>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec));
  }
};

// Each iteration inflates every chunk alone with libdeflate, then decodes the region in place; the
// reported time is the decoding, in processor time of the thread.
void BM_DecodeRegion(benchmark::State& state) {
  using Clock = ThreadClock;
  const testing::Bytes& bytes = region_bytes(state.range(1) != 0);
  const bool with_surface = state.range(0) != 0;
  // The stored chunks as the region holds them: the 5-byte chunk header, then the data.
  std::vector<std::span<const std::uint8_t>> stored;
  for (std::size_t i = 0; i < 1024; ++i) {
    const std::size_t sector =
        (std::size_t{bytes[4 * i]} << 16) | (std::size_t{bytes[4 * i + 1]} << 8) | bytes[4 * i + 2];
    const std::uint8_t* at = bytes.data() + sector * 4096;
    const std::size_t length =
        (std::size_t{at[0]} << 24) | (std::size_t{at[1]} << 16) | (std::size_t{at[2]} << 8) | at[3];
    stored.emplace_back(at + 5, length - 1);
  }
  auto region = Region::open(std::make_unique<MemorySource>(bytes), 0, 0);
  std::vector<std::uint8_t> buffer;
  std::vector<std::uint8_t> inflated(8 << 20);
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  Clock::duration inflating{};
  Clock::duration decoding{};
  for (auto _ : state) {
    const auto start = Clock::now();
    for (auto data : stored) {
      std::size_t produced = 0;
      benchmark::DoNotOptimize(libdeflate_zlib_decompress(inflater.get(), data.data(), data.size(), inflated.data(),
                                                          inflated.size(), &produced));
    }
    const auto middle = Clock::now();
    for (unsigned z = 0; z < 32; ++z) {
      for (unsigned x = 0; x < 32; ++x) {
        auto chunk = Chunk::from_document(**region->document(x, z, buffer));
        if (with_surface) {
          benchmark::DoNotOptimize(surface::columns(*chunk, [](std::string_view) { return false; }));
        }
        benchmark::DoNotOptimize(chunk);
      }
    }
    const auto end = Clock::now();
    inflating += middle - start;
    decoding += end - middle;
    state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["chunks_per_second"] = 1024.0 * iterations / std::chrono::duration<double>(decoding).count();
  state.counters["inflate_chunks_per_second"] = 1024.0 * iterations / std::chrono::duration<double>(inflating).count();
  state.counters["vs_inflate"] = std::chrono::duration<double>(decoding) / std::chrono::duration<double>(inflating);
}
BENCHMARK(BM_DecodeRegion)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"surface", "game"})
    ->UseManualTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", minimum)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);

}  // namespace
