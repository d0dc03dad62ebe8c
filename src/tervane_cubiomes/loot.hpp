#pragma once
// The enchanted golden apples in the four chests of a desert pyramid, 1.21.1 to 26.3. The
// chests follow exactly from the pyramid's chunk, so the caller gives the pyramid's place (from
// the structure search).

#include <cstdint>
#include <vector>

#include "tervane_cubiomes/generator.hpp"

namespace tervane_cubiomes::loot {

struct PyramidChest {
  std::int32_t x = 0;
  std::int32_t z = 0;
  std::uint8_t enchanted_golden_apples = 0;
};

bool desert_pyramid_loot_available(generator::Version version);

// The chests of the pyramid at block (x, z); empty for a version without the loot table.
generator::Result<std::vector<PyramidChest>> desert_pyramid_chests(generator::Version version, std::uint64_t seed,
                                                                   std::int32_t x, std::int32_t z);

}  // namespace tervane_cubiomes::loot
