/*
 * Reshapes the flat arrays that the ffi layer fills for a desert pyramid into a list of chests.
 */
#include "tervane_cubiomes/loot.hpp"

#include <algorithm>
#include <array>

#include "tervane_cubiomes/ffi.hpp"

namespace tervane_cubiomes::loot {

bool desert_pyramid_loot_available(generator::Version version) {
  return ffi::pyramid_loot_available(version.number());
}

generator::Result<std::vector<PyramidChest>> desert_pyramid_chests(generator::Version version, std::uint64_t seed,
                                                                   std::int32_t x, std::int32_t z) {
  // Room for four chests: chest i has its x at 2 * i and its z at 2 * i + 1.
  std::array<std::int32_t, 8> positions{};
  std::array<std::uint64_t, 4> loot_seeds{};
  std::array<std::int32_t, 4> apples{};
  const int n = ffi::pyramid_chests(version.number(), seed, x, z, positions, loot_seeds, apples);
  std::vector<PyramidChest> chests;
  // The clamp keeps the index inside the arrays, and a negative n gives an empty list.
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::clamp(n, 0, 4)); ++i) {
    chests.push_back({positions[2 * i], positions[2 * i + 1], static_cast<std::uint8_t>(std::clamp(apples[i], 0, 255))});
  }
  return chests;
}

}  // namespace tervane_cubiomes::loot
