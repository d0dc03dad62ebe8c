#pragma once
// The game's random source from 1.18 on: xoroshiro128++ with Stafford's "mix13" seed expansion,
// and the draws the game builds on it (bounded ints by Lemire's method, doubles from 53 bits).
//
//   auto random = kit::Xoroshiro::from_seed(world_seed);
//   const std::uint64_t a = random.next_long();

#include <bit>
#include <cstdint>

namespace tervane_cubiomes::kit {

// Stafford's variant 13 of the SplitMix64 finaliser.
constexpr std::uint64_t stafford_mix13(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

struct Xoroshiro {
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;

  static constexpr std::uint64_t kSilverRatio = 0x6A09E667F3BCC909ULL;
  static constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ULL;

  // The game's expansion of a 64-bit world seed to the 128-bit state.
  static constexpr Xoroshiro from_seed(std::uint64_t seed) {
    const std::uint64_t l = seed ^ kSilverRatio;
    return {stafford_mix13(l), stafford_mix13(l + kGoldenRatio)};
  }

  constexpr std::uint64_t next_long() {
    const std::uint64_t l = lo;
    std::uint64_t h = hi;
    const std::uint64_t result = std::rotl(l + h, 17) + l;
    h ^= l;
    lo = std::rotl(l, 49) ^ h ^ (h << 21);
    hi = std::rotl(h, 28);
    return result;
  }

  // The low 32 bits, as the game's `nextInt()`.
  constexpr std::uint32_t next_int() { return static_cast<std::uint32_t>(next_long()); }

  // Uniform in [0, bound) for bound > 0.
  constexpr std::int32_t next_int(std::int32_t bound) {
    const auto b = static_cast<std::uint64_t>(bound);
    std::uint64_t product = std::uint64_t{next_int()} * b;
    std::uint64_t low = product & 0xFFFFFFFFULL;
    if (low < b) {
      const std::uint32_t threshold = (~static_cast<std::uint32_t>(bound) + 1U) % static_cast<std::uint32_t>(bound);
      while (low < threshold) {
        product = std::uint64_t{next_int()} * b;
        low = product & 0xFFFFFFFFULL;
      }
    }
    return static_cast<std::int32_t>(product >> 32);
  }

  constexpr double next_double() { return static_cast<double>(next_long() >> 11) * 0x1.0p-53; }

  // A long made of the high halves of two draws, as the game's world-generation random
  // composes it from two 32-bit draws.
  constexpr std::uint64_t next_long_from_halves() {
    const auto high =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(next_long() >> 32)));
    const auto low =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(next_long() >> 32)));
    return (high << 32) + low;
  }
};

}  // namespace tervane_cubiomes::kit
