#pragma once
// The seed of a chunk's feature population: the world seed scrambled with the chunk's
// position. Before 1.18.2 the two odd multipliers come from java.util.Random, from it on from
// the xoroshiro source composed to legacy longs. From 1.13 the position is the chunk's block
// origin; before it the game passed chunk coordinates and made the multipliers odd by
// rounding (`n / 2 * 2 + 1`) instead of setting the low bit.

#include <cstdint>

namespace tervane_cubiomes::kit {

std::uint64_t population_seed(int version, std::uint64_t world_seed, std::int32_t x, std::int32_t z);

}  // namespace tervane_cubiomes::kit
