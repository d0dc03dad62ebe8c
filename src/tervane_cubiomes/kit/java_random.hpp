#pragma once
// The game's legacy random source, java.util.Random's 48-bit generator, as the kit draws it,
// held as a value. Terrain noise before the xoroshiro era, slime chunks, carver starts and
// chest loot depend on matching it bit for bit.
//
//   kit::JavaRandom random(world_seed);
//   const std::int64_t a = random.next_long();

#include <cstdint>

#include "tervane_cubiomes/entry/kit_rng.hpp"

namespace tervane_cubiomes::kit {

class JavaRandom {
 public:
  static constexpr std::uint64_t kMultiplier = 0x5DEECE66DULL;
  static constexpr std::uint64_t kAddend = 0xBULL;
  static constexpr std::uint64_t kMask = (1ULL << 48) - 1;

  // As `new java.util.Random(seed)`: the seed is scrambled with the multiplier.
  explicit JavaRandom(std::uint64_t seed) { setSeed(&state_, seed); }
  // A generator whose 48-bit state is taken as it is.
  static JavaRandom from_state(std::uint64_t state) {
    JavaRandom random(0);
    random.state_ = state & kMask;
    return random;
  }

  std::uint64_t state() const { return state_; }
  // The kit's own view of the state, for its noise initialisers.
  std::uint64_t* kit_state() { return &state_; }
  std::int32_t next(int bits) { return ::next(&state_, bits); }
  std::int32_t next_int() { return ::next(&state_, 32); }
  // Uniform in [0, bound) for bound > 0, with Java's rejection of the biased top range.
  std::int32_t next_int(std::int32_t bound) { return nextInt(&state_, bound); }
  std::int64_t next_long() { return static_cast<std::int64_t>(nextLong(&state_)); }
  float next_float() { return nextFloat(&state_); }
  double next_double() { return nextDouble(&state_); }
  void skip(int draws) { skipNextN(&state_, static_cast<std::uint64_t>(draws)); }

 private:
  std::uint64_t state_ = 0;
};

}  // namespace tervane_cubiomes::kit
