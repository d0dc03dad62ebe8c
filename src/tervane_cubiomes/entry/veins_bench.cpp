// The vein grid against its floor: sampling the same double-Perlin points (the toggle at
// every fine point and height) with nothing else. The grid should cost at most 1.3 times that.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/terrain/ore_veins.hpp"

namespace veins_bench {

constexpr int kCells = 512;
constexpr int kStep = 4;
constexpr std::uint64_t kSeed = 20260101;

void VeinRequest512AtStep4(benchmark::State& state) {
  std::vector<float> values(kCells * kCells);
  for (auto _ : state) {
    const int result =
        tervane_cubiomes_vein_zones(26, kSeed, 1, 0, 0, kStep, kCells, kCells, values.data(), nullptr, nullptr);
    if (result != TERVANE_CUBIOMES_OK) state.SkipWithError("the vein request failed");
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(VeinRequest512AtStep4)->Unit(benchmark::kMillisecond);

void SameDoublePerlinPointsAlone(benchmark::State& state) {
  const auto noise = std::make_unique<tervane_cubiomes::terrain::OreVeinNoise>();
  tervane_cubiomes::terrain::init_ore_vein_noise(*noise, 26, kSeed);
  const auto& toggle = noise->noises[tervane_cubiomes::terrain::kVeinToggle];
  constexpr int kFine = kCells * kStep / 4 + 1;
  for (auto _ : state) {
    double sum = 0;
    for (int r = 0; r < kFine; ++r) {
      for (int c = 0; c < kFine; ++c) {
        for (int y = 0; y <= 48; y += 8)
          sum += tervane_cubiomes::kit::sample(toggle, c * 4 * 1.5, y * 1.5, r * 4 * 1.5);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(SameDoublePerlinPointsAlone)->Unit(benchmark::kMillisecond);

}  // namespace veins_bench
