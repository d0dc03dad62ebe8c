#include "kelvara/meshing/entity_instances.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "kelvara/meshing/schematic_mesh.hpp"
#include "kelvara/meshing/testing/entities.hpp"
#include "kelvara/meshing/testing/scene_pack.hpp"

namespace kelvara::meshing {
namespace {

using testing::compound;
using testing::floats;
using testing::list;
using testing::make_entity;

constexpr float kDegree = std::numbers::pi_v<float> / 180;

Mat4 turn_y(float degrees) { return Mat4::rotate_y(degrees * kDegree); }
Mat4 turn_x(float degrees) { return Mat4::rotate_x(degrees * kDegree); }

void expect_matrix(const Mat4& actual, const Mat4& expected) {
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << "element " << i;
}

class EntityInstancesTest : public ::testing::Test {
 protected:
  EntityInstances build(const std::vector<entity::Entity>& entities) {
    auto built = instances(mesher_, entities);
    EXPECT_TRUE(built) << built.error().to_string();
    return built ? std::move(*built) : EntityInstances{};
  }

  ResourcePackSource source_ = testing::scene_pack();
  meshwright::mesher::Mesher mesher_ = make_mesher(source_, MeshOptions{});
};

TEST_F(EntityInstancesTest, NoEntitiesGiveNothing) {
  auto built = build({});
  EXPECT_TRUE(built.models.empty() && built.instances.empty() && built.undrawable.empty());
  EXPECT_FALSE(built.bounds());
}

TEST_F(EntityInstancesTest, AimedEntitiesShareAModelAndTurnByTheirRotation) {
  auto built = build({make_entity("minecraft:arrow", {{"Rotation", floats({0, 0})}}, {10.5, 64.0, 3.5}),
                      make_entity("minecraft:arrow", {{"Rotation", floats({30, 20})}}, {10.5, 64.0, 3.5})});
  ASSERT_EQ(built.models.size(), 1u);
  ASSERT_EQ(built.instances.size(), 2u);
  EXPECT_EQ(built.models[0].name, "entity:arrow");
  expect_matrix(built.instances[0].transform, Mat4::translate(10.0f, 63.5f, 3.0f));
  // The arrow row's aim factors are yaw 1 and pitch -1.
  expect_matrix(built.instances[1].transform, Mat4::translate(10.0f, 63.5f, 3.0f) * turn_y(30) * turn_x(-20));
  EXPECT_FALSE(built.instances[0].billboard);
  EXPECT_GT(built.models[0].radius, 0);

  auto box = built.bounds();
  ASSERT_TRUE(box);
  const Vec3 centre = built.instances[0].transform.point(built.models[0].center);
  EXPECT_FLOAT_EQ(box->min[1], centre[1] - built.models[0].radius);
}

TEST_F(EntityInstancesTest, AnEntitysOwnBillboardTurnsItUnlessFixed) {
  auto built = build({make_entity("minecraft:arrow", {{"billboard", std::string("center")}}, {1.5, 2.5, 3.5}),
                      make_entity("minecraft:arrow", {{"billboard", std::string("vertical")}}),
                      make_entity("minecraft:arrow", {{"billboard", std::string("fixed")}})});
  ASSERT_EQ(built.instances.size(), 3u);
  ASSERT_TRUE(built.instances[0].billboard);
  EXPECT_EQ(built.instances[0].billboard->mode, BillboardMode::Center);
  EXPECT_EQ(built.instances[0].billboard->position, (Vec3{1, 2, 3}));
  EXPECT_EQ(built.instances[1].billboard->mode, BillboardMode::Vertical);
  EXPECT_FALSE(built.instances[2].billboard);
}

TEST_F(EntityInstancesTest, PlacementsByRowAndHangingFacing) {
  auto built = build({
      // Hung facing north through the old "facing" byte; the painting row aims its yaw by -1.
      make_entity("minecraft:painting",
                  {{"block_pos", std::int32_t{0}}, {"facing", std::int8_t{2}}, {"variant", std::string("kebab")}},
                  {4.5, 70.5, 9.03125}),
      make_entity("minecraft:painting",
                  {{"block_pos", std::int32_t{0}}, {"facing", std::int8_t{1}}, {"variant", std::string("kebab")}}),
      // The living row turns by the mob's yaw and keeps "facing" = "south" in its key.
      make_entity("minecraft:zombie", {{"Rotation", floats({90, 0})}}, {2.3, 70.0, -4.8}),
      make_entity("minecraft:zombie", {{"Rotation", floats({180, 0})}}),
      // The item frame row neither aims nor turns: unhung it sits in its floored cell, hung it
      // moves into the cell it hangs in.
      make_entity("minecraft:item_frame", {}, {2.3, 70.0, -4.8}),
      make_entity("minecraft:item_frame", {{"TileX", std::int32_t{0}}, {"Facing", std::int8_t{3}}},
                  {0.5, 64.5, 7.03125}),
  });
  ASSERT_EQ(built.instances.size(), 6u);
  expect_matrix(built.instances[0].transform, Mat4::translate(4.0f, 70.0f, 8.53125f) * turn_y(-180));
  EXPECT_EQ(built.instances[0].model, built.instances[1].model);  // the facing leaves the key
  expect_matrix(built.instances[2].transform, Mat4::translate(1.8f, 70.0f, -5.3f) * turn_y(-90));
  EXPECT_EQ(built.instances[2].model, built.instances[3].model);
  expect_matrix(built.instances[4].transform, Mat4::translate(2, 70, -5));
  expect_matrix(built.instances[5].transform, Mat4::translate(0, 64, 7));
  EXPECT_NE(built.instances[4].model, built.instances[5].model);  // south differs from no facing
}

// Undrawable entities are listed, and each still stands where it is as the placeholder cube.
TEST_F(EntityInstancesTest, UndrawableIdsAreListedOnceWithTheirNamespaceAndDrawnAsThePlaceholder) {
  auto built = build({make_entity("minecraft:mystery"), make_entity("minecraft:mystery"),
                      make_entity("mod:gadget", {}, {1, 1, 1}), make_entity("minecraft:arrow")});
  EXPECT_EQ(built.undrawable, (std::vector<std::string>{"minecraft:mystery", "mod:gadget"}));
  ASSERT_EQ(built.instances.size(), 4u);
  EXPECT_EQ(built.models[built.instances[3].model].name, "entity:arrow");
  EXPECT_EQ(built.instances[0].model, built.instances[1].model);  // equal entities share one model
  EXPECT_NE(built.instances[0].model, built.instances[2].model);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& model = built.models[built.instances[i].model];
    EXPECT_NEAR(model.radius, std::sqrt(3.0f) / 2, 1e-3f) << model.name;  // one block
  }
}

// An entity whose binding the pack has no geometry for (the armour stand of block assets
// without entity models) is the placeholder cube too, not nothing.
TEST_F(EntityInstancesTest, ABoundEntityWithoutGeometryIsDrawnAsThePlaceholder) {
  auto built = build({make_entity("minecraft:armor_stand", {}, {2.5, 64.0, 2.5})});
  ASSERT_EQ(built.instances.size(), 1u);
  EXPECT_NEAR(built.models[built.instances[0].model].radius, std::sqrt(3.0f) / 2, 1e-3f);
  EXPECT_TRUE(built.bounds());
}

TEST(DisplayTransformation, ReadsAMatrixOrAComposedTransformation) {
  auto matrix_of = [](const entity::NbtValue& value) {
    return display_transformation(testing::map_of({{"transformation", value}}));
  };
  expect_matrix(matrix_of(floats({1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1})), Mat4::translate(5, 6, 7));
  expect_matrix(matrix_of(floats({1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0})), Mat4{});
  expect_matrix(
      matrix_of(list({1.0, 0.0, 0.0, 5.0, 0.0, 1.0, 0.0, 6.0, 0.0, 0.0, 1.0, 7.0, 0.0, 0.0, 0.0, std::string("1")})),
      Mat4{});
  // A zero axis clamps to a tiny length: the vector part stays zero and the turn is none.
  expect_matrix(
      matrix_of(compound({{"left_rotation", compound({{"angle", 3.1415927f}, {"axis", floats({0, 0, 0})}})}})), Mat4{});
  // Translation, then the left turn, the scale and the right turn (a quaternion list).
  const float h = std::sqrt(0.5f);
  expect_matrix(matrix_of(compound({{"translation", list({std::int32_t{1}, 2.0, 3.0f})},
                                    {"scale", floats({2, 2, 2})},
                                    {"left_rotation", compound({{"angle", 1.5707964}, {"axis", floats({0, 1, 0})}})},
                                    {"right_rotation", floats({h, 0, 0, h})}})),
                Mat4::translate(1, 2, 3) * Mat4::rotate_y(std::numbers::pi_v<float> / 2) * Mat4::scale(2, 2, 2) *
                    Mat4::rotate_x(std::numbers::pi_v<float> / 2));
  expect_matrix(display_transformation(testing::map_of({})), Mat4{});
}

TEST(BillboardTurned, FollowsTheViewerByMode) {
  const Billboard centre{{1, 2, 3}, 40, 10, Mat4::scale(2, 2, 2), BillboardMode::Center};
  expect_matrix(centre.turned({0, 0, 1}), Mat4::translate(1, 2, 3) * Mat4::scale(2, 2, 2));
  expect_matrix(centre.turned({0, 0, -1}), Mat4::translate(1, 2, 3) * turn_y(180) * Mat4::scale(2, 2, 2));
  const float s = std::sqrt(0.5f);
  Billboard vertical = centre;
  vertical.mode = BillboardMode::Vertical;  // the pitch stays the entity's
  expect_matrix(vertical.turned({0, s, s}), Mat4::translate(1, 2, 3) * turn_x(10) * Mat4::scale(2, 2, 2));
  Billboard horizontal = centre;
  horizontal.mode = BillboardMode::Horizontal;  // the yaw stays the entity's
  expect_matrix(horizontal.turned({0, s, s}),
                Mat4::translate(1, 2, 3) * turn_y(40) * turn_x(-45) * Mat4::scale(2, 2, 2));
}

}  // namespace
}  // namespace kelvara::meshing
