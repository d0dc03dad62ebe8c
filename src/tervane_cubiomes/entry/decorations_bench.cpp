// The decoration candidates of a 64 × 64-chunk area against their floor: each chunk's
// population seed, its feature random and the same draws, with nothing else. The entry should
// cost at most 1.5 times that.
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/kit/feature_random.hpp"
#include "tervane_cubiomes/kit/population_seed.hpp"

namespace decorations_bench {

constexpr int kVersion = 30;
constexpr int kChunks = 64;
constexpr std::uint64_t kSeed = 20260101;

void decoration_entry(benchmark::State& state, int kind) {
  std::vector<tervane_cubiomes_decoration_hit> hits(16 * (kChunks + 2) * (kChunks + 2));
  for (auto _ : state) {
    std::size_t count = 0;
    const int result = tervane_cubiomes_decorations(kVersion, kSeed, 0, kind, 0, 0, kChunks * 16, kChunks * 16,
                                                    hits.data(), hits.size(), &count, nullptr, nullptr);
    if (result != TERVANE_CUBIOMES_OK) state.SkipWithError("the decoration request failed");
    benchmark::DoNotOptimize(hits.data());
    benchmark::DoNotOptimize(count);
  }
}

tervane_cubiomes::kit::FeatureRandom chunk_random(int cx, int cz, int salt) {
  return tervane_cubiomes::kit::FeatureRandom(
      tervane_cubiomes::kit::population_seed(kVersion, kSeed, cx * 16, cz * 16) + static_cast<std::uint64_t>(salt));
}

// Fossils: one rarity draw a chunk, then a spread and a height for the few kept.
void fossil_candidates(benchmark::State& state) { decoration_entry(state, 0); }
BENCHMARK(fossil_candidates)->Unit(benchmark::kMicrosecond);

void fossil_draws_alone(benchmark::State& state) {
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int cz = 0; cz < kChunks; ++cz) {
      for (int cx = 0; cx < kChunks; ++cx) {
        auto random = chunk_random(cx, cz, 30000);
        if (random.next_float() >= 1.0F / 64) continue;
        sum += random.next_int(16);
        sum += random.next_int(16);
        sum += random.next_int(320);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(fossil_draws_alone)->Unit(benchmark::kMicrosecond);

// Ten candidates a chunk, each spread and given a height.
void ten_per_chunk_candidates(benchmark::State& state) { decoration_entry(state, 4); }
BENCHMARK(ten_per_chunk_candidates)->Unit(benchmark::kMicrosecond);

void ten_per_chunk_draws_alone(benchmark::State& state) {
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int cz = 0; cz < kChunks; ++cz) {
      for (int cx = 0; cx < kChunks; ++cx) {
        auto random = chunk_random(cx, cz, 30002);
        for (int i = 0; i < 10; ++i) {
          sum += random.next_int(16);
          sum += random.next_int(16);
          sum += random.next_int(320);
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(ten_per_chunk_draws_alone)->Unit(benchmark::kMicrosecond);

}  // namespace decorations_bench
