/*
 * Builds a small region with an offset origin and checks the order, sharing and bounds of the
 * blocks a source hands out.
 */
#include "meshwright/region_source.hpp"

#include <gtest/gtest.h>

namespace meshwright {
namespace {

TEST(RegionSource, HandsOutTheNonAirCellsWithSharedBlocks) {
  auto region = kelvara::region::Region::try_new("r", {10, 0, 0}, {3, 2, 1});
  ASSERT_TRUE(region);
  auto stairs = kelvara::block_state::BlockState("minecraft:oak_stairs").with_property("facing", "east");
  region->set_block(10, 0, 0, stairs);
  region->set_block(12, 1, 0, stairs);
  region->set_block(11, 0, 0, kelvara::block_state::BlockState("minecraft:stone"));

  RegionSource source(*region);
  std::vector<std::pair<types::BlockPosition, const types::InputBlock*>> seen;
  source.iter_blocks([&](types::BlockPosition p, const types::InputBlock& b) { seen.emplace_back(p, &b); });
  // The region has 3 x 2 x 1 = 6 cells; the three never set are air and are left out.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, (types::BlockPosition{10, 0, 0}));
  EXPECT_EQ(seen[0].second->properties.at("facing"), "east");
  EXPECT_EQ(seen[2].second, seen[0].second);  // one object per palette entry
  // The lowest block centre is x = 10, the highest y = 1, each widened by half a cell.
  EXPECT_EQ(source.bounds().min[0], 9.5f);
  EXPECT_EQ(source.bounds().max[1], 1.5f);
}

}  // namespace
}  // namespace meshwright
