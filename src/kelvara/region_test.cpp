/*
 * Checks region creation, writes, palette lookups, unpacking, growth, merging and compaction,
 * reading cells back by world position. Many tests build their input with `set_block`, which keeps
 * the derived fields in step. Others assign `palette` and `blocks` directly to get layouts such as
 * stone at index 0, and must then call the rebuild and recount methods themselves, since a plain
 * assignment updates neither the lookup map, the air index, the count nor the tight bounds.
 */
#include "kelvara/region.hpp"

#include <gtest/gtest.h>

namespace kelvara::region {
namespace {

const BlockState kStone("minecraft:stone");
const BlockState kDirt("minecraft:dirt");
// Hides the enclosing namespace's string constant of the same name, so in these tests `kAir` is a
// whole block state.
const BlockState kAir("minecraft:air");

// Dereferences the result unchecked, so it takes only boxes that can be made; the failing boxes
// below call `try_new` directly.
Region make(IVec3 position, IVec3 size) { return *Region::try_new("R", position, size); }

// Null means either outside the box or a cell naming no palette entry. The box test must come
// first because `cell_index` checks no range.
const BlockState* at(const Region& r, std::int32_t x, std::int32_t y, std::int32_t z) {
  return r.bounding_box.contains(x, y, z) ? r.block_at_cell(r.cell_index(x, y, z)) : nullptr;
}

TEST(RegionNew, BoxesFromPositionAndSize) {
  // A size of -4 counts the position itself: x runs from 10 + (-4) + 1 = 7 to 10.
  Region r = make({10, 0, 0}, {-4, 1, 1});
  EXPECT_EQ(r.position, (IVec3{7, 0, 0}));
  EXPECT_EQ(r.size, (IVec3{4, 1, 1}));
  // Extents 0 and -1 both come out as one cell, so the volume is 1 rather than 0.
  EXPECT_EQ(make({0, 0, 0}, {0, 1, -1}).volume(), 1u);
  EXPECT_EQ(Region::try_new("R", {2147483647, 0, 0}, {2, 1, 1}).error(), "Bounding box X endpoint overflow");
  // Here both endpoints fit, 0 and 2147483647, but the extent between them is 2147483648, one more
  // than an i32 holds.
  EXPECT_EQ(Region::try_new("R", {2147483647, 0, 0}, {-2147483647 - 1, 1, 1}).error(),
            "Region X dimension 2147483648 exceeds i32 limits");
  Region fresh = make({0, 0, 0}, {3, 3, 3});
  EXPECT_EQ(fresh.non_air_count, 0u);
  EXPECT_FALSE(fresh.tight_bounds);
  EXPECT_FALSE(fresh.get_content_bounds());
}

TEST(RegionSetBlock, CountsAndTightBoundsFollowEachWrite) {
  Region r = make({0, 0, 0}, {3, 3, 3});
  r.set_block(1, 1, 1, kStone);
  EXPECT_EQ(r.non_air_count, 1u);
  EXPECT_EQ(r.tight_bounds, (BoundingBox{{1, 1, 1}, {1, 1, 1}}));
  r.set_block(1, 1, 1, kAir);
  EXPECT_EQ(r.non_air_count, 0u);
  EXPECT_FALSE(r.tight_bounds);
  // The stone entry stays in the palette although no cell uses it any more.
  EXPECT_EQ(r.palette.size(), 2u);

  r.set_block(0, 0, 0, kStone);
  r.set_block(2, 2, 2, kStone);
  // Emptying a corner cell has to shrink the bounds, from 0..2 back to 0..0 on each axis.
  r.set_block(2, 2, 2, kAir);
  EXPECT_EQ(r.tight_bounds, (BoundingBox{{0, 0, 0}, {0, 0, 0}}));
  r.set_block(0, 0, 0, kDirt);
  EXPECT_EQ(r.non_air_count, 1u);
  EXPECT_EQ(r.palette.size(), 3u);
}

TEST(RegionPalette, AirIsTheFirstPlainNameMatchAndNameLookupNeedsNoProperties) {
  Region r = make({0, 0, 0}, {2, 1, 1});
  r.palette = {BlockState("minecraft:air").with_property("x", "1"), kAir,
               BlockState("minecraft:stone").with_property("a", "b")};
  r.blocks = {0, 1};
  r.rebuild_palette_index();
  r.recount_air();
  // The air index goes by name alone, so the entry with a property wins at 0. Cell 1 holds index
  // 1, plain air, and still counts as non-air because it differs from `air_index`.
  EXPECT_EQ(r.air_index, 0u);
  EXPECT_EQ(r.non_air_count, 1u);
  // Entry 2 has the right name but carries a property, so a new entry is appended at 3. The next
  // lookup compares the whole state and finds plain air at 1.
  EXPECT_EQ(r.get_or_insert_palette_by_name("minecraft:stone"), 3u);
  EXPECT_EQ(r.get_or_insert_in_palette(kAir), 1u);
}

TEST(RegionUnpack, ValuesCrossWordBoundaries) {
  Region r = make({0, 0, 0}, {22, 1, 1});
  // 22 values of three bits need 66 bits, hence two words. Value 5 lies past the last entry, 4,
  // and is still returned as stored.
  r.palette.resize(5, kStone);  // three bits per value
  std::vector<std::int64_t> words(2, 0);
  // Value 21 starts at bit 63 of word 0: value 5 = 0b101 puts bit 0 there and 0b10 in word 1.
  words[0] = static_cast<std::int64_t>(std::uint64_t{1} << 63);
  words[1] = 0b10;
  auto values = r.unpack_block_states(words);
  EXPECT_EQ(values[21], 5u);
  EXPECT_EQ(values[0], 0u);
  EXPECT_EQ(bits_per_value(4), 2u);
  EXPECT_EQ(bits_per_value(9), 4u);
  EXPECT_EQ(bits_per_value(17), 5u);
}

TEST(RegionContentBounds, EntitiesAndBlockEntitiesCount) {
  Region r = make({0, 0, 0}, {4, 4, 4});
  entity::Entity e;
  // Flooring gives (-1, 64, 3); truncation would put x at 0. Neither this entity nor the block
  // entity at x = 100 has to lie inside the region's box.
  e.position = {-0.5, 64.2, 3.9};
  r.entities.push_back(e);
  r.block_entities.insert({100, 0, 0}, BlockEntity("c", {100, 0, 0}, std::make_shared<nbt::NbtMap>()));
  EXPECT_EQ(r.get_content_bounds(), (BoundingBox{{-1, 0, 0}, {100, 64, 3}}));
}

TEST(RegionGrowth, MarginsByVolume) {
  struct Case {
    IVec3 size;
    IVec3 target;
    BoundingBox expected;
  };
  // The margin follows the volume before growth and moves only the side that was crossed. Volume 1
  // adds 64: 5 + 64 = 69. Volume 1000 adds half of 10: 12 + 5 = 17. Volume 125000 adds 128: -1 -
  // 128 = -129.
  const Case cases[] = {
      {{1, 1, 1}, {5, 0, 0}, {{0, 0, 0}, {69, 0, 0}}},          {{1, 1, 1}, {-3, 0, 0}, {{-67, 0, 0}, {0, 0, 0}}},
      {{10, 10, 10}, {12, 0, 0}, {{0, 0, 0}, {17, 9, 9}}},      {{10, 10, 10}, {0, 0, 15}, {{0, 0, 0}, {9, 9, 20}}},
      {{50, 50, 50}, {-1, 0, 0}, {{-129, 0, 0}, {49, 49, 49}}}, {{100, 1, 1}, {0, 5, 0}, {{0, 0, 0}, {99, 69, 0}}},
  };
  for (const Case& c : cases) {
    Region r = make({0, 0, 0}, c.size);
    r.set_block(0, 0, 0, kStone);
    r.set_block(c.target.x, c.target.y, c.target.z, kDirt);
    EXPECT_EQ(r.bounding_box, c.expected);
    EXPECT_EQ(at(r, 0, 0, 0)->name, "minecraft:stone");
    EXPECT_EQ(r.non_air_count, 2u);
  }
}

TEST(RegionGrowth, NewCellsTakeTheAirIndexNotZero) {
  Region r = make({0, 0, 0}, {1, 1, 1});
  // With stone at index 0, filling new cells with 0 would turn the gap at x = 1 into stone.
  r.palette = {kStone, kAir};
  r.blocks = {0};
  r.rebuild_palette_index();
  r.recount_air();
  r.rebuild_tight_bounds();
  r.set_block(2, 0, 0, kDirt);
  EXPECT_EQ(at(r, 1, 0, 0)->name, "minecraft:air");
  EXPECT_EQ(r.non_air_count, 2u);
}

TEST(RegionMerge, OtherNonAirWinsAndGapsAreAir) {
  Region mine = make({0, 0, 0}, {2, 1, 1});
  mine.set_block(0, 0, 0, kStone);
  mine.set_block(1, 0, 0, kStone);
  Region other = make({0, 0, 0}, {2, 1, 1});
  other.set_block(0, 0, 0, kDirt);
  // Cell 1 of `other` is air, which a plain merge skips, so the stone there survives.
  ASSERT_TRUE(mine.merge(other));
  EXPECT_EQ(at(mine, 0, 0, 0)->name, "minecraft:dirt");
  EXPECT_EQ(at(mine, 1, 0, 0)->name, "minecraft:stone");

  Region far = make({100, 0, 0}, {1, 1, 1});
  far.set_block(100, 0, 0, kStone);
  ASSERT_TRUE(mine.merge(far));
  EXPECT_EQ(mine.size.x, 101);
  EXPECT_EQ(at(mine, 50, 0, 0)->name, "minecraft:air");
}

TEST(RegionMerge, FillsWithAirWhenIndexZeroIsNotAirAndSkipsUnknownCells) {
  Region mine = make({0, 0, 0}, {1, 1, 1});
  mine.palette = {kStone};  // no air entry at all
  mine.blocks = {0};
  mine.rebuild_palette_index();
  mine.recount_air();
  mine.rebuild_tight_bounds();
  Region other = make({3, 0, 0}, {2, 1, 1});
  other.set_block(3, 0, 0, kDirt);
  // The palette of `other` has two entries, so 42 has no remapped index; the merge skips it and
  // the cell keeps the air fill.
  other.blocks[1] = 42;  // names no palette entry
  ASSERT_TRUE(mine.merge(other));
  EXPECT_EQ(at(mine, 1, 0, 0)->name, "minecraft:air");
  EXPECT_EQ(at(mine, 4, 0, 0)->name, "minecraft:air");
  EXPECT_EQ(at(mine, 3, 0, 0)->name, "minecraft:dirt");
  EXPECT_EQ(mine.non_air_count, 2u);
}

TEST(RegionMerge, PrecedenceClearsInsideTheOthersTightBoundsOnly) {
  Region mine = make({0, 0, 0}, {4, 1, 1});
  for (int x = 0; x < 4; ++x) mine.set_block(x, 0, 0, kStone);
  Region other = make({0, 0, 0}, {4, 1, 1});
  other.set_block(0, 0, 0, kDirt);
  other.set_block(2, 0, 0, kDirt);
  // The tight bounds of `other` span x = 0..2, so its air at 1 clears the stone there, while its
  // air at 3 lies outside and clears nothing.
  ASSERT_TRUE(mine.merge_with_precedence(other));
  EXPECT_EQ(at(mine, 1, 0, 0)->name, "minecraft:air");
  EXPECT_EQ(at(mine, 3, 0, 0)->name, "minecraft:stone");

  Region empty = make({10, 0, 0}, {1, 1, 1});
  // Without tight bounds this is a plain merge, which still widens the box to x = 10.
  ASSERT_TRUE(mine.merge_with_precedence(empty));
  EXPECT_EQ(mine.bounding_box.max.x, 10);
}

TEST(RegionCompact, CropsToContent) {
  Region r = make({0, 0, 0}, {10, 10, 10});
  r.set_block(3, 4, 5, kStone);
  Region c = r.to_compact();
  EXPECT_EQ(c.bounding_box, (BoundingBox{{3, 4, 5}, {3, 4, 5}}));
  EXPECT_EQ(at(c, 3, 4, 5)->name, "minecraft:stone");
  EXPECT_EQ(c.palette, r.palette);

  Region with_entity = make({0, 0, 0}, {10, 1, 1});
  with_entity.set_block(0, 0, 0, kStone);
  entity::Entity e;
  // The entity floors to x = 5 and stretches the content to 0..5, six cells, though the only block
  // is at 0.
  e.position = {5.5, 0, 0};
  with_entity.entities.push_back(e);
  c = with_entity.to_compact();
  EXPECT_EQ(c.size, (IVec3{6, 1, 1}));
  EXPECT_EQ(at(c, 3, 0, 0)->name, "minecraft:air");
  EXPECT_EQ(c.entities.size(), 1u);

  // A region without content compacts to one air cell at the origin, not at its old position.
  c = make({40, 5, 5}, {3, 3, 3}).to_compact();
  EXPECT_EQ(c.bounding_box, (BoundingBox{{0, 0, 0}, {0, 0, 0}}));
}

TEST(RegionCompact, CellsOutsideTheBlocksAreAirWhateverIndexZeroHolds) {
  Region r = make({0, 0, 0}, {4, 1, 1});
  r.palette = {kStone, kAir};
  r.blocks = {0, 1, 1, 1};
  r.rebuild_palette_index();
  r.recount_air();
  r.rebuild_tight_bounds();
  // Stretches the content to x = 3 while the tight bounds stay at 0, so cells 1 to 3 are filled,
  // not copied, and must get air index 1.
  r.block_entities.insert({3, 0, 0}, BlockEntity("c", {3, 0, 0}, std::make_shared<nbt::NbtMap>()));
  Region c = r.to_compact();
  EXPECT_EQ(c.size, (IVec3{4, 1, 1}));
  EXPECT_EQ(at(c, 0, 0, 0)->name, "minecraft:stone");
  EXPECT_EQ(at(c, 2, 0, 0)->name, "minecraft:air");
  EXPECT_EQ(c.non_air_count, 1u);

  Region airless = make({0, 0, 0}, {1, 1, 1});
  // The copy has to append its own air entry, at index 1, for the cells at x = 1 and 2.
  airless.palette = {kStone};
  airless.blocks = {0};
  airless.rebuild_palette_index();
  airless.recount_air();
  airless.rebuild_tight_bounds();
  entity::Entity e;
  e.position = {2.0, 0, 0};
  airless.entities.push_back(e);
  c = airless.to_compact();
  EXPECT_EQ(at(c, 1, 0, 0)->name, "minecraft:air");
  EXPECT_EQ(c.non_air_count, 1u);
}

// Entities at two far corners stretch the content bounds past the blocks on every side: each cell
// of the copy is either the source's block or air, and the count matches the cells.
TEST(RegionCompact, EveryCellAroundTheBlocksOnEverySideIsAir) {
  Region r = make({-2, 0, 1}, {8, 7, 6});
  r.set_block(1, 2, 3, kStone);
  r.set_block(2, 3, 3, kDirt);
  r.set_block(1, 3, 4, kStone);
  // This cell lies within the bounds of the three blocks, so it passes through the row copy, where
  // the check against the palette size turns 99 into air.
  r.blocks[r.cell_index(2, 2, 4)] = 99;  // names no entry: air in the copy
  r.rebuild_tight_bounds();
  for (IVec3 corner : {IVec3{-2, 0, 1}, IVec3{5, 6, 6}}) {
    entity::Entity e;
    // Adding 0.5 floors back to the corner itself, so the content bounds equal the full box.
    e.position = {corner.x + 0.5, corner.y + 0.5, corner.z + 0.5};
    r.entities.push_back(e);
  }
  const Region c = r.to_compact();
  ASSERT_EQ(c.bounding_box, r.bounding_box);
  std::uint64_t non_air = 0;
  for (std::int32_t y = 0; y <= 6; ++y) {
    for (std::int32_t z = 1; z <= 6; ++z) {
      for (std::int32_t x = -2; x <= 5; ++x) {
        const BlockState* source = at(r, x, y, z);
        const std::string expected = source != nullptr ? source->name : "minecraft:air";
        ASSERT_NE(at(c, x, y, z), nullptr) << x << ' ' << y << ' ' << z;
        EXPECT_EQ(at(c, x, y, z)->name, expected) << x << ' ' << y << ' ' << z;
        non_air += expected != "minecraft:air" ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(non_air, 3u);
  // The copy's count is summed over layers: one block at y = 2 and two at y = 3.
  EXPECT_EQ(c.non_air_count, 3u);
}

}  // namespace
}  // namespace kelvara::region
