// Desert pyramid chests. The chests of a pyramid follow from its chunk alone; whether a
// pyramid stands in that chunk needs biomes, which is the caller's to know.
#include <array>

#include "tervane_cubiomes/entry/entries.hpp"
#include "tervane_cubiomes/features/pyramid_loot.hpp"

extern "C" int tervane_cubiomes_pyramid_loot_available(int version) noexcept {
  return tervane_cubiomes::features::pyramid_loot(version) != nullptr ? 1 : 0;
}

extern "C" int tervane_cubiomes_pyramid_chests(int version, std::uint64_t seed, std::int32_t x, std::int32_t z,
                                               std::int32_t* positions, std::uint64_t* loot_seeds,
                                               std::int32_t* apple_counts) noexcept {
  using namespace tervane_cubiomes;
  const features::PyramidLoot* loot = features::pyramid_loot(version);
  if (loot == nullptr || positions == nullptr || loot_seeds == nullptr || apple_counts == nullptr) return 0;
  std::array<features::PyramidChest, 4> chests;
  const int n = features::desert_pyramid_chests(chests, version, seed, x >> 4, z >> 4);
  for (int i = 0; i < n; ++i) {
    const auto at = static_cast<std::size_t>(i);
    positions[2 * at] = chests[at].x;
    positions[2 * at + 1] = chests[at].z;
    loot_seeds[at] = chests[at].loot_seed;
    apple_counts[at] = features::enchanted_apples(*loot, chests[at].loot_seed);
  }
  return n;
}
