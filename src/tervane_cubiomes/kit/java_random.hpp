#pragma once
// The game's legacy random source: java.util.Random's 48-bit linear congruential generator,
// draw for draw. Terrain noise before the xoroshiro era, slime chunks, population seeds before
// 1.18.2 and carver starts all depend on matching it bit for bit.
//
//   kit::JavaRandom random(world_seed);
//   const std::int64_t a = random.next_long();

#include <cstdint>

#include "tervane_cubiomes/kit/java_bounded_int.hpp"

namespace tervane_cubiomes::kit {

class JavaRandom {
 public:
  static constexpr std::uint64_t kMultiplier = 0x5DEECE66DULL;
  static constexpr std::uint64_t kAddend = 0xBULL;
  static constexpr std::uint64_t kMask = (1ULL << 48) - 1;

  // As `new java.util.Random(seed)`: the seed is scrambled with the multiplier.
  explicit JavaRandom(std::uint64_t seed) : state_((seed ^ kMultiplier) & kMask) {}

  // A generator whose 48-bit state is taken as it is.
  static JavaRandom from_state(std::uint64_t state) {
    JavaRandom random(0);
    random.state_ = state & kMask;
    return random;
  }

  std::uint64_t state() const { return state_; }

  std::int32_t next(int bits) {
    state_ = (state_ * kMultiplier + kAddend) & kMask;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(state_) >> (48 - bits));
  }

  std::int32_t next_int() { return next(32); }

  // Uniform in [0, bound) for bound > 0, with Java's rejection of the biased top range.
  std::int32_t next_int(std::int32_t bound) {
    return java_bounded_int(*this, bound, [bound](std::int32_t bits) { return bits % bound; });
  }

  std::int64_t next_long() {
    const auto high = static_cast<std::uint64_t>(static_cast<std::int64_t>(next(32))) << 32;
    return static_cast<std::int64_t>(high + static_cast<std::uint64_t>(static_cast<std::int64_t>(next(32))));
  }

  float next_float() { return static_cast<float>(next(24)) / static_cast<float>(1 << 24); }

  double next_double() {
    const auto high = static_cast<std::uint64_t>(next(26)) << 27;
    return static_cast<double>(high + static_cast<std::uint64_t>(next(27))) * 0x1.0p-53;
  }

  void skip(int draws) {
    for (int i = 0; i < draws; ++i) state_ = (state_ * kMultiplier + kAddend) & kMask;
  }

 private:
  std::uint64_t state_;
};

}  // namespace tervane_cubiomes::kit
