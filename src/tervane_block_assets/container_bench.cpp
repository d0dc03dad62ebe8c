// Baking a resource pack of the size of a real public one (84 blockstates, 393 models, 2,115
// textures, 85 of them animated) against writing the baked pack as a bundle and reading it back:
// writing should cost no more than baking.
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "tervane_block_assets/bake/baker.hpp"
#include "tervane_block_assets/container.hpp"
#include "tervane_block_assets/testing/fixtures.hpp"

namespace tervane_block_assets {
namespace {

// Textures look like the game's: a few shades of one colour, strips of frames when animated.
Image shaded(std::uint32_t width, std::uint32_t height, std::mt19937& random) {
  Image image{width, height, {}};
  const auto base = static_cast<std::uint8_t>(random() % 200);
  for (std::uint32_t i = 0; i < width * height; ++i) {
    // The highest shade is 199 + 3 * 12 = 235, so the byte never wraps.
    const auto shade = static_cast<std::uint8_t>(base + random() % 4 * 12);
    image.pixels.insert(image.pixels.end(), {shade, static_cast<std::uint8_t>(shade / 2), 40, 255});
  }
  return image;
}

std::vector<std::uint8_t> resource_pack() {
  // A fixed seed gives the same pack on every run, so timings can be compared.
  std::mt19937 random(7);
  std::vector<testing::ZipEntry> entries;
  entries.push_back({"pack.mcmeta", R"({"pack":{"pack_format":34,"description":"bench"}})"});
  constexpr int textures = 2115;
  constexpr int animated = 85;
  for (int i = 0; i < textures; ++i) {
    // An animated texture is a strip of 16 square frames, so 16 by 256 pixels, and gets an mcmeta
    // entry of its own below.
    const std::uint32_t frames = i < animated ? 16 : 1;
    entries.push_back(
        {fmt::format("assets/minecraft/textures/block/t{}.png", i), testing::png(shaded(16, 16 * frames, random))});
    if (i < animated) {
      entries.push_back({fmt::format("assets/minecraft/textures/block/t{}.png.mcmeta", i),
                         R"({"animation":{"frametime":2,"interpolate":true}})"});
    }
  }
  entries.push_back({"assets/minecraft/models/block/cube.json",
                     R"({"elements":[{"from":[0,0,0],"to":[16,16,16],"faces":{"down":{"texture":"#down"},)"
                     R"("up":{"texture":"#up"},"north":{"texture":"#north"},"south":{"texture":"#south"},)"
                     R"("west":{"texture":"#west"},"east":{"texture":"#east"}}}]})"});
  constexpr int models = 392;
  for (int i = 0; i < models; ++i) {
    std::string faces;
    // The growing length of faces shifts the texture number, so the faces of one model use
    // different textures: model 0 starts with t0, and after 17 characters of text its second face
    // takes t17.
    for (const char* face : {"down", "up", "north", "south", "west", "east"})
      faces += fmt::format(R"({}"{}":"block/t{}")", faces.empty() ? "" : ",", face, (i * 6 + faces.size()) % textures);
    // Doubled braces print as one; the innermost pair takes the faces.
    entries.push_back({fmt::format("assets/minecraft/models/block/m{}.json", i),
                       fmt::format(R"({{"parent":"block/cube","textures":{{{}}}}})", faces)});
  }
  for (int i = 0; i < 84; ++i) {
    std::string variants;
    // Block i uses models 4i to 4i+3, one for each facing, with y going up by 90: block 1 uses m4
    // to m7 at 0, 90, 180 and 270.
    for (int facing = 0; facing < 4; ++facing) {
      variants +=
          fmt::format(R"({}"facing={}":{{"model":"block/m{}","y":{}}})", facing ? "," : "",
                      std::array{"north", "east", "south", "west"}[facing], (i * 4 + facing) % models, facing * 90);
    }
    entries.push_back(
        {fmt::format("assets/minecraft/blockstates/b{}.json", i), fmt::format(R"({{"variants":{{{}}}}})", variants)});
  }
  return testing::make_zip(entries);
}

const std::vector<std::uint8_t>& pack_bytes() {
  // Built on the first call and then shared, so making the zip falls outside the timed loops.
  static const std::vector<std::uint8_t> bytes = resource_pack();
  return bytes;
}

const BakedPack& baked() {
  static const BakedPack pack = [] {
    // Baked once from the same bytes that bundle_bake times, so the write and read figures belong
    // to the same pack.
    std::vector<source::AssetSource> sources{source::AssetSource::archive_bytes(pack_bytes())};
    return bake::bake_over(nullptr, sources).value();
  }();
  return pack;
}

void bundle_bake(benchmark::State& state) {
  const auto& bytes = pack_bytes();
  for (auto _ : state) {
    // The source list is built anew for each round, so this step counts towards the bake time.
    std::vector<source::AssetSource> sources{source::AssetSource::archive_bytes(bytes)};
    benchmark::DoNotOptimize(bake::bake_over(nullptr, sources));
  }
}

void bundle_write(benchmark::State& state) {
  const BakedPack& pack = baked();
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = pack.to_bytes();
    size = bytes->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(size);
}

void bundle_read(benchmark::State& state) {
  // The bundle is written once before the loop, so only decompression, parsing and image checks
  // are timed.
  const auto bytes = baked().to_bytes().value();
  for (auto _ : state) benchmark::DoNotOptimize(BakedPack::from_bytes(bytes));
}

// CPU time is counted for the whole process, so work on other threads is included, while wall time
// decides how many rounds run.
BENCHMARK(bundle_bake)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(bundle_write)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(bundle_read)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace tervane_block_assets
