// Reducing a large RGBA row stream must stay linear in the source pixels and use a few rows of
// memory; compare the per-pixel time across sizes.
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_image/resize.hpp"
#include "tervane_image/shrink.hpp"

namespace tervane_image {
namespace {

void shrink_rows(benchmark::State& state) {
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const std::uint32_t height = width * 3 / 4;
  std::vector<std::uint8_t> row(std::size_t{width} * 4, 180);
  for (auto _ : state) {
    auto [tw, th] = fit_within(width, height, 256);
    Shrink shrink(width, height, tw, th);
    for (std::uint32_t y = 0; y < height; ++y) shrink.row(row, 4);
    benchmark::DoNotOptimize(std::move(shrink).finish());
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(shrink_rows)->Arg(1024)->Arg(4096);

void lanczos_to_wallpaper(benchmark::State& state) {
  RgbPicture source{5120, 2880, std::vector<std::uint8_t>(std::size_t{5120} * 2880 * 3, 90)};
  for (auto _ : state) benchmark::DoNotOptimize(resize_lanczos3(source, 2560, 1440));
  state.SetItemsProcessed(state.iterations() * 5120 * 2880);
}
BENCHMARK(lanczos_to_wallpaper)->Unit(benchmark::kMillisecond);

// A very tall strip reduced hard: each output row reads hundreds of source rows, which must be
// found in constant time.
void lanczos_tall_strip(benchmark::State& state) {
  RgbPicture source{2, 400'000, std::vector<std::uint8_t>(std::size_t{2} * 400'000 * 3, 90)};
  for (auto _ : state) benchmark::DoNotOptimize(resize_lanczos3(source, 1, 1600));
  state.SetItemsProcessed(state.iterations() * 2 * 400'000);
}
BENCHMARK(lanczos_tall_strip)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tervane_image
