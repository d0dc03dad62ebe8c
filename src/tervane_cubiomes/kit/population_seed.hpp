#pragma once
// The seed of a chunk's feature population, the kit's: the world seed scrambled with the
// chunk's block origin (from 1.13; chunk coordinates before it).

#include <cstdint>

#include "tervane_cubiomes/entry/kit.hpp"

namespace tervane_cubiomes::kit {

inline std::uint64_t population_seed(int version, std::uint64_t world_seed, std::int32_t x, std::int32_t z) {
  return entry::population_seed(version, world_seed, x, z);
}

}  // namespace tervane_cubiomes::kit
