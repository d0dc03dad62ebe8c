/*
 * Checks the settled signal levels and delays against values counted by hand, then the pulse
 * timing, then the drawn colours. The first two work on the entries alone; the drawing tests
 * render into grids and look for exact packed colours inside a tile.
 */
#include "tervane_ui/hero/scenes/redstone.hpp"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tervane_ui::hero::scenes::redstone {
namespace {

using raster::PixelGrid;

const raster::Rgb& cell_at(const PixelGrid& grid, int x, int y) {
  return grid.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
}

// Throws for a wrong coordinate, so a mistake in a test fails loudly. The reference points into
// the board, which must outlive it.
const Entry& entry(const std::vector<Entry>& board, int x, int y) {
  for (const Entry& e : board) {
    if (e.x == x && e.y == y) return e;
  }
  throw std::logic_error("no entry");
}

// The delays count steps from the lever: (12, 1) is 15 steps away, so 15/18 s, and its level is 15
// - 14 = 1. Behind the repeater the count goes on with 0.2 s added, because the repeater replaces
// one block delay by its own: (6, 7) has the same delay as the repeater itself.
TEST(RedstoneScene, UpperWireDiesAfterFifteenBlocksAndTheRepeaterRestoresTheLower) {
  const auto board = powered_board();
  ASSERT_EQ(board.size(), 37u);
  const struct {
    int x, y, level;
    float delay;
  } cases[] = {
      {1, 4, 15, 1.0f / 18}, {2, 1, 11, 5.0f / 18}, {12, 1, 1, 15.0f / 18}, {4, 7, 9, 7.0f / 18},
      {5, 7, 1, 7.0f / 18 + 0.2f}, {6, 7, 15, 7.0f / 18 + 0.2f}, {15, 7, 6, 16.0f / 18 + 0.2f},
      {16, 7, 5, 17.0f / 18 + 0.2f},
  };
  for (const auto& c : cases) {
    const Entry& e = entry(board, c.x, c.y);
    EXPECT_EQ(e.level, c.level) << c.x << "," << c.y;
    EXPECT_NEAR(e.delay, c.delay, 1e-5) << c.x << "," << c.y;
  }
  // A level-1 wire passes nothing on: the last three wires and the upper lamp never light.
  for (const int x : {13, 14, 15, 16}) EXPECT_EQ(on_level(entry(board, x, 1), 3.0f), 0) << x;
}

// The lamp is 17 block delays and one repeater delay behind the lever. Each edge is probed 0.01 s
// before and after, which avoids relying on float rounding at the switching moment; 4.2 s is the
// length of the pulse.
TEST(RedstoneScene, TheLowerLampFollowsTheLeverAboutOnePointOneFourSecondsLate) {
  const auto board = powered_board();
  const Entry& lamp = entry(board, 16, 7);
  const float lag = 17.0f / 18 + 0.2f;
  for (const Entry& e : board) EXPECT_EQ(on_level(e, 0.89f), 0);
  EXPECT_FALSE(lever_on(0.89f));
  EXPECT_EQ(on_level(lamp, 0.9f + lag - 0.01f), 0);
  EXPECT_EQ(on_level(lamp, 0.9f + lag + 0.01f), 5);
  EXPECT_EQ(on_level(lamp, 0.9f + lag + 4.19f), 5);
  EXPECT_EQ(on_level(lamp, 0.9f + lag + 4.21f), 0);
  EXPECT_EQ(on_level(entry(board, 12, 1), 0.9f + 15.0f / 18 + 0.01f), 1);
}

// At 2.5 s the lower lamp has been lit since 2.04 s, while the upper one stays dark because its
// signal dies on the way.
TEST(RedstoneScene, DrawsTheBoardForTheTime) {
  const Layout lay = layout(190, 58);
  PixelGrid grid(190, 58);
  // One matching cell is enough, since joints, halos and sparks give the other cells of a tile
  // different colours.
  const auto tile_has = [&](int x, int y, std::uint32_t colour) {
    for (int j = 0; j < lay.tile; ++j) {
      for (int i = 0; i < lay.tile; ++i) {
        if (raster::pack(cell_at(grid, lay.left + x * lay.tile + i, lay.top + y * lay.tile + j)) == colour) return true;
      }
    }
    return false;
  };
  render(grid, 0.5f);
  EXPECT_TRUE(tile_has(16, 7, 0x6A4A2C));  // unlit lamp
  EXPECT_TRUE(tile_has(12, 1, 0x4A0C08));  // wire off
  render(grid, 2.5f);
  EXPECT_TRUE(tile_has(16, 7, 0xFFEAB0));  // lit lamp
  EXPECT_TRUE(tile_has(16, 1, 0x6A4A2C));
  // The level-1 wire glows in its own colour; the one after it stays off.
  const raster::Rgb level_one{(0x7A + 0x85 * std::pow(1.0f / 15, 0.8f)) / 255, (0x14 + 0x2A * std::pow(1.0f / 15, 0.8f)) / 255,
                              (0x08 + 0x16 * std::pow(1.0f / 15, 0.8f)) / 255};
  EXPECT_TRUE(tile_has(12, 1, raster::pack(level_one)));
  EXPECT_TRUE(tile_has(13, 1, 0x4A0C08));
}

// For 20 × 12 cells left is 20 - 54 = -34, so most of the board lies outside the grid and
// rendering has to cope with negative positions.
TEST(RedstoneScene, NarrowGridsClipTheBoardWithTilesOfAtLeastThree) {
  EXPECT_EQ(layout(20, 12).tile, 3);
  EXPECT_LT(layout(20, 12).left, 0);
  EXPECT_EQ(layout(190, 58).tile, 5);
  PixelGrid grid(20, 12);
  render(grid, 2.5f);
  for (const auto& cell : grid.cells) EXPECT_GT(cell[0] + cell[1] + cell[2], 0);  // the wall covers every cell
}

}  // namespace
}  // namespace tervane_ui::hero::scenes::redstone
