/*
 * Checks the kit's random sources and seeds against independently written arithmetic. The
 * population seed tests rebuild each era's formula from raw draws, the octave test checks which
 * ranges are refused and that refusal leaves the random untouched, and the bound test compares
 * multiplied remainders with plain division.
 */
#include <string_view>

#include <gtest/gtest.h>

#include "tervane_cubiomes/kit/feature_random.hpp"
#include "tervane_cubiomes/kit/java_random.hpp"
#include "tervane_cubiomes/kit/perlin.hpp"
#include "tervane_cubiomes/kit/population_seed.hpp"
#include "tervane_cubiomes/kit/xoroshiro.hpp"

namespace tervane_cubiomes::kit {
namespace {

TEST(PopulationSeed, FollowsEachEraOfTheGame) {
  constexpr std::uint64_t seed = 0xFEEDFACECAFEBEEFULL;
  // From 1.18.2: the xoroshiro source composed to longs from the high halves of its draws.
  auto xoroshiro = Xoroshiro::from_seed(seed);
  const std::uint64_t r1 = xoroshiro.next_long();
  const std::uint64_t r2 = xoroshiro.next_long();
  const std::uint64_t r3 = xoroshiro.next_long();
  const std::uint64_t r4 = xoroshiro.next_long();
  const auto half = [](std::uint64_t r) {
    // The cast through int32 sign-extends, so a negative low half borrows one from the upper half
    // when the two are added, as in Java's nextLong.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(r >> 32)));
  };
  const std::uint64_t a = ((half(r1) << 32) + half(r2)) | 1U;
  const std::uint64_t b = ((half(r3) << 32) + half(r4)) | 1U;
  // Number 22 is 1.18.2, the first of this era; 21 and 15 below are 1.17.1 and 1.12.2, each the
  // last listed version of its own era.
  EXPECT_EQ(population_seed(22, seed, 32, -48), (32 * a + static_cast<std::uint64_t>(-48) * b) ^ seed);

  // 1.13 to 1.18.2: java.util.Random's longs with the low bit set.
  JavaRandom random(seed);
  const auto c = static_cast<std::uint64_t>(random.next_long());
  const auto d = static_cast<std::uint64_t>(random.next_long());
  EXPECT_EQ(population_seed(21, seed, 32, -48), (32 * (c | 1U) + static_cast<std::uint64_t>(-48) * (d | 1U)) ^ seed);

  // Before 1.13 the longs were made odd by rounding, which differs for negative even values.
  const auto rounded = [](std::uint64_t v) {
    // Signed division truncates toward zero, so -3 becomes -1, where setting the low bit would
    // leave -3; -4 gives -3 either way.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(v) / 2 * 2 + 1);
  };
  EXPECT_EQ(population_seed(15, seed, 2, -3), (2 * rounded(c) + static_cast<std::uint64_t>(-3) * rounded(d)) ^ seed);
}

TEST(PopulationSeed, VersionsAfterTheKitsNewestSeedAsIt) {
  EXPECT_EQ(population_seed(40, 77, -160, 32), population_seed(28, 77, -160, 32));
}

TEST(LegacyOctaves, RefuseRangesAboveFrequencyOne) {
  Octaves octaves;
  JavaRandom random(7);
  // The first range would end at octave -3 + 5 - 1 = 1, above frequency 1. The second ends at -4,
  // so only its count of 17 can refuse it.
  EXPECT_FALSE(init_legacy_octaves(octaves, random, -3, 5));
  EXPECT_FALSE(init_legacy_octaves(octaves, random, -20, 17));
  EXPECT_EQ(random.state(), JavaRandom(7).state());  // nothing drawn
  EXPECT_TRUE(init_legacy_octaves(octaves, random, -7, 8));
}

}  // namespace
}  // namespace tervane_cubiomes::kit

namespace tervane_cubiomes::kit {
namespace {

TEST(Bound, RemaindersByMultiplicationEqualTheDivisionsAndDrawAlike) {
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  const auto next = [&] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  // The bounds include powers of two, which next_int scales by a shift without a remainder, and
  // 1000000007, which rejects about 7% of its draws. For bound 1 the multiplier wraps to 0, which
  // still gives remainder 0.
  for (const std::int32_t bound : {1, 2, 3, 7, 10, 58, 94, 320, 384, 1000000007, 2147483647, 1073741824}) {
    const Bound fast(bound);
    for (const std::uint32_t v : {0U, 1U, 2147483647U, 4294967295U, static_cast<std::uint32_t>(bound)}) {
      EXPECT_EQ(fast.remainder(v), v % static_cast<std::uint32_t>(bound)) << bound << " " << v;
    }
    for (int i = 0; i < 20000; ++i) {
      const auto v = static_cast<std::uint32_t>(next());
      ASSERT_EQ(fast.remainder(v), v % static_cast<std::uint32_t>(bound)) << bound << " " << v;
    }
    FeatureRandom plain(static_cast<std::uint64_t>(bound));
    FeatureRandom quick(static_cast<std::uint64_t>(bound));
    // Both sources start from the same seed, so a rejection made by only one of them would shift
    // its stream and show up in later values.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(plain.next_int(bound), quick.next_int(fast)) << bound;
  }
}

}  // namespace
}  // namespace tervane_cubiomes::kit
