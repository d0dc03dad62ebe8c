/*
 * Pins the hash and the noise built on it, mostly by exact float equality, since a changed bit
 * would alter the scenes tuned to them. Expected values are rebuilt from the lower-level
 * functions.
 */
#include "tervane_ui/hero/noise.hpp"

#include <gtest/gtest.h>

namespace tervane_ui::hero::noise {
namespace {

TEST(HeroNoise, MixerAndUnitHash) {
  EXPECT_EQ(mix32(0), 0u);
  // Hand-worked: 1 → 1·M1 = 0x2C1B3C6D → xor >>12 → ·M2 → xor >>15.
  std::uint32_t v = 0x2C1B3C6Du;
  // The mixer's first shift is left out because 1 >> 15 is 0 and leaves the key at 1.
  v ^= v >> 12;
  v *= 0x297A2D39u;
  v ^= v >> 15;
  EXPECT_EQ(mix32(1), v);
  for (std::uint32_t key : {0u, 1u, 0xFFFFFFFFu, 0x80000000u, 12345u}) {
    const float h = unit_hash(key);
    EXPECT_GE(h, 0.0f);
    // The largest 24-bit number divided by 2^24, the closest the hash comes to 1.
    EXPECT_LE(h, 1.0f - 1.0f / 16777216.0f);
    EXPECT_EQ(h, static_cast<float>(mix32(key) >> 8) / 16777216.0f);
  }
}

TEST(HeroNoise, LatticeWrapsAndValueNoiseMeetsItsCorners) {
  const std::uint32_t s = 0xABCDu;
  EXPECT_EQ(hash2(-1, 0, s), unit_hash(0xFFFFFFFFu * lattice_a + s));
  EXPECT_EQ(hash2(0x7FFFFFFF, 0x7FFFFFFF, s), unit_hash(0x7FFFFFFFu * lattice_a + 0x7FFFFFFFu * lattice_b + s));
  EXPECT_EQ(value2(3.0f, 5.0f, s), hash2(3, 5, s));
  // Negative coordinates floor toward minus infinity: halfway between columns -1 and 0.
  EXPECT_FLOAT_EQ(value2(-0.5f, 0.0f, s), hash2(-1, 0, s) + 0.5f * (hash2(0, 0, s) - hash2(-1, 0, s)));
  EXPECT_EQ(value1(2.25f, s), value2(2.25f, 0.0f, s));
  // Four whole rows add 4 · lattice_b to the key, so moving the offset by that much reads the same
  // corners.
  EXPECT_EQ(value2(1.5f, 4.0f, s), value1(1.5f, s + 4u * lattice_b));
}

TEST(HeroNoise, Fbm2WeighsTwoOctaves) {
  for (auto [seed, x, y] : {std::tuple{0u, 0.3f, 0.7f}, std::tuple{77u, -4.1f, 12.5f}}) {
    const float o1 = value2(x, y, seed * lattice_c);
    const float o2 = value2(2.1f * x, 2.1f * y, (seed ^ 0x9E37u) * lattice_c);
    EXPECT_EQ(fbm2(seed, x, y), (2.0f * o1 + o2) / 3.0f);
    EXPECT_GE(fbm2(seed, x, y), 0.0f);
    EXPECT_LT(fbm2(seed, x, y), 1.0f);
  }
}

}  // namespace
}  // namespace tervane_ui::hero::noise
