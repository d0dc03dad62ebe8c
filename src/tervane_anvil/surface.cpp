#include "tervane_anvil/surface.hpp"

namespace tervane_anvil::surface {
namespace {

constexpr std::int32_t kWholeColumn = 2147483647;
constexpr std::string_view kWater = "minecraft:water";

bool is_air(std::string_view name) {
  return name == "minecraft:air" || name == "minecraft:cave_air" || name == "minecraft:void_air";
}

}  // namespace

std::optional<Column> column(const Chunk& chunk, unsigned x, unsigned z, std::int32_t max_y, bool under_roof,
                             SeeThrough see_through) {
  bool open = !under_roof;
  std::optional<std::int32_t> water_top;
  for (const Section& section : chunk.sections) {
    const std::int64_t bottom = std::int64_t{section.y} * 16;
    if (bottom > max_y) {
      continue;
    }
    if (section.is_empty()) {
      open = true;
      continue;
    }
    for (int local = 15; local >= 0; --local) {
      const std::int64_t y = bottom + local;
      if (y > max_y) {
        continue;
      }
      std::string_view block = section.block(x, static_cast<unsigned>(local), z);
      if (is_air(block)) {
        open = true;
      } else if (!open) {
        // still inside the roof
      } else if (block == kWater) {
        if (!water_top) {
          water_top = static_cast<std::int32_t>(y);
        }
      } else if (!see_through(block)) {
        const auto top = static_cast<std::int32_t>(y);
        return Column{block, chunk.biome(x, top, z), top, water_top ? *water_top - top : 0};
      }
    }
  }
  if (water_top) {
    return Column{kWater, chunk.biome(x, *water_top, z), *water_top, 0};
  }
  return std::nullopt;
}

std::vector<std::optional<Column>> columns(const Chunk& chunk, SeeThrough see_through) {
  const auto heights = chunk.heightmap(Heightmap::WorldSurface);
  std::vector<std::optional<Column>> out(256);
  for (unsigned i = 0; i < 256; ++i) {
    const unsigned x = i % 16;
    const unsigned z = i / 16;
    if (!heights) {
      out[i] = column(chunk, x, z, kWholeColumn, false, see_through);
    } else if ((*heights)[i]) {
      out[i] = column(chunk, x, z, *(*heights)[i], false, see_through);
    }
  }
  return out;
}

}  // namespace tervane_anvil::surface
