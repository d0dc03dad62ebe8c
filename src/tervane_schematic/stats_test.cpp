/*
 * Builds small schematics in memory and compares the statistics with figures worked out by hand.
 * Most cases go through stats() as a whole: empty and air-only schematics, regions at the ends of
 * the coordinate range, intersecting regions, and names and states in a fixed order. The last one
 * calls block_counts directly with a prepared tally, to pin down how ties are broken.
 */
#include "tervane_schematic/stats.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace tervane_schematic::stats {
namespace {

using kelvara::block_state::BlockState;
using kelvara::region::Region;
using kelvara::universal_schematic::UniversalSchematic;

// Sets each cell of the box from `position` upwards, so the sizes have to be positive; a zero or
// negative one would leave the loops without a cell to set.
Region filled(const std::string& name, IVec3 position, IVec3 size, const std::string& block) {
  Region region = Region::try_new(name, position, size).value();
  for (int x = 0; x < size.x; ++x)
    for (int y = 0; y < size.y; ++y)
      for (int z = 0; z < size.z; ++z)
        region.set_block(position.x + x, position.y + y, position.z + z, BlockState(block));
  return region;
}

// The default region replaced by `main` (it takes the default region's name).
UniversalSchematic with_default(Region main) {
  UniversalSchematic schematic("s");
  // The name has to be changed before the region is added, as it is what marks the region as the
  // default one.
  main.name = schematic.default_region_name;
  schematic.add_region(std::move(main));
  return schematic;
}

// A new schematic has a default region, but an empty one that is not listed, so even the size
// stays zero.
TEST(Stats, NoListedRegionGivesEmptyStats) {
  auto result = stats(UniversalSchematic("s"));
  EXPECT_TRUE(result.regions.empty());
  EXPECT_TRUE(result.blocks.empty());
  EXPECT_EQ(result.block_total, 0u);
  EXPECT_EQ(result.size, (IVec3{0, 0, 0}));
  EXPECT_EQ(result.volume, 0u);
}

// The volume is that of the box, 2 x 3 x 4 = 24, whether or not there are blocks in it. The
// negative y shows that the origin is the box's minimum corner.
TEST(Stats, AnAirRegionHasSizeAndVolumeButNoBlocks) {
  UniversalSchematic schematic("s");
  schematic.add_region(Region::try_new("a", {3, -2, 7}, {2, 3, 4}).value());
  auto result = stats(schematic);
  ASSERT_EQ(result.regions.size(), 1u);
  EXPECT_EQ(result.regions[0].origin, (IVec3{3, -2, 7}));
  EXPECT_EQ(result.regions[0].size, (IVec3{2, 3, 4}));
  EXPECT_EQ(result.regions[0].volume, 24u);
  EXPECT_TRUE(result.regions[0].blocks.empty());
  EXPECT_EQ(result.volume, 24u);
}

// A shared file may place regions at the ends of the 32-bit range: the span between them does
// not fit a size, and must not wrap into a negative one.
TEST(Stats, RegionsFarApartShowTheLargestSizeAndTheWholeVolume) {
  constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
  constexpr auto highest = std::numeric_limits<std::int32_t>::max();
  // Both ends count, so the first span is 10 + 2^31 + 1 = 2^31 + 11 cells and the second 2^32.
  // Their shown sizes are capped but their volumes are exact. The third would need 2^96 cells, so
  // its volume is capped as well.
  const struct {
    IVec3 a;
    IVec3 b;
    IVec3 size;
    std::uint64_t volume;
  } cases[] = {
      {{0, lowest, 0}, {0, 10, 0}, {1, highest, 1}, (std::uint64_t{1} << 31) + 11},
      {{lowest, 0, 0}, {highest, 0, 0}, {highest, 1, 1}, std::uint64_t{1} << 32},
      {{lowest, lowest, lowest},
       {highest, highest, highest},
       {highest, highest, highest},
       std::numeric_limits<std::uint64_t>::max()},
  };
  for (const auto& c : cases) {
    UniversalSchematic schematic("s");
    schematic.add_region(filled("a", c.a, {1, 1, 1}, "minecraft:stone"));
    schematic.add_region(filled("b", c.b, {1, 1, 1}, "minecraft:stone"));
    auto result = stats(schematic);
    EXPECT_EQ(result.size, c.size);
    EXPECT_EQ(result.volume, c.volume);
    // The wide gap affects only the figures of the whole; the regions still hold one block and one
    // cell each.
    EXPECT_EQ(result.block_total, 2u);
    for (const auto& region : result.regions) EXPECT_EQ(region.volume, 1u);
  }
}

TEST(Stats, OverlappingRegionsCountEachPositionForTheFirstNonAirRegion) {
  {
    // Both regions fill the same eight cells. The default region comes first and takes them all,
    // which leaves the named one without blocks.
    auto schematic = with_default(filled("x", {0, 0, 0}, {2, 2, 2}, "minecraft:stone"));
    schematic.add_region(filled("named", {0, 0, 0}, {2, 2, 2}, "minecraft:dirt"));
    auto result = stats(schematic);
    ASSERT_EQ(result.regions.size(), 2u);
    EXPECT_EQ(result.regions[0].block_total, 8u);
    EXPECT_TRUE(result.regions[1].blocks.empty());
    ASSERT_EQ(result.blocks.size(), 1u);
    EXPECT_EQ(result.blocks[0].name, "minecraft:stone");
  }
  {
    // The same boxes, but the default region is all air and claims nothing, so the eight dirt
    // blocks count for the named region.
    auto schematic = with_default(Region::try_new("x", {0, 0, 0}, {2, 2, 2}).value());
    schematic.add_region(filled("named", {0, 0, 0}, {2, 2, 2}, "minecraft:dirt"));
    auto result = stats(schematic);
    ASSERT_EQ(result.blocks.size(), 1u);
    EXPECT_EQ(result.blocks[0].name, "minecraft:dirt");
    EXPECT_EQ(result.blocks[0].count, 8u);
  }
  {  // apart: both count; the schematic box spans both
    UniversalSchematic schematic("s");
    schematic.add_region(filled("a", {0, 0, 0}, {2, 1, 1}, "minecraft:stone"));
    schematic.add_region(filled("b", {10, 0, 0}, {1, 1, 1}, "minecraft:stone"));
    auto result = stats(schematic);
    EXPECT_EQ(result.blocks[0].count, 3u);
    // The x axis runs from 0 to 10 inclusive, which makes 11 cells including the gap.
    EXPECT_EQ(result.size, (IVec3{11, 1, 1}));
  }
}

TEST(Stats, EntitiesCountEverywhereBlockEntitiesOncePerPosition) {
  // Two regions with the same box, each with a pig and a chest at the same position. The pigs
  // count twice, the chest once and for region "a", whose name sorts first.
  UniversalSchematic schematic("s");
  for (const char* name : {"a", "b"}) {
    Region region = Region::try_new(name, {0, 0, 0}, {2, 2, 2}).value();
    kelvara::entity::Entity pig;
    pig.id = "minecraft:pig";
    region.entities.push_back(pig);
    region.block_entities.insert({1, 1, 1}, kelvara::region::BlockEntity("minecraft:chest", {1, 1, 1},
                                                                         std::make_shared<kelvara::nbt::NbtMap>()));
    schematic.add_region(std::move(region));
  }
  auto result = stats(schematic);
  EXPECT_EQ(result.entities, (std::vector<TypeCount>{{"minecraft:pig", 2}}));
  EXPECT_EQ(result.block_entities, (std::vector<TypeCount>{{"minecraft:chest", 1}}));
  EXPECT_TRUE(result.regions[1].block_entities.empty());
}

TEST(Stats, AirNamesAreSkippedOtherNamesCountedAndOrdersAreTotal) {
  UniversalSchematic schematic("s");
  Region region = Region::try_new("a", {0, 0, 0}, {8, 1, 1}).value();
  // Eight cells, of which the two namespaced air names are skipped, leaving six. "air" and
  // "minecraft:structure_void" are counted, and the two stairs differ only in the order in which
  // their properties were set.
  const std::vector<BlockState> cells = {
      BlockState("minecraft:cave_air"),
      BlockState("minecraft:void_air"),
      BlockState("air"),
      BlockState("minecraft:structure_void"),
      BlockState("minecraft:stone"),
      BlockState("minecraft:dirt"),
      BlockState("minecraft:oak_stairs").with_property("half", "top").with_property("facing", "east"),
      BlockState("minecraft:oak_stairs").with_property("facing", "east").with_property("half", "top"),
  };
  for (int x = 0; x < 8; ++x) region.set_block(x, 0, 0, cells[x]);
  schematic.add_region(std::move(region));
  auto result = stats(schematic);
  std::vector<std::string> listed;
  for (const auto& block : result.blocks) listed.push_back(block.name);
  // The stairs lead with 2; the others have 1 each and follow by name.
  EXPECT_EQ(listed, (std::vector<std::string>{"minecraft:oak_stairs", "air", "minecraft:dirt", "minecraft:stone",
                                              "minecraft:structure_void"}));
  // Both stairs end up as one state with its properties sorted by key.
  EXPECT_EQ(result.blocks[0].states, (std::vector<StateCount>{{{{"facing", "east"}, {"half", "top"}}, 2}}));
  EXPECT_EQ(result.blocks[1].states, (std::vector<StateCount>{{{}, 1}}));
  EXPECT_EQ(result.block_total, 6u);
}

TEST(BlockCounts, StatesByCountThenPropertiesWithTheEmptyListFirst) {
  // The states of "b" add up to 1 + 1 + 4 = 6, the same as "a", so the name has to decide.
  BlockTally tally;
  tally["b"][{{"k", "v"}}] = 1;
  tally["b"][{}] = 1;
  tally["b"][{{"a", "z"}}] = 4;
  tally["a"][{}] = 6;
  auto counts = block_counts(std::move(tally));
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0].name, "a");  // equal totals: by name
  // The count of 4 leads although its properties sort after the empty list. Among the two states
  // with 1, the empty list comes before any non-empty one.
  EXPECT_EQ(counts[1].states, (std::vector<StateCount>{{{{"a", "z"}}, 4}, {{}, 1}, {{{"k", "v"}}, 1}}));
}

}  // namespace
}  // namespace tervane_schematic::stats
