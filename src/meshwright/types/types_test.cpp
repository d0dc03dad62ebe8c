/*
 * Pins the rules for directions, rotations and block names with small worked cases, and the
 * display texts of `MesherError`. Rotation results are compared within a tolerance, because float
 * sines and cosines miss the exact values; directions, names and texts must match exactly.
 * `turn_uv` turns a uvlock matrix into a texture corner that the table of cases can state.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "meshwright/error.hpp"
#include "meshwright/types/direction.hpp"
#include "meshwright/types/input_block.hpp"
#include "meshwright/types/transform.hpp"

namespace meshwright::types {
namespace {

// {-1, -1, -1} scores 1 for Down, North and West, and West comes last of them. In the third case
// 0.5 for North beats 0.3 for East and 0.2 for Up.
TEST(Direction, NearestPicksTheLargestDotProductAndTheLaterDirectionOnTies) {
  struct Case {
    Vec3 v;
    Direction expected;
  } cases[] = {
      {{0, 0, 0}, Direction::East},    {{0, -1, 0}, Direction::Down}, {{0.3f, 0.2f, -0.5f}, Direction::North},
      {{-1, -1, -1}, Direction::West}, {{1, 1, 0}, Direction::East},  {{-1, 0, -1}, Direction::West},
  };
  for (const auto& c : cases) EXPECT_EQ(nearest(c.v), c.expected) << c.v[0] << "," << c.v[1] << "," << c.v[2];
}

TEST(Direction, TextFormIsTheSixLowercaseNames) {
  for (Direction d : kDirections) EXPECT_EQ(parse_direction(name(d)), d);
  EXPECT_FALSE(parse_direction("bottom"));
  EXPECT_FALSE(parse_direction("North"));
}

// The turned texture coordinate of (u, v) under the upper-left 2x2 of m, about the centre.
std::array<float, 2> turn_uv(const Mat3& m, float u, float v) {
  // The centre is moved to the origin and back, so (0, 1) is turned as (-0.5, 0.5). With z at 0
  // the third column plays no part.
  Vec3 r = m * Vec3{u - 0.5f, v - 0.5f, 0};
  return {r[0] + 0.5f, r[1] + 0.5f};
}

TEST(BlockTransform, UvlockCorrectsOnlyTurnedFacesOfLockedRotatedModels) {
  // The outer parentheses keep the commas inside the braces from splitting the macro's argument.
  EXPECT_FALSE((BlockTransform{0, 0, true}.uvlock_matrix(Direction::Up)));
  EXPECT_FALSE((BlockTransform{90, 90, false}.uvlock_matrix(Direction::Up)));

  struct Case {
    int x, y;
    Direction face;
    // One corner is enough to tell the quarter turns apart, since each sends it to a different
    // corner: (0, 1), (1, 1), (1, 0) or (0, 0).
    std::array<float, 2> of_0_1;  // where (u, v) = (0, 1) goes
  } cases[] = {
      {0, 90, Direction::Down, {1, 1}},                                     // u' = v, v' = 1 - u
      {0, 90, Direction::Up, {0, 0}},                                       // u' = 1 - v, v' = u
      {0, 90, Direction::North, {0, 1}},                                    // unchanged
      {0, 90, Direction::West, {0, 1}},   {0, 180, Direction::Up, {1, 0}},  // half turn
      {90, 0, Direction::Up, {1, 0}},     {90, 0, Direction::West, {1, 1}},  {90, 0, Direction::East, {0, 0}},
      {180, 0, Direction::South, {1, 0}}, {270, 0, Direction::Down, {1, 0}}, {270, 0, Direction::Up, {0, 1}},
  };
  for (const auto& c : cases) {
    auto m = BlockTransform{c.x, c.y, true}.uvlock_matrix(c.face);
    // Ends the test here on an empty result, which the next line would otherwise dereference.
    ASSERT_TRUE(m);
    auto got = turn_uv(*m, 0, 1);
    EXPECT_NEAR(got[0], c.of_0_1[0], 1e-5) << c.x << "," << c.y << " " << name(c.face);
    EXPECT_NEAR(got[1], c.of_0_1[1], 1e-5) << c.x << "," << c.y << " " << name(c.face);
  }
}

TEST(ElementRotation, SingleAxisAndFreeRotationsWithRescale) {
  ElementRotation x90{.axis = Axis::X, .angle = 90};
  Mat3 m = x90.matrix();
  // Row 2 of column 1 is the sine: a right-handed quarter turn about X carries Y onto Z.
  EXPECT_NEAR(m.columns[1][2], 1, 1e-6);
  EXPECT_NEAR(m.columns[2][1], -1, 1e-6);
  // The float cosine of 90 degrees is not quite 0, so the tolerance is tight enough to notice a
  // change in the degree constant.
  EXPECT_NEAR(m.columns[1][1], -4.37e-8, 1e-9);
  x90.rescale = true;
  EXPECT_NEAR(x90.matrix().columns[1][2], 1, 1e-6);

  ElementRotation y22{.axis = Axis::Y, .angle = 22.5f, .rescale = true};
  EXPECT_NEAR(y22.matrix().at(0, 0), 1, 1e-6);
  // The sine over the cosine, 0.382683 / 0.923880, since rescaling divides the column by its
  // largest component.
  EXPECT_NEAR(y22.matrix().at(0, 2), 0.414214, 1e-5);

  ElementRotation free{.x = 10, .y = 20, .z = 30};
  Vec3 x_axis = free.matrix().columns[0];
  // Turning about X leaves the x axis alone, Y by 20 gives {0.939693, 0, -0.342020}, and Z by 30
  // splits the first number into 0.813798 and 0.469846.
  EXPECT_NEAR(x_axis[0], 0.813798, 1e-5);
  EXPECT_NEAR(x_axis[1], 0.469846, 1e-5);
  EXPECT_NEAR(x_axis[2], -0.342020, 1e-5);
  free.rescale = true;
  x_axis = free.matrix().columns[0];
  // The same column divided by 0.813798.
  EXPECT_NEAR(x_axis[0], 1, 1e-5);
  EXPECT_NEAR(x_axis[1], 0.577350, 1e-5);
  EXPECT_NEAR(x_axis[2], -0.420277, 1e-5);
}

TEST(ElementRotation, BakedAnglesPickTheAxisForm) {
  auto zero = ElementRotation::from_angles({8, 8, 8}, {0, 0, 0}, false);
  EXPECT_EQ(zero.axis, Axis::Z);
  EXPECT_EQ(zero.angle, 0);
  Mat3 identity;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(zero.matrix().at(r, c), identity.at(r, c), 1e-7);
  auto y = ElementRotation::from_angles({8, 8, 8}, {0, 45, 0}, false);
  EXPECT_EQ(y.axis, Axis::Y);
  EXPECT_EQ(y.angle, 45);
  // Two angles are enough for the free form, even with z at 0; `angle` then keeps its default.
  auto free = ElementRotation::from_angles({8, 8, 8}, {10, 20, 0}, false);
  EXPECT_FALSE(free.axis);
  EXPECT_EQ(free.x, 10);
  EXPECT_EQ(free.y, 20);
  EXPECT_EQ(free.angle, 0);
}

TEST(InputBlock, BlockIdAndReplacedProperties) {
  EXPECT_EQ(InputBlock::make("minecraft:stone").block_id(), "stone");
  EXPECT_EQ(InputBlock::make("stone").block_id(), "stone");
  EXPECT_EQ(InputBlock::make("a:b:c").block_id(), "b");
  // `with_property` works on temporaries only, hence the chain. The second "facing" replaces the
  // first, so one property is left.
  auto block =
      InputBlock::make("minecraft:oak_stairs").with_property("facing", "north").with_property("facing", "east");
  EXPECT_EQ(block.properties.size(), 1u);
  EXPECT_EQ(block.properties.at("facing"), "east");
}

TEST(MesherError, DisplayTexts) {
  EXPECT_EQ((MesherError{MesherError::Kind::ModelResolution, "Model not found: x"}.to_string()),
            "Model resolution error: Model not found: x");
  EXPECT_EQ((MesherError{MesherError::Kind::CircularInheritance, "m"}.to_string()),
            "Model inheritance too deep (possible circular reference): m");
}

}  // namespace
}  // namespace meshwright::types
