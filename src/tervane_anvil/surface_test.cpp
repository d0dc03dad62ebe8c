#include "tervane_anvil/surface.hpp"

#include <map>

#include <gtest/gtest.h>

#include "tervane_anvil/testing/region_writer.hpp"

namespace tervane_anvil {
namespace {

// A chunk described column-wise: every column holds the same blocks, given by y.
Chunk column_chunk(const std::map<std::int32_t, std::string>& blocks, std::vector<std::int32_t> air_sections = {}) {
  std::map<std::int32_t, Section> sections;
  for (const auto& [y, name] : blocks) {
    Section& s = sections[y >> 4];
    s.y = y >> 4;
    if (s.palette.empty()) {
      s.palette = {"minecraft:air"};
      s.indices.emplace(4096, 0);
    }
    auto found = std::find(s.palette.begin(), s.palette.end(), name);
    auto entry = static_cast<std::uint16_t>(found - s.palette.begin());
    if (found == s.palette.end()) s.palette.push_back(name);
    const unsigned local = static_cast<unsigned>(y & 15);
    for (unsigned i = 0; i < 256; ++i) (*s.indices)[local * 256 + i] = entry;
  }
  for (std::int32_t y : air_sections) {
    sections[y].palette = {"minecraft:air"};
    sections[y].y = y;
  }
  Chunk chunk;
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) chunk.sections.push_back(it->second);
  return chunk;
}

std::map<std::int32_t, std::string> fill(std::int32_t from, std::int32_t to, const std::string& name) {
  std::map<std::int32_t, std::string> out;
  for (std::int32_t y = from; y <= to; ++y) out[y] = name;
  return out;
}

auto merge(std::map<std::int32_t, std::string> a, const std::map<std::int32_t, std::string>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

const auto solid = [](std::string_view) { return false; };

TEST(Surface, NoSectionsGiveNothing) {
  auto all = surface::columns(Chunk{}, solid);
  ASSERT_EQ(all.size(), 256u);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](const auto& c) { return !c.has_value(); }));
}

TEST(Surface, WaterDepthIsMeasuredFromTheTopWater) {
  Chunk chunk = column_chunk(merge(fill(50, 62, "minecraft:water"), {{49, "minecraft:sand"}}));
  EXPECT_EQ(surface::column(chunk, 0, 0, 2147483647, false, solid),
            (surface::Column{"minecraft:sand", std::nullopt, 49, 13}));
  Chunk only_water = column_chunk(fill(10, 20, "minecraft:water"));
  EXPECT_EQ(surface::column(only_water, 3, 3, 2147483647, false, solid),
            (surface::Column{"minecraft:water", std::nullopt, 20, 0}));
}

TEST(Surface, SeeThroughBlocksAndAirKindsArePassed) {
  Chunk chunk = column_chunk(
      {{70, "minecraft:glass"}, {69, "minecraft:cave_air"}, {68, "minecraft:void_air"}, {67, "minecraft:stone"}});
  auto glass_is_clear = [](std::string_view b) { return b == "minecraft:glass"; };
  EXPECT_EQ(surface::column(chunk, 0, 0, 100, false, glass_is_clear)->block, "minecraft:stone");
  EXPECT_EQ(surface::column(chunk, 0, 0, 100, false, solid)->y, 70);
}

TEST(Surface, HeightmapBoundsTheScan) {
  Chunk chunk = column_chunk({{75, "minecraft:oak_leaves"}, {70, "minecraft:grass_block"}});
  std::vector<std::uint64_t> heights(256, 71);  // stored value 71 with min_y 0: height 70
  heights[17] = 0;
  auto words = testing::pack(heights, 9, false);
  chunk.data_version = 3000;
  chunk.heightmaps.emplace_back(Heightmap::WorldSurface, std::vector<std::int64_t>(words.begin(), words.end()));
  auto all = surface::columns(chunk, solid);
  EXPECT_EQ(all[0], (surface::Column{"minecraft:grass_block", std::nullopt, 70, 0}));
  EXPECT_EQ(all[17], std::nullopt);
  chunk.heightmaps.clear();
  EXPECT_EQ(surface::columns(chunk, solid)[17]->block, "minecraft:oak_leaves");
}

TEST(Surface, UnderARoofTheViewOpensAtAir) {
  auto nether = merge(merge(fill(100, 127, "minecraft:netherrack"), fill(70, 99, "minecraft:air")),
                      {{69, "minecraft:soul_sand"}});
  EXPECT_EQ(surface::column(column_chunk(nether), 0, 0, 127, true, solid)->y, 69);
  EXPECT_EQ(surface::column(column_chunk(fill(0, 127, "minecraft:netherrack")), 0, 0, 127, true, solid), std::nullopt);
  // An all-air section below the roof opens the view; one wholly above the limit does not.
  Chunk gap = column_chunk(merge(fill(96, 127, "minecraft:netherrack"), {{79, "minecraft:basalt"}}), {5});
  EXPECT_EQ(surface::column(gap, 0, 0, 127, true, solid)->block, "minecraft:basalt");
  Chunk above = column_chunk(merge(fill(96, 127, "minecraft:netherrack"), {{79, "minecraft:basalt"}}), {8});
  EXPECT_EQ(surface::column(above, 0, 0, 127, true, solid), std::nullopt);
}

}  // namespace
}  // namespace tervane_anvil
