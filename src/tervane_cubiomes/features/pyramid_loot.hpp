#pragma once
// What lies in the four chests of a desert pyramid, 1.21.1 to 26.3: where the chests stand in
// the pyramid's chunk, the loot seed each chest draws from, and the table those draws pick
// from. The explorer wants the enchanted golden apples; the other items are drawn (they move
// the random) but not reported.
//
//   std::array<features::PyramidChest, 4> chests;
//   if (features::desert_pyramid_chests(chests, version, seed, chunk_x, chunk_z) == 4) {
//     const int apples = features::enchanted_apples(*features::pyramid_loot(version), chests[0].loot_seed);
//   }

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tervane_cubiomes::features {

enum class LootFunction : std::int32_t {
  None = 0,
  CountRange = 1,
  RandomEnchantment = 2,
  CountedItem = 3,  // the item the explorer counts: the enchanted golden apple
};

struct LootEntry {
  std::int32_t weight = 0;
  LootFunction function = LootFunction::None;
  std::int32_t count_min = 0;
  std::int32_t count_max = 0;
  std::string_view item;  // empty for the entry that gives nothing
};

struct Enchantment {
  std::string_view name;
  std::int32_t max_level = 0;
};

struct PyramidLoot {
  std::int32_t version = 0;
  std::int32_t step = 0;           // the generation step of the pyramid's feature
  std::int32_t feature_index = 0;  // its index among the step's features
  std::int32_t min_rolls = 0;
  std::int32_t max_rolls = 0;
  std::span<const LootEntry> entries;
  std::span<const Enchantment> enchantments;  // what a book may carry
};

// The loot of the version, or null outside 1.21.1 to 26.3.
const PyramidLoot* pyramid_loot(int version);

struct PyramidChest {
  std::int32_t x = 0;
  std::int32_t z = 0;
  std::uint64_t loot_seed = 0;
};

// 4 with the chests filled, in the game's order, or 0 when the version has no loot table.
int desert_pyramid_chests(std::array<PyramidChest, 4>& chests, int version, std::uint64_t world_seed,
                          std::int32_t chunk_x, std::int32_t chunk_z);

struct LootDraw {
  std::int32_t entry = 0;
  std::int32_t count = 0;
  std::int32_t enchantment = -1;  // -1: none
  std::int32_t level = 0;
};

// The items a chest with the loot seed holds, at most output.size() of them.
int loot_draws(const PyramidLoot& loot, std::uint64_t loot_seed, std::span<LootDraw> output);

// The number of enchanted golden apples in a chest with the loot seed.
int enchanted_apples(const PyramidLoot& loot, std::uint64_t loot_seed);

}  // namespace tervane_cubiomes::features
