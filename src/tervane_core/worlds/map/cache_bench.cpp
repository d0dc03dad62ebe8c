// A seed tile cache hit against reading the same entry file's bytes alone (open, size, one read
// into a string of that size): the hit also looks at the file, parses the reply (262,144 pixel
// bytes as decimal numbers), checks it and marks the entry as used. Counter `vs_read`, at most 8;
// above it the benchmark fails.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_core/worlds/map/cache.hpp"

namespace tervane_core::worlds::map::cache_bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::ImageData;
using tervane_plugin_api::map::WorldId;

TileRequest request_at(std::int32_t x) {
  TileRequest request;
  request.context.seed = 12345;
  request.context.game_version = "1.21.4";
  request.context.world = {WorldId::Seed{12345, "1.21.4"}};
  request.key = {.plugin = "tervane.explorer",
                 .map = "biomes",
                 .world = request.context.world,
                 .dimension = {Dimension::Kind::Overworld, {}},
                 .level = 2,
                 .x = x,
                 .z = 0};
  return request;
}

// A biome-like picture: runs of a few dozen colours, opaque, so the numbers have one to three digits.
TileReply biome_tile() {
  std::vector<std::uint8_t> rgba(256 * 256 * 4);
  std::uint32_t state = 12345;
  for (std::size_t pixel = 0; pixel < 256 * 256; ++pixel) {
    if (pixel % 23 == 0) state = state * 1103515245u + 12345u;
    rgba[pixel * 4 + 0] = static_cast<std::uint8_t>(state >> 8);
    rgba[pixel * 4 + 1] = static_cast<std::uint8_t>(state >> 16);
    rgba[pixel * 4 + 2] = static_cast<std::uint8_t>((state >> 24) % 100);
    rgba[pixel * 4 + 3] = 255;
  }
  return {TileReply::Image{ImageData{256, 256, std::move(rgba)}}};
}

std::string read_bytes(const fs::path& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      const auto n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
      if (n <= 0) break;
      filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
  }
  ::close(fd);
  return bytes;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void seed_tile_cache_hit(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "tervane-cache-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return state.SkipWithError("no temporary folder");
  const fs::path root = pattern;
  const TileCache cache{root, seed_cache_budget};
  const auto request = request_at(0);
  if (!cache.put(request, biome_tile())) return state.SkipWithError("the tile was not stored");
  const auto path = cache.path(request);
  if (!path) return state.SkipWithError("no entry path");
  double hit_ms = 0;
  double read_ms = 0;
  for (auto _ : state) {
    // In turn, so both see the same page cache and load.
    auto start = Clock::now();
    auto bytes = read_bytes(*path);
    read_ms += ms_since(start);
    if (bytes.empty()) return state.SkipWithError("the entry could not be read");
    benchmark::DoNotOptimize(bytes);
    start = Clock::now();
    auto hit = cache.get(request);
    hit_ms += ms_since(start);
    if (!hit || !*hit) return state.SkipWithError("the stored tile was not a hit");
    benchmark::DoNotOptimize(hit);
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  const double ratio = hit_ms / read_ms;
  state.counters["hit_ms"] = hit_ms / static_cast<double>(state.iterations());
  state.counters["read_ms"] = read_ms / static_cast<double>(state.iterations());
  state.counters["vs_read"] = ratio;
  std::printf("seed tile cache hit (256 x 256): %.3f ms, reading the entry alone %.3f ms, ratio %.2f (at most 8)\n",
              hit_ms / static_cast<double>(state.iterations()), read_ms / static_cast<double>(state.iterations()),
              ratio);
  if (ratio > 8) state.SkipWithError("above its target: a hit costs more than 8 reads of its entry");
}
BENCHMARK(seed_tile_cache_hit)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace tervane_core::worlds::map::cache_bench
