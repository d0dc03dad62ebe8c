#pragma once
// The cubiomes kit as the entries use it: its headers, and the kit version of a generator
// number. The kit's newest generator is 1.21.4; the later versions the front knows are generated
// as that one (the map says so), while our own additions keep branching on the real number.

#include <cstdint>

#include "tervane_cubiomes/entry/kit_rng.hpp"

// As in kit_rng.hpp: the kit's `lerp` renamed while its headers are read.
#define lerp tervane_cubiomes_kit_lerp
#include <cubiomes/finders.h>
#include <cubiomes/generator.h>
#include <cubiomes/util.h>
#undef lerp

// The kit defines the chunk population seed in finders.c without declaring it in a header.
extern "C" std::uint64_t getPopulationSeed(int mc, std::uint64_t ws, int x, int z);

namespace tervane_cubiomes::entry {

inline constexpr int kKitNewest = MC_NEWEST;

inline int kit_version(int version) { return version > kKitNewest ? kKitNewest : version; }

inline std::uint64_t population_seed(int version, std::uint64_t world_seed, std::int32_t x, std::int32_t z) {
  return getPopulationSeed(kit_version(version), world_seed, x, z);
}

// A kit generator set up for the version (flags 0) and seeded for one dimension. The kit keeps
// the whole noise state in the struct, so each entry holds its own in its frame.
inline void prepare_generator(Generator& generator, int version, int dimension, std::uint64_t seed) {
  setupGenerator(&generator, kit_version(version), 0);
  applySeed(&generator, dimension, seed);
}

}  // namespace tervane_cubiomes::entry
