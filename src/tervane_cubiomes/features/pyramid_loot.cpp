/*
 * Works out the four chests of a desert pyramid and the items in each from the world seed, by
 * repeating the game's random draws. A table built at compile time gives each version its item
 * entries, book enchantments and feature position. desert_pyramid_chests uses that position to
 * seed the chunk's feature random and takes one loot seed per chest from it; loot_draws then
 * replays a chest from its seed, and enchanted_apples counts over the result. The order of the
 * draws and the order of the table rows are both part of the result: one draw more or less, or two
 * rows swapped, changes what follows.
 */
#include "tervane_cubiomes/features/pyramid_loot.hpp"

#include <iterator>

#include "tervane_cubiomes/kit/feature_random.hpp"
#include "tervane_cubiomes/kit/java_random.hpp"
#include "tervane_cubiomes/kit/population_seed.hpp"

namespace tervane_cubiomes::features {

namespace {

constexpr int kFirst = 26;  // 1.21.1
constexpr int kLast = 40;   // 26.3
// Room for one chest's draws in enchanted_apples. It has to stay at or above the largest
// max_rolls, now 4, or apples in the last rolls would be missed.
constexpr int kMaxDraws = 16;

using enum LootFunction;

// An entry whose number of items takes a draw of its own, low and high both included.
constexpr LootEntry counted(std::string_view item, int weight, int low, int high) {
  return {weight, CountRange, low, high, item};
}
// An entry that gives one item and takes no draw after it is chosen.
constexpr LootEntry plain(std::string_view item, int weight) { return {weight, None, 0, 0, item}; }

// From 1.21.9: copper horse armour joins the table.
constexpr LootEntry kWithCopperArmour[] = {
    counted("minecraft:diamond", 5, 1, 3),
    counted("minecraft:iron_ingot", 15, 1, 5),
    counted("minecraft:gold_ingot", 15, 2, 7),
    counted("minecraft:emerald", 15, 1, 3),
    counted("minecraft:bone", 25, 4, 6),
    counted("minecraft:spider_eye", 25, 1, 3),
    counted("minecraft:rotten_flesh", 25, 3, 7),
    counted("minecraft:leather", 20, 1, 5),
    plain("minecraft:copper_horse_armor", 15),
    plain("minecraft:iron_horse_armor", 15),
    plain("minecraft:golden_horse_armor", 10),
    plain("minecraft:diamond_horse_armor", 5),
    {20, RandomEnchantment, 0, 0, "minecraft:book"},
    plain("minecraft:golden_apple", 20),
    {2, CountedItem, 0, 0, "minecraft:enchanted_golden_apple"},
    {15, None, 0, 0, {}},
};

// Rows are picked by adding up weights from the top, so their order matters as much as the
// weights.
constexpr LootEntry kWithLeather[] = {
    counted("minecraft:diamond", 5, 1, 3),
    counted("minecraft:iron_ingot", 15, 1, 5),
    counted("minecraft:gold_ingot", 15, 2, 7),
    counted("minecraft:emerald", 15, 1, 3),
    counted("minecraft:bone", 25, 4, 6),
    counted("minecraft:spider_eye", 25, 1, 3),
    counted("minecraft:rotten_flesh", 25, 3, 7),
    counted("minecraft:leather", 20, 1, 5),
    plain("minecraft:iron_horse_armor", 15),
    plain("minecraft:golden_horse_armor", 10),
    plain("minecraft:diamond_horse_armor", 5),
    {20, RandomEnchantment, 0, 0, "minecraft:book"},
    plain("minecraft:golden_apple", 20),
    {2, CountedItem, 0, 0, "minecraft:enchanted_golden_apple"},
    {15, None, 0, 0, {}},
};

// The saddle has the place and weight of leather in kWithLeather, so the same draw picks the same
// row in both. It takes no count draw, though, while leather does, so the later items of a chest
// can differ.
constexpr LootEntry kWithSaddle[] = {
    counted("minecraft:diamond", 5, 1, 3),
    counted("minecraft:iron_ingot", 15, 1, 5),
    counted("minecraft:gold_ingot", 15, 2, 7),
    counted("minecraft:emerald", 15, 1, 3),
    counted("minecraft:bone", 25, 4, 6),
    counted("minecraft:spider_eye", 25, 1, 3),
    counted("minecraft:rotten_flesh", 25, 3, 7),
    plain("minecraft:saddle", 20),
    plain("minecraft:iron_horse_armor", 15),
    plain("minecraft:golden_horse_armor", 10),
    plain("minecraft:diamond_horse_armor", 5),
    {20, RandomEnchantment, 0, 0, "minecraft:book"},
    plain("minecraft:golden_apple", 20),
    {2, CountedItem, 0, 0, "minecraft:enchanted_golden_apple"},
    {15, None, 0, 0, {}},
};

// A book draws an index into this list, so its order and length decide the enchantment. The
// maximum level also decides whether a level is drawn at all.
constexpr Enchantment kBookEnchantments[] = {
    {"minecraft:protection", 4},      {"minecraft:fire_protection", 4},  {"minecraft:feather_falling", 4},
    {"minecraft:blast_protection", 4}, {"minecraft:projectile_protection", 4},
    {"minecraft:respiration", 3},     {"minecraft:aqua_affinity", 1},    {"minecraft:thorns", 3},
    {"minecraft:depth_strider", 3},   {"minecraft:sharpness", 5},        {"minecraft:smite", 5},
    {"minecraft:bane_of_arthropods", 5}, {"minecraft:knockback", 2},     {"minecraft:fire_aspect", 2},
    {"minecraft:looting", 3},         {"minecraft:sweeping_edge", 3},    {"minecraft:efficiency", 5},
    {"minecraft:silk_touch", 1},      {"minecraft:unbreaking", 3},       {"minecraft:fortune", 3},
    {"minecraft:power", 5},           {"minecraft:punch", 2},            {"minecraft:flame", 1},
    {"minecraft:infinity", 1},        {"minecraft:luck_of_the_sea", 3},  {"minecraft:lure", 3},
    {"minecraft:loyalty", 3},         {"minecraft:impaling", 5},         {"minecraft:riptide", 3},
    {"minecraft:channeling", 1},      {"minecraft:multishot", 1},        {"minecraft:quick_charge", 3},
    {"minecraft:piercing", 4},        {"minecraft:density", 5},          {"minecraft:breach", 4},
    {"minecraft:binding_curse", 1},   {"minecraft:vanishing_curse", 1},  {"minecraft:frost_walker", 2},
    {"minecraft:mending", 1},
};

// 1.21.11 added lunge between breach and the curses.
constexpr std::array<Enchantment, std::size(kBookEnchantments) + 1> with_lunge() {
  // One place more than the old list, which fits only while breach occurs exactly once in it.
  std::array<Enchantment, std::size(kBookEnchantments) + 1> list{};
  std::size_t at = 0;
  for (const Enchantment& enchantment : kBookEnchantments) {
    list[at++] = enchantment;
    // Lunge lands at index 35, right after breach, and moves the curses and what follows them up
    // by one.
    if (enchantment.name == "minecraft:breach") list[at++] = {"minecraft:lunge", 3};
  }
  return list;
}
// Needs static storage: the spans in kTable point into this array.
constexpr auto kBookEnchantmentsWithLunge = with_lunge();

static_assert(std::size(kBookEnchantments) == 39 && kBookEnchantmentsWithLunge[35].name == "minecraft:lunge");

// The weight of the entry that gives nothing counts too. Left out, the draw could never reach that
// last row.
constexpr int total_weight(std::span<const LootEntry> entries) {
  int total = 0;
  for (const LootEntry& entry : entries) total += entry.weight;
  return total;
}
// The total is the bound of the draw that picks a row, so one mistyped weight would shift nearly
// every chest. Copper armour accounts for the difference of 15.
static_assert(total_weight(kWithCopperArmour) == 247 && total_weight(kWithLeather) == 232 &&
              total_weight(kWithSaddle) == 232);

constexpr std::array<PyramidLoot, kLast - kFirst + 1> build_table() {
  std::array<PyramidLoot, kLast - kFirst + 1> table{};
  for (int v = kFirst; v <= kLast; ++v) {
    std::span<const LootEntry> entries = kWithCopperArmour;
    // Versions 26 to 29 have the saddle, 30 to 32 leather, and from 33 on the copper armour table
    // set above stays.
    if (v <= 29) {
      entries = kWithSaddle;
    } else if (v <= 32) {
      entries = kWithLeather;
    }
    const std::span<const Enchantment> books =
        v >= 35 ? std::span<const Enchantment>(kBookEnchantmentsWithLunge) : kBookEnchantments;
    // 26.3 moved the pyramid among its step's features.
    table[static_cast<std::size_t>(v - kFirst)] = PyramidLoot{v, 4, v == kLast ? 19 : 1, 2, 4, entries, books};
  }
  return table;
}

// Constant for the whole program, so the pointers pyramid_loot hands out never go stale.
constexpr std::array<PyramidLoot, kLast - kFirst + 1> kTable = build_table();

struct Offset {
  std::int32_t dx;
  std::int32_t dz;
};

// The chests by the pyramid's rotation, in the game's order.
constexpr Offset kChestOffsets[4][4] = {
    {{10, 12}, {12, 10}, {10, 8}, {8, 10}},
    {{8, 10}, {10, 12}, {12, 10}, {10, 8}},
    {{10, 8}, {12, 10}, {10, 12}, {8, 10}},
    {{12, 10}, {10, 12}, {8, 10}, {10, 8}},
};

// Equal ends return low without touching the random, which keeps later draws in step. For 2 to 7
// the draw is next_int(6), 0 to 5, added to 2.
std::int32_t draw_between(kit::JavaRandom& random, std::int32_t low, std::int32_t high) {
  if (high <= low) return low;
  return low + random.next_int(high - low + 1);
}

}  // namespace

const PyramidLoot* pyramid_loot(int version) {
  if (version < kFirst || version > kLast) return nullptr;
  return &kTable[static_cast<std::size_t>(version - kFirst)];
}

int desert_pyramid_chests(std::array<PyramidChest, 4>& chests, int version, std::uint64_t world_seed,
                          std::int32_t chunk_x, std::int32_t chunk_z) {
  const PyramidLoot* loot = pyramid_loot(version);
  // Leaves before anything is written, so the caller's chests keep their old values.
  if (loot == nullptr) return 0;
  // The product is taken unsigned, so a far chunk wraps around instead of overflowing a signed
  // integer. Chunk -7 gives block -112.
  const auto block_x = static_cast<std::int32_t>(static_cast<std::uint32_t>(chunk_x) * 16U);
  const auto block_z = static_cast<std::int32_t>(static_cast<std::uint32_t>(chunk_z) * 16U);
  const std::uint64_t population = kit::population_seed(version, world_seed, block_x, block_z);
  // Step 4 adds 40000, so the sum gains 40001 up to version 39 and 40019 for version 40.
  kit::FeatureRandom feature(population + static_cast<std::uint64_t>(loot->feature_index) +
                             10000U * static_cast<std::uint64_t>(loot->step));
  // The structure start's own draw, before the chests.
  static_cast<void>(feature.next_int(3));

  // The rotation has a random of its own, made from the world seed and the chunk alone. It takes
  // nothing from the feature random and does not depend on the version.
  kit::JavaRandom placement(world_seed);
  // The first long belongs to x and the second to z, so these two lines cannot trade places.
  const auto a = static_cast<std::uint64_t>(placement.next_long());
  const auto b = static_cast<std::uint64_t>(placement.next_long());
  const auto x = static_cast<std::uint64_t>(static_cast<std::int64_t>(chunk_x));
  const auto z = static_cast<std::uint64_t>(static_cast<std::int64_t>(chunk_z));
  // The products wrap modulo 2^64, as Java's long does, and negative chunk coordinates are
  // sign-extended before them.
  kit::JavaRandom rotation((x * a) ^ (z * b) ^ world_seed);
  const int r = rotation.next_int(4);

  for (std::size_t i = 0; i < chests.size(); ++i) {
    // All four rows hold the same four places in a different order. The rotation thus decides
    // which loot seed goes to which place, not where chests stand.
    const Offset offset = kChestOffsets[r][i];
    chests[i] = PyramidChest{block_x + offset.dx, block_z + offset.dz, feature.next_long_from_halves()};
  }
  return 4;
}

int loot_draws(const PyramidLoot& loot, std::uint64_t loot_seed, std::span<LootDraw> output) {
  kit::JavaRandom random(loot_seed);
  const int total = total_weight(loot.entries);
  // The number of rolls is the first draw from the loot seed, before any item.
  const std::int32_t rolls = draw_between(random, loot.min_rolls, loot.max_rolls);
  int drawn = 0;
  // A short output ends the loop early; what it holds is then the first part of the chest.
  for (std::int32_t roll = 0; roll < rolls && static_cast<std::size_t>(drawn) < output.size(); ++roll) {
    std::int32_t chosen = 0;
    // A table of one entry takes no draw and gives row 0. With no entry at all there would be no
    // row 0 to read, so callers need a table with at least one.
    if (loot.entries.size() >= 2 && total > 0) {
      const std::int32_t k = random.next_int(total);
      std::int32_t running = 0;
      for (std::size_t i = 0; i < loot.entries.size(); ++i) {
        // The first row whose running total exceeds k is taken. With weights 5, 15, 15, a k of 4
        // gives row 0, 5 to 19 row 1, and 20 row 2.
        running += loot.entries[i].weight;
        if (running > k) {
          chosen = static_cast<std::int32_t>(i);
          break;
        }
      }
    }
    const LootEntry& entry = loot.entries[static_cast<std::size_t>(chosen)];
    // The empty entry is recorded with count 0; it uses up a roll and a place in the output like
    // the others.
    LootDraw item{chosen, entry.item.empty() ? 0 : 1, -1, 0};
    if (entry.function == CountRange) {
      item.count = draw_between(random, entry.count_min, entry.count_max);
    } else if (entry.function == RandomEnchantment && !loot.enchantments.empty()) {
      item.enchantment = random.next_int(static_cast<std::int32_t>(loot.enchantments.size()));
      const std::int32_t max_level = loot.enchantments[static_cast<std::size_t>(item.enchantment)].max_level;
      // The level is drawn after the enchantment, and only when there is a choice: a maximum of 4
      // gives 1 to 4, while mending, with 1, takes no draw.
      item.level = max_level >= 2 ? 1 + random.next_int(max_level) : 1;
    }
    output[static_cast<std::size_t>(drawn++)] = item;
  }
  return drawn;
}

int enchanted_apples(const PyramidLoot& loot, std::uint64_t loot_seed) {
  std::array<LootDraw, kMaxDraws> items;
  const int drawn = loot_draws(loot, loot_seed, items);
  int apples = 0;
  for (int i = 0; i < drawn; ++i) {
    // Goes by the function, not the name. Such an entry gives exactly one item, so the number of
    // draws is the number of apples.
    if (loot.entries[static_cast<std::size_t>(items[static_cast<std::size_t>(i)].entry)].function == CountedItem) {
      ++apples;
    }
  }
  return apples;
}

}  // namespace tervane_cubiomes::features
