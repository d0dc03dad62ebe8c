// A wardrobe thumbnail and a viewer frame: the figure is rebuilt and every frame allocated per
// call, so the time should follow the covered pixels, not the triangle count.
#include <stdexcept>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_skin_render/player.hpp"

namespace tervane_skin_render::player {
namespace {

// The test's own pictures are always well formed.
Texture texture(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
  auto made = Texture::make(width, height, std::move(pixels));
  if (!made) throw std::logic_error("a test picture was refused");
  return *std::move(made);
}

void render_figure(benchmark::State& state) {
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const std::uint32_t height = width * 3 / 2;
  std::vector<std::uint8_t> skin_pixels(64 * 64 * 4, 200);
  std::vector<std::uint8_t> cape_pixels(64 * 32 * 4, 120);
  const Texture skin = texture(64, 64, std::move(skin_pixels));
  const Texture cape = texture(64, 32, std::move(cape_pixels));
  const Figure figure{.skin = &skin, .cape = &cape, .layers = true};
  for (auto _ : state) benchmark::DoNotOptimize(render(figure, {.yaw = 0.6f, .pitch = 0.2f, .zoom = 1}, width, height));
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(render_figure)->Arg(96)->Arg(400);

}  // namespace
}  // namespace tervane_skin_render::player
