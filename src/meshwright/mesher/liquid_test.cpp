/*
 * Checks the fluid code at two levels. The first tests call its functions on small hand-made maps
 * and compare states, heights and quads; the later ones mesh a ListSource with the tiny pack and
 * count vertices per layer. The counts rest on four vertices to a quad and on a lone cell giving
 * 11 quads: top, underside, bottom and four sides of two.
 */
#include "meshwright/mesher/liquid.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "meshwright/mesher/config.hpp"
#include "meshwright/mesher/element.hpp"
#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::mesher::liquid {
namespace {

using types::BlockPosition;
using types::InputBlock;

// Level 3 leaves an amount of 5, while 8 and 15 both fall with the full amount. 300 does not fit
// the parsed byte and "abc" is no number, so both read as a source. The namespace does not matter,
// as mod:lava shows, but the rest of the name has to match exactly.
TEST(FluidState, LevelsGiveSourcesFlowsAndFalls) {
  struct Case {
    InputBlock block;
    std::optional<FluidState> expected;
  } cases[] = {
      {InputBlock::make("minecraft:water"), FluidState{}},
      {InputBlock::make("minecraft:water").with_property("level", "3"), FluidState{FluidKind::Water, false, false, 5}},
      {InputBlock::make("minecraft:water").with_property("level", "8"), FluidState{FluidKind::Water, false, true, 8}},
      {InputBlock::make("minecraft:water").with_property("level", "15"), FluidState{FluidKind::Water, false, true, 8}},
      {InputBlock::make("minecraft:water").with_property("level", "300"), FluidState{}},
      {InputBlock::make("minecraft:water").with_property("level", "abc"), FluidState{}},
      {InputBlock::make("mod:lava"), FluidState{FluidKind::Lava, true, false, 8}},
      {InputBlock::make("minecraft:flowing_water"), std::nullopt},
  };
  // The message gives just the block's name, which several cases share; the expected state tells
  // them apart.
  for (const auto& c : cases) EXPECT_EQ(FluidState::from_block(c.block), c.expected) << c.block.name;
}

TEST(Liquid, CornerHeightsFollowTheNeighbours) {
  FluidMap map{{{0, 0, 0}, InputBlock::make("minecraft:water")}};
  // The source's 8/9 weighs ten and the two absent sides add a weight of one each at height 0,
  // which gives 0.7407.
  EXPECT_NEAR(corner_height({0, 0, 0}, FluidKind::Water, 1, 1, &map), (10 * 8 / 9.0f) / 12, 1e-5);
  // Water directly above fills the cell, and a full cell settles the corner without an average.
  map.emplace(BlockPosition{0, 1, 0}, InputBlock::make("minecraft:water"));
  EXPECT_EQ(corner_height({0, 0, 0}, FluidKind::Water, 1, 1, &map), 1.0f);
  // A falling cell is full even with nothing above it.
  FluidMap falling{{{0, 0, 0}, InputBlock::make("minecraft:water").with_property("level", "8")}};
  EXPECT_EQ(corner_height({0, 0, 0}, FluidKind::Water, -1, 1, &falling), 1.0f);
  FluidMap beside_lava{{{0, 0, 0}, InputBlock::make("minecraft:water")},
                       {{1, 0, 0}, InputBlock::make("minecraft:lava")}};
  // Lava is neither water nor air, so for water it gets the mark that keeps it out of the average.
  EXPECT_EQ(cell_height({1, 0, 0}, FluidKind::Water, &beside_lava), -1.0f);
  FluidMap logged{{{0, 0, 0}, InputBlock::make("minecraft:oak_stairs").with_property("waterlogged", "true")}};
  EXPECT_TRUE(is_same_fluid({0, 0, 0}, FluidKind::Water, &logged));
  EXPECT_FALSE(is_same_fluid({0, 0, 0}, FluidKind::Lava, &logged));
}

TEST(Liquid, FacesBetweenTheSameFluidDisappear) {
  std::array<float, 4> tint{1, 1, 1, 0.8f};
  FluidMap lone{{{0, 0, 0}, InputBlock::make("minecraft:water")}};
  // With no culler nothing is opaque, so only fluid neighbours can remove faces here.
  auto g = generate_fluid_geometry({0, 0, 0}, FluidState{}, &lone, nullptr, tint);
  // The top from both sides, the bottom, four sides of two quads each: as the game draws it.
  EXPECT_EQ(g.faces.size(), 2u + 1 + 8);
  // Vertex 0 is the north-west corner of the top. The cell's floor is at -0.5, and the lone corner
  // height of 0.7407 is added to it.
  EXPECT_NEAR(g.vertices[0].position[1], -0.5f + 0.7407f, 1e-4);
  EXPECT_TRUE(g.faces[0].blended);
  EXPECT_EQ(g.faces[0].texture, "block/water_still");
  EXPECT_EQ(g.faces[1].texture, "block/water_still");
  // Quads come in a fixed order: top, underside, bottom, then sides. Vertex 4 therefore starts the
  // underside, and face 3 is the first side.
  EXPECT_EQ(g.vertices[4].normal, (std::array<float, 3>{0, -1, 0}));
  EXPECT_NEAR(g.vertices[4].position[1], -0.5f + 0.7407f, 1e-4);
  EXPECT_EQ(g.faces[3].texture, "block/water_flow");

  FluidMap pair{{{0, 0, 0}, InputBlock::make("minecraft:water")},
                {{1, 0, 0}, InputBlock::make("minecraft:oak_slab").with_property("waterlogged", "true")}};
  // The waterlogged slab counts as water, so the east side loses both its quads: 11 - 2 = 9.
  EXPECT_EQ(generate_fluid_geometry({0, 0, 0}, FluidState{}, &pair, nullptr, tint).faces.size(), 9u);
  FluidMap under{{{0, 0, 0}, InputBlock::make("minecraft:water")}, {{0, 1, 0}, InputBlock::make("minecraft:water")}};
  auto covered = generate_fluid_geometry({0, 0, 0}, FluidState{}, &under, nullptr, tint);
  // Water above takes away the top and the underside, again 11 - 2 = 9, and the bottom becomes the
  // first quad.
  EXPECT_EQ(covered.faces.size(), 9u);
  EXPECT_EQ(covered.vertices[0].normal, (std::array<float, 3>{0, -1, 0}));
}

// The eastern neighbour would be at INT32_MAX + 1. It has to read as empty, which keeps the east
// side and the underside, and not wrap round to another cell.
TEST(Liquid, CellsAtTheEdgeOfTheCoordinateRangeHaveNothingBeyond) {
  constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
  FluidMap edge{{{top, 0, 0}, InputBlock::make("minecraft:water")},
                {{top - 1, 0, 0}, InputBlock::make("minecraft:water")}};
  auto g = generate_fluid_geometry({top, 0, 0}, FluidState{}, &edge, nullptr, {1, 1, 1, 1});
  EXPECT_EQ(g.faces.size(), 2u + 1 + 6);  // the west side faces the other water
}

using testing::ListSource;

TEST(Liquid, WaterOverStoneDropsItsBottomOnlyWithCulling) {
  ListSource source;
  source.blocks = {{{0, 0, 0}, InputBlock::make("minecraft:water")}, {{0, -1, 0}, InputBlock::make("minecraft:stone")}};
  auto config = MesherConfig::make_default().with_biome("swamp");
  auto culled = Mesher::with_config(testing::tiny_pack(), config).mesh(source);
  ASSERT_TRUE(culled);
  // Stone: six faces (water hides nothing of it); water: its top from both sides and eight
  // side quads.
  EXPECT_EQ(culled->opaque.positions.size(), 6u * 4);
  // The opaque stone hides the water's bottom quad, leaving 2 + 8.
  EXPECT_EQ(culled->transparent.positions.size(), 10u * 4);
  // This is the swamp's water colour, unshaded as on the top face. The biome's colour has alpha 1,
  // so the 0.8 is set on the way to the layer.
  EXPECT_EQ(culled->transparent.colors[0], (std::array<float, 4>{0.38f, 0.48f, 0.27f, 0.8f}));
  // The same scene without culling gets the bottom back, for 2 + 1 + 8 quads.
  config.cull_hidden_faces = false;
  auto unculled = Mesher::with_config(testing::tiny_pack(), config).mesh(source);
  ASSERT_TRUE(unculled);
  EXPECT_EQ(unculled->transparent.positions.size(), 11u * 4);

  // Water is drawn by the fluid code and has to count as drawable.
  EXPECT_TRUE(undrawable_blocks(testing::tiny_pack(), {InputBlock::make("minecraft:water")}).empty());
}

TEST(Liquid, TheSurfaceIsSeenFromBelowUnlessTheLayerAboveIsClosed) {
  ListSource source;
  source.blocks = {{{0, 0, 0}, InputBlock::make("minecraft:water")}};
  // Nine stones close the whole 3 x 3 layer above. The one at (1, 1, 1) is pushed last, and the
  // removal further down relies on that order.
  for (int x = -1; x <= 1; ++x) {
    for (int z = -1; z <= 1; ++z) source.blocks.push_back({{x, 1, z}, InputBlock::make("minecraft:stone")});
  }
  auto config = MesherConfig::make_default();
  // Opaque all around above: the top alone, the bottom and eight side quads.
  auto closed = Mesher::with_config(testing::tiny_pack(), config).mesh(source);
  ASSERT_TRUE(closed);
  // The stone directly above does not hide the top; just the underside is gone.
  EXPECT_EQ(closed->transparent.positions.size(), 10u * 4);
  // One open cell above, diagonally, lets the underside be seen.
  source.blocks.pop_back();
  auto open = Mesher::with_config(testing::tiny_pack(), config).mesh(source);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->transparent.positions.size(), 11u * 4);
  // Water directly above: no surface at all.
  FluidMap deep{{{0, 0, 0}, InputBlock::make("minecraft:water")}};
  for (int x = -1; x <= 1; ++x) {
    for (int z = -1; z <= 1; ++z) deep.emplace(BlockPosition{x, 1, z}, InputBlock::make("minecraft:water"));
  }
  // The sides remain because the water around is one layer higher, not beside the cell.
  EXPECT_EQ(generate_fluid_geometry({0, 0, 0}, FluidState{}, &deep, nullptr, {1, 1, 1, 1}).faces.size(), 1u + 8);
}

TEST(Liquid, WaterloggedBlocksAlsoDrawTheirWater) {
  ListSource source;
  source.blocks = {
      {{0, 0, 0},
       InputBlock::make("minecraft:stone_slab").with_property("type", "bottom").with_property("waterlogged", "true")}};
  auto out = Mesher::with_config(testing::tiny_pack(), MesherConfig::make_default()).mesh(source);
  ASSERT_TRUE(out);
  // The slab's six quads go to the opaque layer, and its water adds the 11 quads of a lone source:
  // the slab does not hide any of its own water.
  EXPECT_EQ(out->opaque.positions.size(), 6u * 4);
  EXPECT_EQ(out->transparent.positions.size(), 11u * 4);
}

}  // namespace
}  // namespace meshwright::mesher::liquid
