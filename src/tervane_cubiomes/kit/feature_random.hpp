#pragma once
// The random a chunk's placed features draw from from 1.18.2 on: the xoroshiro128++ source
// seeded from a population seed, read through java.util.Random's draws (bits from the top of
// each 64-bit output, bounded ints by rejection) rather than the source's own bounded ints.
//
//   kit::FeatureRandom random(kit::population_seed(version, world_seed, x, z) + salt);
//   const std::int32_t dx = random.next_int(16);

#include <cstdint>

#include "tervane_cubiomes/kit/java_bounded_int.hpp"
#include "tervane_cubiomes/kit/xoroshiro.hpp"

namespace tervane_cubiomes::kit {

// A nextInt bound whose remainders are taken by multiplication (Lemire's direct remainder,
// exact for every 32-bit value and bound): a placement program draws from the same few bounds
// thousands of times, and a division per draw would cost more than the draw itself.
class Bound {
 public:
  constexpr Bound() : Bound(1) {}
  // For bound > 0.
  constexpr explicit Bound(std::int32_t bound)
      : bound_(bound), magic_(~std::uint64_t{0} / static_cast<std::uint32_t>(bound) + 1) {}

  constexpr std::int32_t value() const { return bound_; }
  constexpr bool power_of_two() const { return (bound_ & (bound_ - 1)) == 0; }
  constexpr std::uint32_t remainder(std::uint32_t value) const {
    __extension__ using Wide = unsigned __int128;
    const std::uint64_t fraction = magic_ * value;
    return static_cast<std::uint32_t>((static_cast<Wide>(fraction) * static_cast<std::uint32_t>(bound_)) >> 64);
  }

 private:
  std::int32_t bound_;
  std::uint64_t magic_;
};

class FeatureRandom {
 public:
  explicit FeatureRandom(std::uint64_t seed) : source_(Xoroshiro::from_seed(seed)) {}

  // The top `bits` bits (1 to 32) of the next output.
  std::int32_t next(int bits) { return static_cast<std::int32_t>(source_.next_long() >> (64 - bits)); }

  // Uniform in [0, bound) for bound > 0, with java.util.Random's rejection of the biased top range.
  std::int32_t next_int(std::int32_t bound) {
    return java_bounded_int(*this, bound, [bound](std::int32_t bits) { return bits % bound; });
  }

  // As next_int(bound.value()), draw for draw.
  std::int32_t next_int(const Bound& bound) {
    return java_bounded_int(*this, bound.value(), [&bound](std::int32_t bits) {
      return static_cast<std::int32_t>(bound.remainder(static_cast<std::uint32_t>(bits)));
    });
  }

  float next_float() { return static_cast<float>(next(24)) * 0x1.0p-24F; }

  // The high halves of two outputs composed to one long.
  std::uint64_t next_long_from_halves() { return source_.next_long_from_halves(); }

 private:
  Xoroshiro source_;
};

}  // namespace tervane_cubiomes::kit
