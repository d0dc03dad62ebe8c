/*
 * Checks light levels on scenes small enough to count the steps by hand, the tables of opacity and
 * emission, and the colors that a meshing run takes from the light. Expected brightness values
 * follow from a level through the curve in face_brightness, with the default minimum of 0.05. The
 * maps keep no need for the block pointers after compute(), but the blocks have to live until it
 * returns, so each test names them first.
 */
#include "meshwright/mesher/lighting.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "meshwright/mesher/config.hpp"
#include "meshwright/mesher/element.hpp"
#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::mesher::lighting {
namespace {

using types::BlockPosition;
using types::Direction;
using types::InputBlock;

using Pairs = std::vector<std::pair<BlockPosition, const InputBlock*>>;

TEST(LightMap, SkyLightDarkensUnderAnOpaqueBlockAndSpreadsBackIn) {
  auto stone = InputBlock::make("minecraft:stone");
  // A single block gives a box of 3 x 3 x 3, so the margin leaves open columns on all sides of the
  // stone.
  auto map = LightMap::compute(Pairs{{{0, 0, 0}, &stone}}, {.sky_light = true});
  ASSERT_TRUE(map);
  EXPECT_FLOAT_EQ(map->face_brightness({0, 0, 0}, Direction::Up), 1.0f);
  EXPECT_FLOAT_EQ(map->face_brightness({0, 0, 0}, Direction::North), 1.0f);
  // The cell below the stone gets nothing from its own column; its neighbours in the open columns
  // hold 15, one step away.
  EXPECT_EQ(map->sky_level({0, -1, 0}), 14);
  // Level 14 through the curve: 0.05 + 0.95 * (14/15) / 1.2 is about 0.789.
  EXPECT_NEAR(map->face_brightness({0, 0, 0}, Direction::Down), 0.789, 1e-3);
}

TEST(LightMap, BlockLightFallsOffFromSources) {
  auto torch = InputBlock::make("minecraft:torch");
  auto stone = InputBlock::make("minecraft:stone");
  // The box covers x from -1 to 4 and one cell of margin in y and z, just enough room for light to
  // pass round the stone.
  auto map = LightMap::compute(Pairs{{{0, 0, 0}, &torch}, {{3, 0, 0}, &stone}}, {.block_light = true});
  ASSERT_TRUE(map);
  EXPECT_EQ(map->block_level({0, 0, 0}), 14);
  EXPECT_TRUE(map->is_source({0, 0, 0}));
  EXPECT_FALSE(map->is_source({3, 0, 0}));
  EXPECT_EQ(map->block_level({1, 0, 0}), 13);
  EXPECT_EQ(map->block_level({2, 0, 0}), 12);
  // The west face looks at (2, 0, 0), where level 12 gives 0.05 + 0.95 * 0.5.
  EXPECT_NEAR(map->face_brightness({3, 0, 0}, Direction::West), 0.525, 1e-3);
  // Behind the stone light arrives only around it: 14 - 6 steps.
  EXPECT_NEAR(map->face_brightness({3, 0, 0}, Direction::East), 0.261, 1e-3);
  EXPECT_FLOAT_EQ(map->face_brightness({0, 5, 0}, Direction::Up), 0.05f);  // outside the box
}

// The cell east of the block has an x that doesn't fit in 32 bits, so this passes only while box
// and lookups use 64-bit coordinates.
TEST(LightMap, FacesAtTheEdgeOfTheCoordinateRangeLookOutside) {
  auto stone = InputBlock::make("minecraft:stone");
  constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
  auto map = LightMap::compute(Pairs{{{top, 0, 0}, &stone}}, {.sky_light = true});
  ASSERT_TRUE(map);
  EXPECT_FLOAT_EQ(map->face_brightness({top, 0, 0}, Direction::East), 1.0f);  // the margin cell
}

// One row for each kind of rule: name endings, single names, properties that switch a value, and
// counts. A count of "x" falls back to one candle, and a dry sea pickle gives no light whatever
// its count.
TEST(Lighting, OpacityAndEmissionTables) {
  struct Case {
    InputBlock block;
    int opacity;
    int emission;
  } cases[] = {
      {InputBlock::make("minecraft:air"), 0, 0},
      {InputBlock::make("minecraft:red_stained_glass"), 0, 0},
      {InputBlock::make("minecraft:oak_leaves"), 1, 0},
      {InputBlock::make("minecraft:frosted_ice"), 2, 0},
      {InputBlock::make("minecraft:stone_slab").with_property("type", "double"), 15, 0},
      {InputBlock::make("minecraft:stone_slab").with_property("type", "bottom"), 0, 0},
      {InputBlock::make("minecraft:furnace").with_property("lit", "true"), 15, 13},
      {InputBlock::make("minecraft:furnace").with_property("lit", "false"), 15, 0},
      {InputBlock::make("minecraft:redstone_torch"), 0, 7},
      {InputBlock::make("minecraft:redstone_torch").with_property("lit", "false"), 0, 0},
      {InputBlock::make("minecraft:red_candle").with_property("lit", "true").with_property("candles", "3"), 15, 9},
      {InputBlock::make("minecraft:candle").with_property("lit", "true").with_property("candles", "x"), 15, 3},
      {InputBlock::make("minecraft:sea_pickle").with_property("waterlogged", "true").with_property("pickles", "4"), 15,
       15},
      {InputBlock::make("minecraft:sea_pickle").with_property("pickles", "4"), 15, 0},
  };
  for (const auto& c : cases) {
    // The block name is added to a failure message because all rows share this line.
    EXPECT_EQ(block_opacity(c.block), c.opacity) << c.block.name;
    EXPECT_EQ(emission_level(c.block), c.emission) << c.block.name;
  }
}

TEST(Lighting, GlowingBlocksAreDrawnAtFullBrightnessWithoutShading) {
  auto baked = testing::tiny_baked_pack();
  // The glowstone borrows the stone texture, since the test looks only at vertex colors.
  baked.assets.blockstates["minecraft:glowstone"] = testing::single("minecraft:block/stone");
  auto config = MesherConfig::make_default();
  config.block_light = true;
  auto mesher = Mesher::with_config(resource_pack::ResourcePack::from_baked(baked), config);
  testing::ListSource source;
  source.blocks = {
      {{0, 0, 0}, InputBlock::make("minecraft:glowstone")},
      {{0, 1, -1}, InputBlock::make("minecraft:stone")},  // would shade the glowstone's top
      {{5, 0, 0}, InputBlock::make("minecraft:stone")},
  };
  auto out = mesher.mesh(source);
  ASSERT_TRUE(out);
  // The first 24 vertices are the glowstone's six faces. As a light source it is expected at
  // exactly 1, neither dimmed by the light curve nor darkened by the stone diagonally above it.
  for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(out->opaque.colors[i][0], 1.0f) << i;
  // The far stone's west face looks at a cell four steps from the glowstone: level 11.
  float far_west = out->opaque.colors[48 + 4 * 4][0];
  // The index skips 24 vertices for each of the first two blocks and four faces of the third, so
  // it holds only while the blocks keep their order and no face is culled. Level 11 comes to about
  // 0.437.
  EXPECT_NEAR(far_west, 0.05f + 0.95f * (11 / 15.f) / (4 - 3 * (11 / 15.f)), 1e-5);
}

}  // namespace
}  // namespace meshwright::mesher::lighting
