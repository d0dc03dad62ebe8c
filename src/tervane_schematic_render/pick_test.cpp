/*
 * Checks march alone, with hand-made rays and small boxes, so no camera or schematic is needed.
 * The cases share one accept function and differ in ray, box and expected cell.
 */
#include "tervane_schematic_render/pick.hpp"

#include <gtest/gtest.h>

namespace tervane_schematic_render::pick {
namespace {

TEST(March, WalksTheCellsOfARayAlongAnAxisAndStopsAtTheFirstTaken) {
  struct Case {
    const char* name;
    Ray ray;
    Cell min;
    Cell max;
    std::optional<Cell> hit;
  };
  const auto solid_below_3 = [](const Cell& cell) { return cell[2] <= 3; };
  // In the diagonal case the ray enters at t = 0.5 in cell (0, 0, 4); z is crossed at 0.5 and x at
  // 1.5, so (0, 0, 3) comes next and is taken.
  const std::vector<Case> cases{
      {"down the z axis", {{0.5F, 0.5F, 10}, {0, 0, -1}}, {0, 0, 0}, {0, 0, 5}, Cell{0, 0, 3}},
      {"up the z axis from inside", {{0.5F, 0.5F, -4}, {0, 0, 2}}, {0, 0, -5}, {0, 0, 5}, Cell{0, 0, -4}},
      {"beside the box on a still axis", {{1.5F, 0.5F, 10}, {0, 0, -1}}, {0, 0, 0}, {0, 0, 5}, std::nullopt},
      {"pointing away", {{0.5F, 0.5F, 10}, {0, 0, 1}}, {0, 0, 0}, {0, 0, 5}, std::nullopt},
      {"an empty box", {{0.5F, 0.5F, 10}, {0, 0, -1}}, {0, 0, 5}, {0, 0, 0}, std::nullopt},
      {"diagonal", {{-0.5F, 0.5F, 4.5F}, {1, 0, -1}}, {0, 0, 0}, {5, 0, 5}, Cell{0, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(march(c.ray, c.min, c.max, solid_below_3), c.hit);
  }
}

}  // namespace
}  // namespace tervane_schematic_render::pick
