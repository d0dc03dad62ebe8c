/*
 * Checks the portal scene through its layout and fill rules and through the colours of rendered
 * cells. The colour checks compare packed values exactly, so they use times at which no flash or
 * portal light changes the cells in question.
 */
#include "tervane_ui/hero/scenes/portal.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace tervane_ui::hero::scenes::portal {
namespace {

using raster::PixelGrid;

const raster::Rgb& cell_at(const PixelGrid& grid, int x, int y) {
  return grid.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
}

// Height / 9 rounds down and is then held to 4..12: 35 gives 3 and becomes 4, 107 gives 11, and
// 300 gives 33 and becomes 12.
TEST(PortalScene, BlockSizeFollowsTheHeight) {
  const struct {
    int height;
    int block;
  } cases[] = {{20, 4}, {35, 4}, {45, 5}, {72, 8}, {107, 11}, {108, 12}, {300, 12}};
  for (const auto& c : cases) EXPECT_EQ(layout(190, c.height).block, c.block) << c.height;
}

// The top inside row is 3 * b high and the fill reaches at least 3.3 * b - 1.5. For b = 4 that is
// 11.7 against 12, for b = 5 it is 15 against 15.
TEST(PortalScene, FullIgnitionFillsEveryCellFromFiveCellBlocks) {
  // With 4-cell blocks a column whose jitter is low enough keeps its top inside cell unfilled.
  const Layout small = layout(4000, 30);
  int unfilled_tops = 0;
  for (int x = 0; x < 4000; ++x) {
    unfilled_tops += filled(small, x, small.frame_top + small.block, 1) ? 0 : 1;
    EXPECT_TRUE(filled(small, x, small.frame_top + small.block + 1, 1)) << x;
  }
  EXPECT_GT(unfilled_tops, 0);
  for (const int height : {45, 60, 108}) {
    const Layout at = layout(4000, height);
    for (int x = 0; x < 4000; ++x) EXPECT_TRUE(filled(at, x, at.frame_top + at.block, 1)) << height << ": " << x;
  }
  EXPECT_EQ(ignition(1.3f), 0);
  EXPECT_EQ(ignition(2.2f), 1);
}

// Only the paler of the two spark colours is counted. At 1.0 s the flash is still below its
// threshold, so the sparks keep their exact colour.
TEST(PortalScene, StrikeSparksFlyOnlyBetweenTheirTimes) {
  const auto sparks = [](float t) {
    PixelGrid grid(190, 58);
    render(grid, t);
    int found = 0;
    for (const auto& cell : grid.cells) found += raster::pack(cell) == 0xFFE08Au ? 1 : 0;
    return found;
  };
  EXPECT_EQ(sparks(0.94f), 0);
  EXPECT_GT(sparks(1.0f), 0);
  EXPECT_EQ(sparks(1.56f), 0);
}

TEST(PortalScene, TheFrameIsDrawnOverAMoltenFall) {
  // A narrow grid puts the right-hand fall (column 55) inside the frame's columns.
  PixelGrid grid(60, 108);
  render(grid, 0.5f);
  const Layout at = layout(60, 108);
  // Without this the cell could lie outside the frame, and its colour would say nothing about the
  // drawing order.
  ASSERT_LE(at.frame_left, 55);
  const auto cell = raster::pack(cell_at(grid, 55, at.frame_top + 1));
  // Repeats the 0.8 darkening of the frame's block joints, so that the list holds both forms of
  // each colour.
  const auto dim = [](std::uint32_t c) {
    const raster::Rgb rgb{static_cast<float>((c >> 16) & 0xFF) / 255 * 0.8f,
                          static_cast<float>((c >> 8) & 0xFF) / 255 * 0.8f, static_cast<float>(c & 0xFF) / 255 * 0.8f};
    return raster::pack(rgb);
  };
  const std::uint32_t obsidian[] = {0x130B20, 0x2A1A44, 0x3C2766, dim(0x130B20), dim(0x2A1A44), dim(0x3C2766)};
  EXPECT_NE(std::ranges::find(obsidian, cell), std::end(obsidian)) << std::hex << cell;
}

}  // namespace
}  // namespace tervane_ui::hero::scenes::portal
