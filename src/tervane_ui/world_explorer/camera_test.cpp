/*
 * Checks that zooming holds the anchored block still, that broken input cannot push the camera out
 * of bounds, and where the tile level changes.
 */
#include "tervane_ui/world_explorer/camera.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tervane_ui::world_explorer::camera_test {
namespace {

TEST(Camera, ZoomKeepsTheBlockUnderTheAnchorWithinTheLimits) {
  struct Case {
    double factor;
    double scale;
  };
  // The last two factors overshoot the limits. The anchor must hold there too, so the shift has to
  // use the limited scale, not the requested one.
  for (const auto& c : {Case{0.5, 2}, Case{2, 8}, Case{1e9, max_scale}, Case{1e-9, min_scale}}) {
    Camera camera{.x = 100, .z = -50, .scale = 4};
    const PixelPoint anchor{30, 500};
    const PixelSize viewport{800, 600};
    const double block_x = camera.x + (anchor.x - 400) * camera.scale;
    const double block_z = camera.z + (anchor.y - 300) * camera.scale;
    camera.zoom(anchor, viewport, c.factor);
    EXPECT_EQ(camera.scale, c.scale) << c.factor;
    EXPECT_DOUBLE_EQ(camera.x + (anchor.x - 400) * camera.scale, block_x) << c.factor;
    EXPECT_DOUBLE_EQ(camera.z + (anchor.y - 300) * camera.scale, block_z) << c.factor;
  }
}

TEST(Camera, BrokenInputLeavesItInBounds) {
  Camera camera;
  camera.zoom({0, 0}, {10, 10}, std::numeric_limits<double>::quiet_NaN());
  // The infinite step is ignored and x stays at 0, while the finite but huge z step stops at the
  // limit.
  camera.pan(std::numeric_limits<double>::infinity(), 1e12);
  EXPECT_EQ(camera.scale, 4);
  EXPECT_EQ(camera.x, 0);
  EXPECT_EQ(camera.z, centre_limit);
}

TEST(Camera, LevelFollowsTheScale) {
  struct Case {
    double scale;
    int level;
  };
  // The values sit around the steps: 1.99 doubles to 3.98, just short of 4, and 2.1 doubles to
  // 4.2, just past it.
  for (const auto& c : {Case{0.25, 0}, Case{1.99, 0}, Case{2.1, 1}, Case{8.5, 2}, Case{33, 3}, Case{130, 4}, Case{256, 4}}) {
    EXPECT_EQ(level_for(c.scale), c.level) << c.scale;
  }
}

}  // namespace
}  // namespace tervane_ui::world_explorer::camera_test
