/*
 * Checks the pixel grid and its finishing passes on grids small enough to work out by hand.
 * Several cases start from the uniform grid made by filled, so a changed cell can only come from
 * the pass under test. The expected values are written out as colours and band limits, so a change
 * to a formula or a limit shows up here.
 */
#include "tervane_ui/hero/raster.hpp"

#include <gtest/gtest.h>

namespace tervane_ui::hero::raster {
namespace {

PixelGrid filled(std::size_t w, std::size_t h, Rgb colour) {
  PixelGrid grid(w, h);
  grid.shade([&](std::size_t, std::size_t) { return colour; });
  return grid;
}

TEST(PixelGrid, PackingClampsAndRounds) {
  // The first two channels clamp to FF and 00. The third scales to 0.5, and the added 0.5 lifts it
  // to 1 before truncation.
  EXPECT_EQ(pack({2.0f, -1.0f, 0.5f / 255.0f}), 0xFF0001u);
  EXPECT_EQ(pack({0.2f, 0.4f, 0.6f}), 0x336699u);
}

TEST(PixelGrid, WritesOutsideTheGridDoNothing) {
  PixelGrid grid(2, 2);
  grid.set(-1, 0, {1, 1, 1});
  grid.add(2, 0, {1, 1, 1});
  grid.blend(0, 5, {1, 1, 1}, 1);
  for (const Rgb& cell : grid.cells) EXPECT_EQ(cell, (Rgb{0, 0, 0}));
  grid.add(1, 1, {0.5f, 0, 0});
  grid.blend(1, 1, {1, 1, 1}, 0.5f);
  // Red goes to 0.5 by the add and then halfway to 1, giving 0.75. These fractions are exact in
  // binary, so plain equality holds.
  EXPECT_EQ(grid.at(1, 1), (Rgb{0.75f, 0.5f, 0.5f}));
}

TEST(PixelGrid, FadesDissolveIntoTheColourWithinTheirBand) {
  const Rgb page{1, 1, 1};
  struct Case {
    std::size_t bottom, left;
  } cases[] = {{0, 0}, {3, 0}, {50, 0}, {0, 4}, {0, 50}};
  for (const Case& c : cases) {
    PixelGrid grid = filled(8, 8, {0, 0, 0});
    grid.fade_bottom(c.bottom, page);
    grid.fade_left(c.left, page);
    // Capped because 8 - rows is unsigned and would wrap for the band of 50.
    const std::size_t rows = std::min<std::size_t>(c.bottom, 8);
    const std::size_t cols = std::min<std::size_t>(c.left, 8);
    for (std::size_t y = 0; y < 8; ++y) {
      for (std::size_t x = 0; x < 8; ++x) {
        const bool in_band = y >= 8 - rows || x < cols;
        EXPECT_EQ(grid.at(x, y) != (Rgb{0, 0, 0}), in_band) << c.bottom << "/" << c.left << " at " << x << "," << y;
        if (rows > 0 && y == 7) {
          EXPECT_EQ(grid.at(x, y), page) << "the last row is all colour";
        }
        if (cols > 0 && x == 0) {
          EXPECT_EQ(grid.at(x, y), page) << "column 0 is all colour";
        }
      }
    }
  }
  // The band's k-th row: dithered cells switch, the rest move 0.65·t toward the colour.
  PixelGrid grid = filled(4, 4, {0, 0, 0});
  grid.fade_bottom(4, page);
  // The curve t²·(3 − 2t) gives 0.15625 here, exactly the threshold of Bayer entry 2. With the
  // strict < such a cell does not switch and takes 0.1625.
  const float e = 0.25f * 0.25f * (3 - 0.5f);  // k = 1, t = 0.25
  for (std::size_t x = 0; x < 4; ++x) {
    EXPECT_EQ(grid.at(x, 0)[0], threshold(0, x) < e ? 1.0f : 0.65f * 0.25f) << x;
  }
}

TEST(PixelGrid, ExtendRepeatsTheLastRow) {
  PixelGrid grid(2, 1);
  grid.set(1, 0, {1, 0, 0});
  // Asking for the present height must change nothing.
  grid.extend_to(1);
  EXPECT_EQ(grid.height, 1u);
  grid.extend_to(3);
  ASSERT_EQ(grid.height, 3u);
  EXPECT_EQ(grid.cells.size(), 6u);
  EXPECT_EQ(grid.at(1, 2), (Rgb{1, 0, 0}));
}

TEST(PixelGrid, RunsAndRectsMergeOnlyEqualRunsBelowEachOther) {
  EXPECT_EQ(filled(5, 4, {0.2f, 0.2f, 0.2f}).rects(), (std::vector<Rect>{{0, 4, 0, 5, 0x333333u}}));
  PixelGrid column = filled(1, 3, {0, 0, 0});
  EXPECT_EQ(column.runs().size(), 3u);

  // The white pairs overlap in column 1 but start in columns 0 and 1, so no rectangle may join
  // them.
  PixelGrid shifted(4, 2);
  shifted.set(0, 0, {1, 1, 1});
  shifted.set(1, 0, {1, 1, 1});
  shifted.set(1, 1, {1, 1, 1});
  shifted.set(2, 1, {1, 1, 1});
  EXPECT_EQ(shifted.runs(), (std::vector<raster::Run>{
                                {0, 0, 2, 0xFFFFFFu}, {0, 2, 2, 0}, {1, 0, 1, 0}, {1, 1, 2, 0xFFFFFFu}, {1, 3, 1, 0}}));
  EXPECT_EQ(shifted.rects(),
            (std::vector<Rect>{
                {0, 1, 0, 2, 0xFFFFFFu}, {0, 1, 2, 2, 0}, {1, 1, 0, 1, 0}, {1, 1, 1, 2, 0xFFFFFFu}, {1, 1, 3, 1, 0}}));
}

TEST(PixelGrid, ScrimLeavesTheTopQuarterAndDarkensTheLowerLeft) {
  PixelGrid grid = filled(20, 20, {1, 1, 1});
  grid.apply_scrim(0.62f);
  for (std::size_t y = 0; y < 5; ++y) {
    for (std::size_t x = 0; x < 20; ++x) EXPECT_EQ(grid.at(x, y), (Rgb{1, 1, 1})) << x << "," << y;
  }
  // Right of 62 % only the full-width ramp below 55 % of the height darkens.
  for (std::size_t y = 0; y < 11; ++y) {
    // 62 % of 20 columns is 12.4, so column 13 is the first one wholly outside.
    for (std::size_t x = 13; x < 20; ++x) EXPECT_EQ(grid.at(x, y), (Rgb{1, 1, 1})) << x << "," << y;
  }
  EXPECT_LT(grid.at(19, 19)[0], 1.0f);
  EXPECT_LT(grid.at(0, 19)[0], 0.5f);
  // An empty grid has nothing to compare; the call only has to return.
  PixelGrid empty(0, 0);
  empty.apply_scrim(0.62f);
}

}  // namespace
}  // namespace tervane_ui::hero::raster
