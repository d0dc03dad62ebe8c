/*
 * Checks greedy meshing at three levels: the merger alone, the baking of occlusion into a tile,
 * and whole meshing runs. The runs count vertices to show which faces leave through greedy
 * materials and which stay ordinary quads. Several expected values depend on the merge order,
 * which goes row by row and widens before it grows in height.
 */
#include "meshwright/mesher/greedy.hpp"

#include <gtest/gtest.h>

#include "meshwright/mesh_output.hpp"
#include "meshwright/mesher/config.hpp"
#include "meshwright/mesher/element.hpp"
#include "meshwright/testing/tiny_pack.hpp"
#include "tervane_image/png.hpp"

namespace meshwright::mesher::greedy {
namespace {

using types::BlockPosition;
using types::Direction;
using types::InputBlock;

// The ao keeps its default of {3, 3, 3, 3}, so two faces made here differ only in red or light.
GreedyFace stone(std::uint8_t red = 255, std::uint8_t light = 15) {
  return GreedyFace{.texture = "minecraft:block/stone", .color = {red, 255, 255, 255}, .light_level = light};
}

TEST(GreedyMesher, MergesRunsIntoRectangles) {
  GreedyMesher patch;
  // Six cells of one Up slice: x becomes u and z becomes v, hence width 3 and height 2, with y = 4
  // as the slice.
  for (int x = 0; x < 3; ++x)
    for (int z = 0; z < 2; ++z) patch.add_face({x, 4, z}, Direction::Up, stone(), false);
  auto quads = std::move(patch).merge();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].width, 3);
  EXPECT_EQ(quads[0].height, 2);
  EXPECT_EQ(quads[0].slice, 4);

  GreedyMesher ell;
  ell.add_face({0, 0, 0}, Direction::Up, stone(), true);
  ell.add_face({1, 0, 0}, Direction::Up, stone(), false);
  ell.add_face({0, 0, 1}, Direction::Up, stone(), false);
  auto parts = std::move(ell).merge();
  ASSERT_EQ(parts.size(), 2u);
  // The start cell widens to 2 but can't grow down, because (1, 1) has no face; the cell at v = 1
  // is left for a second quad.
  EXPECT_EQ(std::tie(parts[0].u, parts[0].v, parts[0].width, parts[0].height), std::tuple(0, 0, 2, 1));
  EXPECT_TRUE(parts[0].translucent);  // the flag of the first face; it takes no part in matching
  EXPECT_EQ(std::tie(parts[1].u, parts[1].v, parts[1].width, parts[1].height), std::tuple(0, 1, 1, 1));
}

// The five faces follow each other along x, and each has one thing that keeps it apart: color for
// the second, light for the third, direction for the fourth and slice for the last.
TEST(GreedyMesher, DifferentFacesStaySeparate) {
  GreedyMesher mixed;
  mixed.add_face({0, 0, 0}, Direction::Up, stone(), false);
  mixed.add_face({1, 0, 0}, Direction::Up, stone(100), false);
  mixed.add_face({2, 0, 0}, Direction::Up, stone(255, 3), false);
  mixed.add_face({3, 0, 0}, Direction::Down, stone(), false);
  mixed.add_face({4, 1, 0}, Direction::Up, stone(), false);
  EXPECT_EQ(std::move(mixed).merge().size(), 5u);
}

TEST(GreedyMaterials, AoBakedTilesDarkenTowardsTheirCorners) {
  // All 64 bytes are 200, alpha included, so any change in a channel comes from the baking.
  std::vector<std::uint8_t> pixels(4 * 4 * 4, 200);
  auto png = element::bake_ao_into_tile(pixels, 4, 4, {0, 3, 3, 3}, 0.4f);
  ASSERT_TRUE(png);
  auto tile = tervane_image::decode_png_rgba(*png);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->pixels[0], 120);                                            // 0.6 of 200
  EXPECT_EQ(tile->pixels[3], 200);                                            // alpha unchanged
  for (int j = 0; j < 4; ++j) EXPECT_EQ(tile->pixels[(j * 4 + 3) * 4], 200);  // right column
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tile->pixels[(3 * 4 + i) * 4], 200);  // bottom row
  // At (1, 1) s and t are both 1/3, so the dark corner weighs 4/9: the factor is about 0.822 and
  // the value 164.
  EXPECT_GT(tile->pixels[(1 * 4 + 1) * 4], 120);
  EXPECT_LT(tile->pixels[(1 * 4 + 1) * 4], 200);
  // A 5 x 4 tile needs 80 bytes and the buffer has 64.
  EXPECT_FALSE(element::bake_ao_into_tile(pixels, 5, 4, {0, 3, 3, 3}, 0.4f));
}

using testing::ListSource;

TEST(GreedyMeshing, FullUnshadedCubeFacesLeaveThroughMaterials) {
  auto config = MesherConfig::make_default();
  config.greedy_meshing = true;
  auto mesher = Mesher::with_config(testing::tiny_pack(), config);
  // With no neighbours, all six faces are unshaded and share texture and ao: one material with 6 x
  // 4 = 24 vertices, and nothing among the ordinary quads.
  ListSource lone;
  lone.blocks = {{{0, 0, 0}, InputBlock::make("minecraft:stone")}};
  auto out = mesher.mesh(lone);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->opaque.positions.empty());
  ASSERT_EQ(out->greedy_materials.size(), 1u);
  EXPECT_EQ(out->greedy_materials[0].meshes[0].vertices.size(), 24u);
  EXPECT_FALSE(out->greedy_materials[0].png.empty());
  auto drawable = mesh_output::MeshOutput::from(std::move(*out));
  ASSERT_EQ(drawable.greedy_materials.size(), 1u);
  EXPECT_EQ(drawable.greedy_materials[0].opaque.positions.size(), 24u);
  // The third corner of a quad one block wide and high, where uv equals width and height.
  EXPECT_EQ(drawable.greedy_materials[0].opaque.uvs[2], (std::array<float, 2>{1, 1}));

  ListSource row;
  for (int x = 0; x < 3; ++x) row.blocks.push_back({{x, 0, 0}, InputBlock::make("minecraft:stone")});
  row.blocks.push_back({{-1, 1, 0}, InputBlock::make("minecraft:stone")});
  auto merged = mesher.mesh(row);
  ASSERT_TRUE(merged);
  // The stone at (-1, 1, 0) shades the first stone's top and west faces and has two shaded
  // faces of its own: those four are ordinary quads; the other two tops merge.
  EXPECT_EQ(merged->opaque.positions.size(), 4u * 4);
  std::size_t greedy_quads = 0;
  for (const auto& m : merged->greedy_materials) greedy_quads += m.meshes[0].vertices.size() / 4;
  // The upper stone's north and south faces lie in the same slices as the row's, but at u = -1, v
  // = 1 they touch the row only diagonally and can't join its quads.
  EXPECT_EQ(greedy_quads, 5u /*row: tops, bottoms, north, south, east end*/ + 4 /*upper stone*/);

  // The same blocks with the default configuration, which leaves greedy meshing off.
  auto plain = Mesher::with_config(testing::tiny_pack(), MesherConfig::make_default()).mesh(row);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->greedy_materials.empty());
}

}  // namespace
}  // namespace meshwright::mesher::greedy
