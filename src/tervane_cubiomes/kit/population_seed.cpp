/*
 * Turns a world seed and a coordinate pair into one seed: two draws seeded from the world seed are
 * made odd, multiply x and z, and their sum is xored with that seed.
 */
#include "tervane_cubiomes/kit/population_seed.hpp"

#include "tervane_cubiomes/kit/java_random.hpp"
#include "tervane_cubiomes/kit/versions.hpp"
#include "tervane_cubiomes/kit/xoroshiro.hpp"

namespace tervane_cubiomes::kit {

namespace {

// Signed division truncates toward zero, so a negative odd value moves up by 2: -7 gives -3 * 2 +
// 1 = -5, where -7 | 1 stays -7.
std::uint64_t rounded_odd(std::uint64_t value) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(value) / 2 * 2) + 1U;
}

}  // namespace

std::uint64_t population_seed(int version, std::uint64_t world_seed, std::int32_t x, std::int32_t z) {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (version >= kV1_18_2) {
    auto random = Xoroshiro::from_seed(world_seed);
    a = random.next_long_from_halves();
    b = random.next_long_from_halves();
  } else {
    JavaRandom random(world_seed);
    a = static_cast<std::uint64_t>(random.next_long());
    b = static_cast<std::uint64_t>(random.next_long());
  }
  if (version >= kV1_13) {
    a |= 1U;
    b |= 1U;
  } else {
    a = rounded_odd(a);
    b = rounded_odd(b);
  }
  // Products wrap in 64 bits, as the game's long arithmetic does.
  const auto wide_x = static_cast<std::uint64_t>(static_cast<std::int64_t>(x));
  // Going through int64_t sign-extends: z = -1 becomes 2^64 - 1, which makes the product -b modulo
  // 2^64.
  const auto wide_z = static_cast<std::uint64_t>(static_cast<std::int64_t>(z));
  return (wide_x * a + wide_z * b) ^ world_seed;
}

}  // namespace tervane_cubiomes::kit
