// Reading back a 4,096 x 4,096 frame through the layer (top-down rows in the asked order) against
// a bare glReadPixels of the same target into a tight buffer. On a shared machine compare them
// interleaved: --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_gpu/context.hpp"
#include "tervane_gpu/framebuffer.hpp"

namespace tervane_gpu {
namespace {

constexpr std::uint32_t side = 4096;

Framebuffer drawn_target() {
  if (!Context::current()) std::abort();
  auto target = Framebuffer::create(side, side);
  if (!target) std::abort();
  target->bind();
  target->clear({0.2F, 0.4F, 0.6F, 1.0F});
  (*Context::current())->finish();
  return std::move(*target);
}

void read_back(benchmark::State& state) {
  const Framebuffer target = drawn_target();
  for (auto _ : state) {
    std::vector<std::uint8_t> pixels(std::size_t{side} * side * 4);
    if (!target.read(PixelOrder::Bgra, pixels)) state.SkipWithError("read-back failed");
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(read_back)->Unit(benchmark::kMillisecond)->UseRealTime();

void bare_read_pixels(benchmark::State& state) {
  const Framebuffer target = drawn_target();
  target.bind();
  for (auto _ : state) {
    std::vector<std::uint8_t> pixels(std::size_t{side} * side * 4);
    glReadPixels(0, 0, side, side, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(bare_read_pixels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tervane_gpu
