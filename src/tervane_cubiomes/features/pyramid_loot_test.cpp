/*
 * Checks the pyramid's loot tables, the places and loot seeds of its chests, and the items drawn
 * from a loot seed. Tables are tested at the first and last versions of their ranges. Chests are
 * tested by their layout over many seeds and against a loot seed worked out by hand, and draws by
 * comparing each item with the table row it names.
 */
#include "tervane_cubiomes/features/pyramid_loot.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "tervane_cubiomes/kit/feature_random.hpp"
#include "tervane_cubiomes/kit/java_random.hpp"
#include "tervane_cubiomes/kit/population_seed.hpp"

namespace tervane_cubiomes::features {
namespace {

TEST(PyramidLoot, TablesChangeWithTheirVersions) {
  struct Case {
    int version;
    std::size_t entries;
    std::string_view entry_7;
    std::size_t enchantments;
    int feature_index;
  };
  const Case cases[] = {
      {26, 15, "minecraft:saddle", 39, 1},  {29, 15, "minecraft:saddle", 39, 1},
      {30, 15, "minecraft:leather", 39, 1}, {32, 15, "minecraft:leather", 39, 1},
      {33, 16, "minecraft:leather", 39, 1}, {35, 16, "minecraft:leather", 40, 1},
      {39, 16, "minecraft:leather", 40, 1}, {40, 16, "minecraft:leather", 40, 19},
  };
  for (const Case& c : cases) {
    const PyramidLoot* loot = pyramid_loot(c.version);
    ASSERT_NE(loot, nullptr) << c.version;
    EXPECT_EQ(loot->entries.size(), c.entries) << c.version;
    // Row 7 is where saddle and leather trade places, so it tells apart two tables of the same
    // size.
    EXPECT_EQ(loot->entries[7].item, c.entry_7) << c.version;
    EXPECT_EQ(loot->enchantments.size(), c.enchantments) << c.version;
    EXPECT_EQ(loot->feature_index, c.feature_index) << c.version;
    EXPECT_EQ(loot->entries.back().item, "") << c.version;
    EXPECT_EQ(loot->entries[loot->entries.size() - 2].function, LootFunction::CountedItem) << c.version;
  }
  EXPECT_EQ(pyramid_loot(25), nullptr);
  EXPECT_EQ(pyramid_loot(41), nullptr);
  // Lunge takes slot 35 in version 35; one version earlier the first curse stands there.
  EXPECT_EQ(pyramid_loot(35)->enchantments[35].name, "minecraft:lunge");
  EXPECT_EQ(pyramid_loot(34)->enchantments[35].name, "minecraft:binding_curse");
}

TEST(DesertPyramidChests, StandInThePyramidsChunkAroundItsMiddle) {
  // The chests' order is kept in each layout. All rotations use the same four places, so a set of
  // places would come out the same for each and the count of 4 below would fail.
  std::set<std::array<std::pair<int, int>, 4>> layouts;
  for (int i = 0; i < 400; ++i) {
    // The unsigned product wraps and gives 400 widely spread seeds. The chunks take both signs, x
    // from -100 to 99 and z from -150 to 149.
    const std::uint64_t seed = 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(i + 1);
    const int cx = (i * 37) % 200 - 100;
    const int cz = (i * 53) % 300 - 150;
    std::array<PyramidChest, 4> chests;
    // Goes through versions 30 to 40 in turn.
    ASSERT_EQ(desert_pyramid_chests(chests, 30 + i % 11, seed, cx, cz), 4);
    std::array<std::pair<int, int>, 4> layout;
    for (std::size_t c = 0; c < 4; ++c) {
      const int dx = chests[c].x - cx * 16;
      const int dz = chests[c].z - cz * 16;
      EXPECT_TRUE(dx == 8 || dx == 10 || dx == 12) << dx;
      EXPECT_TRUE(dz == 8 || dz == 10 || dz == 12) << dz;
      // The chests form a cross around (10, 10), so each shares at least one coordinate with the
      // middle.
      EXPECT_TRUE(dx == 10 || dz == 10) << dx << "," << dz;
      layout[c] = {dx, dz};
    }
    // Four different chests, each with its own loot.
    EXPECT_EQ(std::set(layout.begin(), layout.end()).size(), 4U);
    EXPECT_NE(chests[0].loot_seed, chests[1].loot_seed);
    layouts.insert(layout);
  }
  EXPECT_EQ(layouts.size(), 4U);  // the four rotations
}

TEST(DesertPyramidChests, VersionsWithoutTheTableGiveNothing) {
  for (const int version : {3, 22, 25, 41, 100, -1}) {
    std::array<PyramidChest, 4> chests{};
    // A marker value: it must still be there afterwards, which shows that an unknown version
    // writes nothing.
    chests[0].loot_seed = 77;
    EXPECT_EQ(desert_pyramid_chests(chests, version, 5, 1, 1), 0) << version;
    EXPECT_EQ(chests[0].loot_seed, 77U);
  }
}

// The first chest's loot seed by hand: the feature random of the chunk at the pyramid's index.
std::uint64_t first_loot_seed(int version, int index, std::uint64_t seed, int cx, int cz) {
  // 40000 is step 4 times 10000. The draw of 3 that follows is thrown away, but without it the
  // loot seed would start one draw too early.
  kit::FeatureRandom random(kit::population_seed(version, seed, cx * 16, cz * 16) + static_cast<std::uint64_t>(index) +
                            40000U);
  random.next_int(3);
  return random.next_long_from_halves();
}

TEST(DesertPyramidChests, From26Point3TheFeatureIndexIs19) {
  constexpr std::uint64_t seed = 31415926535ULL;
  std::array<PyramidChest, 4> at_39;
  std::array<PyramidChest, 4> at_40;
  ASSERT_EQ(desert_pyramid_chests(at_39, 39, seed, 12, -7), 4);
  ASSERT_EQ(desert_pyramid_chests(at_40, 40, seed, 12, -7), 4);
  EXPECT_EQ(at_39[0].loot_seed, first_loot_seed(39, 1, seed, 12, -7));
  EXPECT_EQ(at_40[0].loot_seed, first_loot_seed(40, 19, seed, 12, -7));
  // The chunk and world seed are the same on both sides, so the loot seed changes with the
  // version.
  EXPECT_NE(at_39[0].loot_seed, at_40[0].loot_seed);
  // The rotation does not depend on the version: the same places, other loot.
  for (std::size_t c = 0; c < 4; ++c) {
    EXPECT_EQ(at_39[c].x, at_40[c].x);
    EXPECT_EQ(at_39[c].z, at_40[c].z);
  }
}

TEST(LootDraws, StayWithinTheRollsAndTheEntriesRanges) {
  // Version 36 has the longest table, 16 rows, which is the size of picked.
  const PyramidLoot& loot = *pyramid_loot(36);
  std::array<int, 16> picked{};
  int apples_seen = 0;
  for (std::uint64_t seed = 0; seed < 5000; ++seed) {
    std::array<LootDraw, 16> items;
    // At most 4 of the 16 places are used, so the chest is never cut short and n is its real
    // number of rolls.
    const int n = loot_draws(loot, seed * 0x2545F4914F6CDD1DULL, items);
    ASSERT_GE(n, 2);
    ASSERT_LE(n, 4);
    int apples = 0;
    for (int i = 0; i < n; ++i) {
      const LootDraw& item = items[static_cast<std::size_t>(i)];
      const LootEntry& entry = loot.entries[static_cast<std::size_t>(item.entry)];
      ++picked[static_cast<std::size_t>(item.entry)];
      if (entry.function == LootFunction::CountRange) {
        EXPECT_GE(item.count, entry.count_min);
        EXPECT_LE(item.count, entry.count_max);
      } else {
        // Entries without a range give one item, and the empty one gives 0.
        EXPECT_EQ(item.count, entry.item.empty() ? 0 : 1);
      }
      if (entry.function == LootFunction::RandomEnchantment) {
        ASSERT_GE(item.enchantment, 0);
        EXPECT_GE(item.level, 1);
        EXPECT_LE(item.level, loot.enchantments[static_cast<std::size_t>(item.enchantment)].max_level);
      } else {
        EXPECT_EQ(item.enchantment, -1);
      }
      apples += entry.function == LootFunction::CountedItem ? 1 : 0;
    }
    const int counted = enchanted_apples(loot, seed * 0x2545F4914F6CDD1DULL);
    // The apples counted here from the draws must match those of enchanted_apples, which replays
    // the same seed by itself.
    EXPECT_EQ(counted, apples);
    EXPECT_LE(counted, n);
    apples_seen += counted;
  }
  // Every entry comes up, the rare apple about 2 times in 247 draws (some 121 of 15,000).
  for (std::size_t e = 0; e < loot.entries.size(); ++e) EXPECT_GT(picked[e], 0) << e;
  // The limits lie far on both sides of the expected 121, and the seeds are fixed, so the result
  // is the same on every run.
  EXPECT_GT(apples_seen, 60);
  EXPECT_LT(apples_seen, 200);
  std::array<LootDraw, 1> one;
  // A chest has at least 2 rolls, so a result of 1 shows that the size of the output ends the
  // drawing.
  EXPECT_EQ(loot_draws(loot, 1, one), 1);
}

}  // namespace
}  // namespace tervane_cubiomes::features
