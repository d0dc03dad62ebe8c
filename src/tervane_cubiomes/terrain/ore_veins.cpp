/*
 * Tells whether a copper or iron vein can run at a block, from seeded noise and the block's
 * height. init_ore_vein_noise derives the noises from the world seed and must come before any
 * query. ore_vein_zone reads the interpolated toggle: its sign picks the kind, and its size,
 * reduced near the ends of the kind's height range, has to reach a threshold. The stored version
 * is consulted on each query, because 26.3 changes the noise band, the top of the range and the
 * threshold arithmetic.
 */
#include "tervane_cubiomes/terrain/ore_veins.hpp"

#include <algorithm>
#include <cmath>

#include "tervane_cubiomes/kit/versions.hpp"
#include "tervane_cubiomes/kit/xoroshiro.hpp"

namespace tervane_cubiomes::terrain {

namespace {

// The recipe for one noise. The table's order must follow OreVeinNoiseIndex, because corner() uses
// that index for both the scale and the seeded noise.
struct NoiseSetup {
  int first_octave;
  double scale;
  std::uint64_t lo;
  std::uint64_t hi;
};

// The MD5 words of "minecraft:ore_veininess", "ore_vein_a", "ore_vein_b" and "ore_gap".
constexpr std::array<NoiseSetup, 4> kNoises = {{
    {-8, 1.5, 0x6B86C7820A307171ULL, 0xD87FB0FEFD9C1624ULL},
    {-7, 4.0, 0x4CD8D69B9A841649ULL, 0xCDD63F17BFE8F5EDULL},
    {-7, 4.0, 0x6B26220B31F7C6C9ULL, 0xAE077EDEBF6AAEC1ULL},
    {-5, 1.0, 0x9C4CC6B2FB0BE4BBULL, 0xBD5964705573BB5EULL},
}};

constexpr std::uint64_t kPositionLo = 0x9B88124DE600116DULL;
constexpr std::uint64_t kPositionHi = 0x2AE68055AA4A7761ULL;

double lerp(double t, double a, double b) { return a + t * (b - a); }

double corner(const OreVeinNoise& noise, int index, std::int32_t x, std::int32_t y, std::int32_t z) {
  const bool newest = noise.version >= kit::kV26_3;
  const int band_low = newest ? -64 : -60;
  const int band_high = newest ? 57 : 51;
  // Corners sit at multiples of 8, so the band admits heights -56 to 48 before 26.3 and -64 to 56
  // from then on. A toggle of 0 outside it can't reach the threshold.
  if (y < band_low || y >= band_high) return newest && index != kVeinToggle ? 1.0 : 0.0;
  const double scale = kNoises[static_cast<std::size_t>(index)].scale;
  return kit::sample(noise.noises[static_cast<std::size_t>(index)], x * scale, y * scale, z * scale);
}

}  // namespace

bool init_ore_vein_noise(OreVeinNoise& noise, int version, std::uint64_t seed) {
  // Stored before the check, so that ore_vein_zone answers kNoVein after a refused version.
  noise.version = version;
  if (version < kit::kV1_18_2) return false;
  auto world = kit::Xoroshiro::from_seed(seed);
  // Both words are drawn once and each noise gets its own generator from them, so no noise depends
  // on how much another one draws.
  const std::uint64_t a = world.next_long();
  const std::uint64_t b = world.next_long();
  for (std::size_t i = 0; i < kNoises.size(); ++i) {
    auto random = kit::Xoroshiro::from_words(a ^ kNoises[i].lo, b ^ kNoises[i].hi);
    kit::init_double_perlin(noise.noises[i], random, kNoises[i].first_octave);
  }
  auto position = kit::Xoroshiro::from_words(a ^ kPositionLo, b ^ kPositionHi);
  noise.position_seeds = {position.next_long(), position.next_long()};
  return true;
}

double interpolated(const OreVeinNoise& noise, int index, std::int32_t x, std::int32_t y, std::int32_t z) {
  const std::int32_t x0 = x & ~3;
  const std::int32_t y0 = y & ~7;
  const std::int32_t z0 = z & ~3;
  // On a cell corner every weight is zero and the answer is that corner's value exactly; the
  // vein search samples only there, so this saves it seven samples of eight.
  if (x == x0 && y == y0 && z == z0) return corner(noise, index, x0, y0, z0);
  const double fx = (x & 3) / 4.0;
  const double fy = (y & 7) / 8.0;
  const double fz = (z & 3) / 4.0;
  const auto along_y = [&](std::int32_t cx, std::int32_t cz) {
    return lerp(fy, corner(noise, index, cx, y0, cz), corner(noise, index, cx, y0 + 8, cz));
  };
  const double near = lerp(fx, along_y(x0, z0), along_y(x0 + 4, z0));
  const double far = lerp(fx, along_y(x0, z0 + 4), along_y(x0 + 4, z0 + 4));
  return lerp(fz, near, far);
}

VeinRange vein_range(int version, int kind) {
  const int top_cut = version >= kit::kV26_3 ? 1 : 0;
  if (kind == kCopperVein) return {0, 50 - top_cut};
  return {-60, -8 - top_cut};
}

int ore_vein_zone(const OreVeinNoise& noise, std::int32_t x, std::int32_t y, std::int32_t z, float* strength) {
  if (noise.version < kit::kV1_18_2) return kNoVein;
  const double toggle = interpolated(noise, kVeinToggle, x, y, z);
  // A toggle of exactly 0 counts as iron here but fails the threshold below.
  const int kind = toggle > 0 ? kCopperVein : kIronVein;
  const bool newest = noise.version >= kit::kV26_3;
  // The edge distance is measured against the range of the versions before 26.3.
  const VeinRange range = vein_range(kit::kV1_18_2, kind);
  if (y < range.min_y || y > (newest ? range.max_y - 1 : range.max_y)) return kNoVein;
  // Distance to the nearer end of the range. At an end the toggle must reach 0.6 in size, and from
  // 20 blocks inside only 0.4; copper at y 10 needs 0.5.
  const int distance = std::min(range.max_y - y, y - range.min_y);
  double s = 0;
  double threshold = 0;
  // Both branches follow the same curve but round differently, and 0.4F widened to double is
  // slightly above 0.4. Merging them could flip blocks right at the threshold.
  if (newest) {
    s = std::abs(toggle) + std::min(distance, 20) * 0.01 - 0.2;
    threshold = 0.4;
  } else {
    const double d = distance / 20.0;
    const double edge = d < 0 ? -0.2 : d > 1 ? 0.0 : d * 0.2 - 0.2;
    s = std::abs(toggle) + edge;
    threshold = static_cast<double>(0.4F);
  }
  if (s < threshold) return kNoVein;
  if (strength != nullptr) *strength = static_cast<float>(s - threshold);
  return kind;
}

}  // namespace tervane_cubiomes::terrain
