/*
 * Checks the block and entity collectors for which cells they keep, their order, their palette
 * indices and the box around them. The collectors run on a palette that already holds one entry,
 * so a missing base offset shows up as an index that is one too low. The box starts inverted,
 * which tells an untouched box from a widened one. Profiling is tested in a child process, since
 * the switch is fixed at its first use.
 */
#include "kelvara/meshing/region_cells.hpp"

#include <cstdlib>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/meshing/testing/entities.hpp"

namespace kelvara::meshing {
namespace {

using block_state::BlockState;
using meshwright::types::BlockPosition;
using meshwright::types::InputBlock;

constexpr float kBig = std::numeric_limits<float>::max();

// The accumulators that a caller hands to successive collect calls. Calling a method twice appends
// to the same vectors and does not start afresh.
struct Collected {
  std::vector<Cell> cells;
  std::vector<InputBlock> palette{InputBlock::make("minecraft:earlier")};  // from a region before
  std::array<float, 3> min{kBig, kBig, kBig};
  std::array<float, 3> max{-kBig, -kBig, -kBig};

  void blocks(const region::Region& region) { collect_region_cells(region, cells, palette, min, max); }
  void entities(const region::Region& region) { collect_region_entities(region, cells, palette, min, max); }
};

region::Region make_region(bounding_box::IVec3 position, bounding_box::IVec3 size) {
  auto region = region::Region::try_new("r", position, size);
  EXPECT_TRUE(region);
  return std::move(*region);
}

TEST(CollectRegionCells, AirAddsPaletteEntriesButNoCell) {
  auto region = make_region({0, 0, 0}, {2, 2, 2});
  Collected all;
  all.blocks(region);
  EXPECT_TRUE(all.cells.empty());
  // The entry seeded by Collected plus the region's own air entry.
  EXPECT_EQ(all.palette.size(), 2u);
  // With no cell kept, the box still has its starting value.
  EXPECT_EQ(all.min[0], kBig);

  region.set_block(1, 1, 1, BlockState("minecraft:cave_air"));  // only "minecraft:air" is skipped
  Collected cave;
  cave.blocks(region);
  ASSERT_EQ(cave.cells.size(), 1u);
  EXPECT_EQ(cave.palette[cave.cells[0].index].name, "minecraft:cave_air");
}

TEST(CollectRegionCells, OneCellSitsAtTheMinimumCornerAndWidensTheBox) {
  auto region = make_region({5, -3, 7}, {1, 1, 1});
  region.set_block(5, -3, 7, BlockState("minecraft:stone"));
  Collected one;
  one.blocks(region);
  ASSERT_EQ(one.cells.size(), 1u);
  EXPECT_EQ(one.cells[0].position, (BlockPosition{5, -3, 7}));
  EXPECT_EQ(one.palette[one.cells[0].index].name, "minecraft:stone");
  // The 1 skips the seeded entry that sits ahead of the region's palette.
  EXPECT_EQ(one.cells[0].index, 1 + region.palette_index.at(BlockState("minecraft:stone")));
  EXPECT_EQ(one.min, (std::array<float, 3>{5, -3, 7}));
  // The far side is the position plus 1 on each axis, so y goes from -3 to -2.
  EXPECT_EQ(one.max, (std::array<float, 3>{6, -2, 8}));
}

TEST(CollectRegionCells, ParallelBlocksJoinInCellOrder) {
  // Large enough for several scan blocks; every seventh cell holds one of three blocks.
  auto region = make_region({-10, 0, 4}, {64, 24, 70});
  const std::array<BlockState, 3> kinds{BlockState("minecraft:stone"), BlockState("minecraft:dirt"),
                                        BlockState("minecraft:glass")};
  // Filled by loops that run in storage order, y outermost and x innermost, so the joined scan
  // blocks must match it element for element. The region has 107520 cells, which makes two scan
  // blocks, and the border at cell 65536 falls inside a layer.
  std::vector<Cell> expected;
  std::uint64_t n = 0;
  for (int y = 0; y < 24; ++y)
    for (int z = 4; z < 74; ++z)
      for (int x = -10; x < 54; ++x, ++n)
        if (n % 7 == 0) {
          // Here n is a multiple of 7, so n / 7 numbers the filled cells and the kinds rotate: n =
          // 0, 7, 14 and 21 give stone, dirt, glass and stone.
          const BlockState& kind = kinds[(n / 7) % 3];
          region.set_block(x, y, z, kind);
          expected.push_back({{x, y, z}, 1 + static_cast<std::uint32_t>(region.palette_index.at(kind))});
        }
  Collected all;
  all.blocks(region);
  EXPECT_EQ(all.cells, expected);
  // The extremes are taken per axis, so they can come from different cells: x reaches 53 in the
  // first row already, at n = 63.
  EXPECT_EQ(all.min, (std::array<float, 3>{-10, 0, 4}));
  EXPECT_EQ(all.max, (std::array<float, 3>{54, 24, 74}));  // the last cell's far corner
}

TEST(CollectRegionEntities, EveryEntityGetsItsOwnEntryAndItsFlooredCell) {
  auto region = make_region({0, 0, 0}, {1, 1, 1});
  // Both pigs floor to the same cell and must still get separate entries. The cow covers the
  // inputs that have no int32 floor: NaN becomes 0 and 1e12 saturates.
  region.entities = {testing::make_entity("minecraft:pig", {}, {-0.5, 64.0, 2.9}),
                     testing::make_entity("minecraft:pig", {}, {-0.2, 64.5, 2.1}),
                     testing::make_entity("minecraft:cow", {}, {std::numeric_limits<double>::quiet_NaN(), 1e12, 0})};
  Collected all;
  all.entities(region);
  ASSERT_EQ(all.cells.size(), 3u);
  EXPECT_EQ(all.cells[0], (Cell{{-1, 64, 2}, 1}));
  EXPECT_EQ(all.cells[1], (Cell{{-1, 64, 2}, 2}));
  EXPECT_EQ(all.cells[2].position, (BlockPosition{0, std::numeric_limits<std::int32_t>::max(), 0}));
  ASSERT_EQ(all.palette.size(), 4u);
  EXPECT_EQ(all.palette[1].name, "entity:pig");
  EXPECT_EQ(all.palette[3].name, "entity:cow");
  // Truncation would turn -0.5 into 0, so this also shows that the position is floored. On z, 2.9
  // floors to 2 and the far side is 3.
  EXPECT_EQ(all.min[0], -1);
  EXPECT_EQ(all.max[2], 3);
}

TEST(CollectRegionCells, ProfilingWritesAScanAndAPushLinePerRegion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process reads the variable anew
  // The same region is collected twice into one Collected, so its single block gives two cells,
  // and the pattern expects a scan line and a push line from each call.
  EXPECT_EXIT(
      {
        setenv("KELVARA_MESH_PROFILE", "", 1);
        auto region = make_region({0, 0, 0}, {2, 1, 1});
        region.set_block(0, 0, 0, BlockState("minecraft:stone"));
        Collected all;
        all.blocks(region);
        all.blocks(region);
        std::exit(all.cells.size() == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "^PROFILE\t  scan\t[0-9]+\nPROFILE\t  vec_push\t[0-9]+\nPROFILE\t  scan\t[0-9]+\nPROFILE\t  vec_push\t[0-9]+\n$");
}

}  // namespace
}  // namespace kelvara::meshing
