#include "tervane_ui/hero/scenes/hearth.hpp"

#include <gtest/gtest.h>

namespace tervane_ui::hero::scenes::hearth {
namespace {

using raster::PixelGrid;

const raster::Rgb& cell_at(const PixelGrid& grid, int x, int y) {
  return grid.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
}

TEST(HearthScene, TheGlowRaisesFlamesSparksAndLight) {
  for (int frame = 0; frame < 40; ++frame) {
    const float t = 0.1f * static_cast<float>(frame);
    EXPECT_GE(flame_rows(t, 0), 6);
    EXPECT_LE(flame_rows(t, 0), 7);
    EXPECT_GE(flame_rows(t, 1), 11);
    EXPECT_LE(flame_rows(t, 1), 12);
  }
  EXPECT_EQ(spark_count(0), 8);
  EXPECT_EQ(spark_count(1), 20);
  const Anchors at = anchors(190, 58);
  const int fire_y = at.ground - 1;
  EXPECT_FLOAT_EQ(light_level(at, at.fire, fire_y, 0), 15);
  EXPECT_FLOAT_EQ(light_level(at, at.fire + 4, fire_y, 0), 14);
  // At full glow the light starts at 18: still 15 three blocks away, 14 at four.
  EXPECT_FLOAT_EQ(light_level(at, at.fire + 12, fire_y, 1), 15);
  EXPECT_FLOAT_EQ(light_level(at, at.fire + 16, fire_y, 1), 14);
  EXPECT_FLOAT_EQ(light_level(at, 0, 0, 0), 0);
}

TEST(HearthScene, SmallMoonBelowSixtySixRows) {
  EXPECT_EQ(anchors(190, 65).moon_radius, 2);
  EXPECT_EQ(anchors(190, 66).moon_radius, 3);
  PixelGrid grid(190, 58);
  render(grid, 0, 0, 0);
  const Anchors at = anchors(190, 58);
  EXPECT_EQ(raster::pack(cell_at(grid, at.moon_x, at.moon_y)), 0xE9EDF7u);
  EXPECT_EQ(raster::pack(cell_at(grid, at.moon_x - 2, at.moon_y)),
            0xD3D9E8u);
  // The halo's rings fade out to 5 cells below the centre; the ring at 6 is plain sky like the
  // row at 7 (these rows are below the stars and in one sky band).
  const auto blue = [&](int dy) {
    return cell_at(grid, at.moon_x, at.moon_y + dy)[2];
  };
  EXPECT_GT(blue(4), blue(5));
  EXPECT_GT(blue(5), blue(6));
  EXPECT_FLOAT_EQ(blue(6), blue(7));
}

TEST(HearthScene, NoTreeBetweenTheFireAndTheCabin) {
  for (const int width : {120, 160, 190}) {
    const Anchors at = anchors(width, 58);
    EXPECT_FALSE(tree_allowed(at, at.fire - 8));
    EXPECT_FALSE(tree_allowed(at, at.cabin + 15));
    EXPECT_TRUE(tree_allowed(at, at.fire - 9));
    EXPECT_TRUE(tree_allowed(at, at.cabin + 16));
    PixelGrid grid(static_cast<std::size_t>(width), 58);
    render(grid, 2, 1.5f, 0);
    // A tree's crown is at most four cells to either side of its column: from the fire's logs to
    // the cabin's right post no conifer cell shows.
    for (int x = at.fire - 4; x <= at.cabin + 11 && x < width; ++x) {
      for (int y = 0; y < at.ground; ++y) {
        EXPECT_NE(raster::pack(cell_at(grid, x, y)), 0x0B1122u)
            << width << ": " << x << "," << y;
      }
    }
  }
}

TEST(HearthScene, EveryVariantClipsOnSmallGrids) {
  for (const std::uint8_t variant : {0, 1, 2, 3, 9}) {
    for (const auto& [w, h] : {std::pair{1, 1}, {8, 8}, {32, 12}, {12, 80}, {190, 120}}) {
      PixelGrid grid(static_cast<std::size_t>(w), static_cast<std::size_t>(h));
      render(grid, variant, 2.5f, 1);
      for (const auto& cell : grid.cells) EXPECT_TRUE(cell[0] == cell[0]) << w << "x" << h;  // no NaN
    }
  }
}

}  // namespace
}  // namespace tervane_ui::hero::scenes::hearth
