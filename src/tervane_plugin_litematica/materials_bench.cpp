// The material list of one region of 2^26 blocks (512 x 256 x 512, 12 palette entries at 4 bits,
// gzip-compressed as the mod writes it) against reading the same file alone. `vs_parse` is the
// time of the whole list (read, then count) over the time of the read, the two interleaved pass
// by pass; it should stay at or below 1.5.

#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_nbt/reader.hpp"
#include "tervane_plugin_litematica/format.hpp"
#include "tervane_plugin_litematica/testing/schematic.hpp"

namespace {

std::vector<std::uint8_t> gzip(const std::vector<std::uint8_t>& plain) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&stream, plain.size()));
  stream.next_in = const_cast<Bytef*>(plain.data());
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Layers of stone and dirt with scattered ores and air above, like a cut-out piece of ground.
const std::vector<std::uint8_t>& large_schematic() {
  static const std::vector<std::uint8_t> bytes = [] {
    const std::vector<std::string> palette = {
        "minecraft:air",      "minecraft:stone",   "minecraft:dirt",     "minecraft:grass_block",
        "minecraft:coal_ore", "minecraft:iron_ore", "minecraft:andesite", "minecraft:granite",
        "minecraft:gravel",   "minecraft:water",    "minecraft:oak_log",  "minecraft:oak_leaves"};
    constexpr std::uint32_t side = 512;
    constexpr std::uint32_t height = 256;
    std::vector<std::uint32_t> blocks;
    blocks.reserve(std::size_t{side} * side * height);
    std::mt19937 rng(11);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t z = 0; z < side; ++z) {
        for (std::uint32_t x = 0; x < side; ++x) {
          const auto roll = rng() % 64;
          std::uint32_t block = y > 140 ? 0 : y > 128 ? 2 : 1;
          if (block == 1 && roll < 12) block = 4 + roll % 8;
          if (y == 140) block = 3;
          if (y > 140 && y < 150 && roll == 0) block = 10 + roll % 2;
          blocks.push_back(block);
        }
      }
    }
    return gzip(tervane_plugin_litematica::testing::schematic(
        {{"Ground", {side, height, side}, palette, blocks}}));
  }();
  return bytes;
}

void material_list_vs_parse(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto& bytes = large_schematic();
  Clock::duration reading{};
  Clock::duration listing{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(tervane_nbt::parse_maybe_gzip(bytes));
    const auto middle = Clock::now();
    auto schematic = tervane_plugin_litematica::format::parse(bytes);
    auto materials = schematic->materials();
    benchmark::DoNotOptimize(materials);
    const auto end = Clock::now();
    reading += middle - start;
    listing += end - middle;
    state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
  }
  state.counters["vs_parse"] = std::chrono::duration<double>(listing) / std::chrono::duration<double>(reading);
}
BENCHMARK(material_list_vs_parse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
