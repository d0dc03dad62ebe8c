/*
 * Checks plane extraction, sphere culling, per-model ordering and billboard turning with matrices
 * simple enough to work out by hand. The culling cases pass spheres in model order and instances
 * that index into them, then look at list sizes or at single matrix elements. An identity
 * view-projection, or a context without planes, isolates the one rule under test.
 */
#include "kelvara/rendering/instances.hpp"

#include <gtest/gtest.h>

namespace kelvara::rendering {
namespace {

using meshing::EntityInstance;

EntityInstance at(float x, float y, float z, std::size_t model = 0) {
  return EntityInstance{Mat4::translate(x, y, z), model, std::nullopt};
}

// Element 12 holds the x translation because the matrix is stored column by column.
float x_of(const Mat4& m) { return m.m[12]; }

TEST(Frustum, PlanesOfAReversedInfiniteProjectionLeaveOutTheFar) {
  EXPECT_EQ(Frustum::from_view_proj(Mat4{}).planes.size(), 6u);
  auto vp = view_proj({0, 0, 0}, {1, 1, 1}, RenderCamera{}, true, 1);
  const Frustum frustum = Frustum::from_view_proj(vp.view_proj);
  ASSERT_EQ(frustum.planes.size(), 5u);
  // Unit normals let a plane's value at a point be compared directly with a sphere's radius.
  for (const Plane& p : frustum.planes) EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1, 1e-5);
}

TEST(Visible, KeepsSpheresTouchingThePlanesFromOutside) {
  // The identity's frustum is the box -1..1 by -1..1 by 0..1.
  const Visibility context{.frustum = Frustum::from_view_proj(Mat4{})};
  const std::vector<Sphere> spheres{{0, 0, 0, 0.6f}, {0, 0, 0, 0.4f}};
  auto shown = visible(spheres, {at(1.5f, 0, 0.5f, 0), at(1.5f, 0, 0.5f, 1), at(0, 0, 0.5f, 1)}, context);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].size(), 1u);  // 0.5 outside, radius 0.6
  EXPECT_EQ(shown[1].size(), 1u);  // the outside one with radius 0.4 is dropped
}

TEST(Visible, ReachCountsOnlyInExploreMode) {
  const std::vector<Sphere> spheres{{0, 0, 0, 1}};
  const std::vector<EntityInstance> far{at(0, 0, -100)};
  Visibility context{.explore = true, .reach = 96};
  EXPECT_TRUE(visible(spheres, far, context)[0].empty());
  context.explore = false;
  EXPECT_EQ(visible(spheres, far, context)[0].size(), 1u);
  context.explore = true;
  // The centre lies 0.5 past the reach, but with radius 1 the nearest point is 95.5 away.
  EXPECT_EQ(visible(spheres, {at(0, 0, -96.5f)}, context)[0].size(), 1u);  // its sphere reaches in
}

TEST(Visible, OrdersEachModelFarToNear) {
  const std::vector<Sphere> spheres{{0, 0, 0, 0.5f}, {0, 0, 0, 0.5f}};
  // A default context has no planes and explore off, so only the order matters. Seen from the
  // origin, x = -4 is farther than x = 1: distance decides, not the signed coordinate.
  auto shown = visible(spheres, {at(1, 0, 0), at(5, 0, 0), at(3, 0, 0, 1), at(-4, 0, 0)}, Visibility{});
  ASSERT_EQ(shown[0].size(), 3u);
  EXPECT_EQ(x_of(shown[0][0]), 5);
  EXPECT_EQ(x_of(shown[0][1]), -4);
  EXPECT_EQ(x_of(shown[0][2]), 1);
  EXPECT_EQ(shown[1].size(), 1u);
}

TEST(Visible, BillboardsTurnTowardTheViewerBeforeTheTest) {
  // Model space puts the sphere off to +x; turned half a turn it lands on -x, inside the box.
  const Visibility context{.frustum = Frustum::from_view_proj(Mat4::scale(0.5f, 0.5f, 0.5f)), .back = {0, 0, -1}};
  // Halving the coordinates widens the box to -2..2 in x, so a translation to x = 10 would be
  // culled if it were used.
  EntityInstance turned = at(10, 0, 0);  // a billboard ignores its plain transform
  turned.billboard = meshing::Billboard{{0, 0, 1}, 0, 0, Mat4{}, meshing::BillboardMode::Center};
  auto shown = visible({{1.5f, 0, 0, 0.1f}}, {turned}, context);
  ASSERT_EQ(shown[0].size(), 1u);
  EXPECT_NEAR(shown[0][0].m[0], -1, 1e-5);
}

TEST(Spheres, FollowTheModels) {
  std::vector<meshing::EntityModel> models(2);
  models[1].center = {1, 2, 3};
  models[1].radius = 4;
  EXPECT_EQ(spheres(models), (std::vector<Sphere>{{0, 0, 0, 0}, {1, 2, 3, 4}}));
}

}  // namespace
}  // namespace kelvara::rendering
