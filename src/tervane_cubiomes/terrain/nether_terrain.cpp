/*
 * Computes the nether's density from seeded noise and scans a column of it for a fossil's resting
 * height. init_nether_terrain has to succeed before the other functions are called, since it seeds
 * the octaves they read. Noise is sampled and faded only at cell corners, and blocks in between
 * are blended from the eight around them. The single-block query works its corners out afresh,
 * while the fossil scan hands the same blend a caching corner function, so both see the same
 * numbers.
 */
#include "tervane_cubiomes/terrain/nether_terrain.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tervane_cubiomes/kit/java_random.hpp"
#include "tervane_cubiomes/kit/versions.hpp"

namespace tervane_cubiomes::terrain {

namespace {

constexpr int kFossilFloor = 32;

double lerp(double t, double a, double b) { return a + t * (b - a); }

// The density at a cell corner: the blended noise faded to the ceiling's value above y 104
// and to the floor's below y 24.
double corner_density(const NetherTerrain& terrain, std::int32_t x, std::int32_t y, std::int32_t z) {
  double v = sample_blended_noise(terrain, x, y, z);
  // The ceiling weight is 1 up to y 104 and 0 from y 128; the floor weight is 0 up to y -8 and 1
  // from y 24. At y 116 top is 0.5, which puts the value halfway between the noise and 0.9375.
  const double top = 1.0 - std::clamp((y - 104) / 24.0, 0.0, 1.0);
  const double bottom = std::clamp((y + 8) / 32.0, 0.0, 1.0);
  v = top * v + (1.0 - top) * 0.9375;
  v = bottom * v + (1.0 - bottom) * 2.5;
  return v;
}

}  // namespace

bool init_nether_terrain(NetherTerrain& terrain, int version, std::uint64_t seed) {
  terrain.version = version;
  if (version < kit::kV1_18_2) return false;
  kit::JavaRandom random(seed);
  // The three sets draw from one random stream in turn, so their order is part of the result:
  // swapping two calls would change the terrain.
  kit::init_legacy_octaves(terrain.lower_limit, random, -15, 16);
  kit::init_legacy_octaves(terrain.upper_limit, random, -15, 16);
  kit::init_legacy_octaves(terrain.main, random, -7, 8);
  terrain.xz_multiplier = 171.103;
  terrain.y_multiplier = 256.6545;
  terrain.xz_factor = 80.0;
  terrain.y_factor = 60.0;
  terrain.smear = 8.0;
  return true;
}

double sample_blended_noise(const NetherTerrain& terrain, std::int32_t x, std::int32_t y, std::int32_t z) {
  const double sx = terrain.xz_multiplier * x;
  const double sy = terrain.y_multiplier * y;
  const double sz = terrain.xz_multiplier * z;
  const double smear = terrain.y_multiplier * terrain.smear;
  const double mx = sx / terrain.xz_factor;
  const double my = sy / terrain.y_factor;
  const double mz = sz / terrain.xz_factor;
  const double main_smear = smear / terrain.y_factor;

  double main_sum = 0;
  double f = 1.0;
  for (int i = 0; i < 8; ++i) {
    const auto& level = terrain.main.levels[static_cast<std::size_t>(i)];
    // Each octave halves the frequency and doubles the weight, so the last of the eight counts 128
    // times as much as the first.
    main_sum += kit::sample(level, mx * f, my * f, mz * f, main_smear * f, my * f) / f;
    f *= 0.5;
  }
  // Maps a sum of -10 to 0 and of 10 to 1. This is the mix between the two limit noises: 0 or less
  // takes the lower alone, 1 or more the upper alone.
  const double n = (main_sum / 10.0 + 1.0) * 0.5;

  double lower = 0;
  double upper = 0;
  f = 1.0;
  for (int i = 0; i < 16; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // A limit noise that the mix would ignore is not sampled, which saves sixteen samples; its sum
    // stays 0 and is not used in the result.
    if (n < 1.0) lower += kit::sample(terrain.lower_limit.levels[at], sx * f, sy * f, sz * f, smear * f, sy * f) / f;
    if (n > 0.0) upper += kit::sample(terrain.upper_limit.levels[at], sx * f, sy * f, sz * f, smear * f, sy * f) / f;
    f *= 0.5;
  }
  lower /= 512.0;
  upper /= 512.0;
  const double value = n <= 0.0 ? lower : n >= 1.0 ? upper : lower + n * (upper - lower);
  return value / 128.0;
}

namespace {

// The game's density at a block: the eight corners of its cell (4 x 8 x 4 blocks) blended.
template <class Corner>
double blended_density(std::int32_t x, std::int32_t y, std::int32_t z, const Corner& corner) {
  // Masking rounds down for negative coordinates too: x -1 gives the cell start -4 and the
  // fraction 3 / 4, where a division would round toward zero.
  const std::int32_t x0 = x & ~3;
  const std::int32_t y0 = y & ~7;
  const std::int32_t z0 = z & ~3;
  const double fx = (x & 3) / 4.0;
  const double fy = (y & 7) / 8.0;
  const double fz = (z & 3) / 4.0;
  const auto along_y = [&](std::int32_t cx, std::int32_t cz) {
    return lerp(fy, corner(cx, y0, cz), corner(cx, y0 + 8, cz));
  };
  const double near = lerp(fx, along_y(x0, z0), along_y(x0 + 4, z0));
  const double far = lerp(fx, along_y(x0, z0 + 4), along_y(x0 + 4, z0 + 4));
  const double d = std::clamp(0.64 * lerp(fz, near, far), -1.0, 1.0);
  // For d from -1 to 1 the cubic keeps the sign of d, so a test against 0 still tells solid from
  // air. At d = 1 it gives about 0.458.
  return d / 2.0 - d * d * d / 24.0;
}

}  // namespace

double nether_density(const NetherTerrain& terrain, std::int32_t x, std::int32_t y, std::int32_t z) {
  return blended_density(
      x, y, z, [&](std::int32_t cx, std::int32_t cy, std::int32_t cz) { return corner_density(terrain, cx, cy, cz); });
}

std::int32_t nether_fossil_y(const NetherTerrain& terrain, std::int32_t x, std::int32_t z, std::int32_t start_y) {
  // The scan reads each level twice and each reading blends eight corners of forty noise
  // octaves: the corners of the column's cells are worked out once each instead.
  constexpr std::int32_t base = kFossilFloor & ~7;
  constexpr std::size_t levels = (256 - base) / 8 + 2;
  // Starts from 33 to 255 keep level_index between 0 and 28: the block at 255 lies in the cell
  // from 248 to 256, and (256 - 32) / 8 = 28.
  if (start_y <= kFossilFloor || start_y >= 256) return 0;
  std::array<std::array<double, levels>, 4> corners{};
  std::array<std::array<bool, levels>, 4> known{};
  const std::int32_t x0 = x & ~3;
  const std::int32_t z0 = z & ~3;
  const auto corner = [&](std::int32_t cx, std::int32_t cy, std::int32_t cz) {
    // The blend asks for x0 or x0 + 4 and z0 or z0 + 4 only, so the index runs from 0 to 3.
    const std::int32_t column_index = (cx - x0) / 4 + 2 * ((cz - z0) / 4);
    const std::int32_t level_index = (cy - base) / 8;
    const auto column = static_cast<std::size_t>(column_index);
    const auto level = static_cast<std::size_t>(level_index);
    if (!known[column][level]) {
      corners[column][level] = corner_density(terrain, cx, cy, cz);
      known[column][level] = true;
    }
    return corners[column][level];
  };
  std::int32_t n = start_y;
  while (n > kFossilFloor) {
    // The start block can only serve as the air above, so the highest answer is start_y - 1 and
    // the lowest is 32.
    const double above = blended_density(x, n, z, corner);
    --n;
    if (above <= 0 && blended_density(x, n, z, corner) > 0) return n;
  }
  return 0;
}

}  // namespace tervane_cubiomes::terrain
