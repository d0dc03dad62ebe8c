#pragma once
// The game's random source from 1.18 on, the kit's xoroshiro128++ with its seed expansion, held
// as a value with the draws our additions take from it.
//
//   auto random = kit::Xoroshiro::from_seed(world_seed);
//   const std::uint64_t a = random.next_long();

#include <cstdint>

#include "tervane_cubiomes/entry/kit_rng.hpp"

namespace tervane_cubiomes::kit {

struct Xoroshiro {
  ::Xoroshiro state{};

  // The game's expansion of a 64-bit world seed to the 128-bit state.
  static Xoroshiro from_seed(std::uint64_t seed) {
    Xoroshiro out;
    xSetSeed(&out.state, seed);
    return out;
  }
  static Xoroshiro from_words(std::uint64_t lo, std::uint64_t hi) { return Xoroshiro{::Xoroshiro{lo, hi}}; }

  std::uint64_t next_long() { return xNextLong(&state); }
  // A long made of the high halves of two draws, as the game's world-generation random
  // composes it from two 32-bit draws.
  std::uint64_t next_long_from_halves() { return xNextLongJ(&state); }
};

}  // namespace tervane_cubiomes::kit
