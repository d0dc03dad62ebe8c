#include "kelvara/rendering/camera.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "kelvara/rendering/instances.hpp"

namespace kelvara::rendering {
namespace {

void expect_matrix(const Mat4& actual, const std::array<float, 16>& expected, float tolerance = 1e-5f) {
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected[i], tolerance) << "element " << i;
}

// Depth of a world point after the division by w.
float depth(const Mat4& m, const Vec3& p) {
  const float z = m.at(2, 0) * p[0] + m.at(2, 1) * p[1] + m.at(2, 2) * p[2] + m.at(2, 3);
  const float w = m.at(3, 0) * p[0] + m.at(3, 1) * p[1] + m.at(3, 2) * p[2] + m.at(3, 3);
  return z / w;
}

RenderCamera orbit(View view, float fov = 90) { return RenderCamera{.view = view, .fov = fov}; }

TEST(View, TurnsWrapTheYawAndHoldThePitchAndZoom) {
  struct Case {
    float yaw, pitch, dx, dy, want_yaw, want_pitch;
  };
  for (const Case& c : {Case{10, 0, 20, 0, 350, 0}, Case{350, 0, -20, 0, 10, 0}, Case{0, 80, 0, 10, 0, 85},
                        Case{0, -80, 0, -10, 0, -85}, Case{0, 0, 720, 0, 0, 0},
                        Case{0, 0, 1e-6f, 0, 0, 0}}) {  // 360 - 1e-6 rounds to 360, which wraps
    View view{.yaw = c.yaw, .pitch = c.pitch};
    for (const View& turned : {view.look(c.dx, c.dy), view.orbit(c.dx, c.dy)}) {
      EXPECT_FLOAT_EQ(turned.yaw, c.want_yaw) << c.yaw << " by " << c.dx;
      EXPECT_FLOAT_EQ(turned.pitch, c.want_pitch);
    }
  }
  EXPECT_FLOAT_EQ(View{}.zoomed(100).zoom, 8);
  EXPECT_FLOAT_EQ(View{}.zoomed(0).zoom, 0.3f);
  EXPECT_FLOAT_EQ(View{.zoom = 2}.zoomed(1.5f).zoom, 3);
}

TEST(ViewProj, OrbitAroundEmptyBoundsStandsAtOnePointOne) {
  // fov 90 and aspect 1: f = 1; eye (0, 0, 1.1), near 0.011, reversed infinite depth.
  auto vp = view_proj({0, 0, 0}, {0, 0, 0}, orbit({}), true, 1);
  expect_matrix(vp.view_proj, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0.011f, 1.1f});
  EXPECT_NEAR(depth(vp.view_proj, {0, 0, 1.1f - 0.011f}), 1, 1e-4);  // the near plane
  EXPECT_LT(depth(vp.view_proj, {0, 0, -1e6f}), 1e-6);               // far away tends to 0

  // Zoom 2 halves the distance; zoom 0 counts as 0.001.
  expect_matrix(view_proj({0, 0, 0}, {0, 0, 0}, orbit({.zoom = 2}), true, 1).view_proj,
                {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0.0055f, 0.55f});
  EXPECT_NEAR(view_proj({0, 0, 0}, {0, 0, 0}, orbit({.zoom = 0}), true, 1).view_proj.m[15], 1100, 1e-2);

  // Without reversed depth: far = 11, m22 = far / (near - far), m32 = near * far / (near - far).
  const float near = 0.011f, far = 11;
  auto plain = view_proj({0, 0, 0}, {0, 0, 0}, orbit({}), false, 1);
  EXPECT_NEAR(plain.view_proj.m[10], far / (near - far), 1e-5);
  EXPECT_NEAR(plain.view_proj.m[14], far / (near - far) * -1.1f + near * far / (near - far), 1e-5);
}

TEST(ViewProj, FitsTheSphereThroughTheFurthestCorner) {
  // A 2-block cube around (1, 1, 1): R = sqrt(3), half angle 45 degrees, D = R / sin 45 * 1.1.
  auto vp = view_proj({0, 0, 0}, {2, 2, 2}, orbit({}), true, 1);
  const float distance = std::sqrt(3.0f) / std::sin(0.785398163f) * 1.1f;
  // The camera stands on +z of the centre: the centre lies `distance` in front of it.
  const float w_of_centre =
      vp.view_proj.at(3, 0) + vp.view_proj.at(3, 1) + vp.view_proj.at(3, 2) + vp.view_proj.at(3, 3);
  EXPECT_NEAR(w_of_centre, distance, 1e-4);
  EXPECT_NEAR(vp.view_proj.m[14], distance * 0.01f, 1e-5);
}

TEST(ViewProj, ExploreStandsAtTheEyeWithANearPlaneOfFiveHundredths) {
  const View view{.eye = Vec3{1, 2, 3}};
  expect_matrix(view_proj({0, 0, 0}, {9, 9, 9}, orbit(view), true, 2).view_proj,
                {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, -0.5f, -2, 0.05f, 3});
  expect_matrix(
      view_proj({0, 0, 0}, {9, 9, 9}, orbit(view), false, 2).view_proj,
      {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.0000004768f, -1, -0.5f, -2, -1.0000004768f * -3 - 0.0500000231f, 3});
}

TEST(ViewProj, OrthographicFitsTheBoxHalfExtents) {
  // A cube of half extent 1 seen along -z: H = 1.1, depth 4, far 9.
  RenderCamera camera = orbit({});
  camera.orthographic = true;
  camera.sphere_fit = false;
  const float far = 9, h = 1.1f;
  for (bool reversed : {false, true}) {
    const float m22 = reversed ? 1 / (far - 0.01f) : 1 / (0.01f - far);
    const float m32 = reversed ? far / (far - 0.01f) : 0.01f / (0.01f - far);
    expect_matrix(view_proj({-1, -1, -1}, {1, 1, 1}, camera, reversed, 1).view_proj,
                  {1 / h, 0, 0, 0, 0, 1 / h, 0, 0, 0, 0, m22, 0, 0, 0, -4 * m22 + m32, 1});
  }
}

TEST(ViewProj, PitchLiftsTheEyeAndTheInverseUndoesTheMatrix) {
  auto vp = view_proj({-3, 0, -1}, {5, 4, 2}, orbit({.yaw = 0, .pitch = 30}), true, 1.5f);
  const Vec3 toward_viewer = back(vp.inv_view_proj, true);
  EXPECT_NEAR(toward_viewer[0], 0, 1e-4);
  EXPECT_NEAR(toward_viewer[1], 0.5f, 1e-4);
  EXPECT_NEAR(toward_viewer[2], std::sqrt(3.0f) / 2, 1e-4);
  expect_matrix(mat4_mul(vp.view_proj, vp.inv_view_proj), Mat4{}.m, 1e-4f);
}

}  // namespace
}  // namespace kelvara::rendering
