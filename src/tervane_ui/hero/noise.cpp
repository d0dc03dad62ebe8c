/*
 * Turns lattice coordinates into repeatable values and blends them into smooth noise. hash2 folds
 * a cell and an offset into one key, unit_hash scrambles it through mix32, value2 blends four such
 * corners, and fbm2 layers value2 twice.
 */
#include "tervane_ui/hero/noise.hpp"

#include <cmath>

namespace tervane_ui::hero::noise {
namespace {

// The slope is zero at 0 and 1, so neighbouring cells join without a crease.
float smooth(float f) noexcept { return f * f * (3.0f - 2.0f * f); }

}  // namespace

std::uint32_t mix32(std::uint32_t v) noexcept {
  v ^= v >> 15;
  v *= 0x2C1B3C6Du;
  v ^= v >> 12;
  v *= 0x297A2D39u;
  v ^= v >> 15;
  return v;
}

// A float holds 24 bits exactly, so the result cannot round up to 1.
float unit_hash(std::uint32_t key) noexcept { return static_cast<float>(mix32(key) >> 8) * (1.0f / 16777216.0f); }

float hash2(std::int32_t ix, std::int32_t iy, std::uint32_t offset) noexcept {
  return unit_hash(static_cast<std::uint32_t>(ix) * lattice_a + static_cast<std::uint32_t>(iy) * lattice_b + offset);
}

float value2(float x, float y, std::uint32_t offset) noexcept {
  const float floor_x = std::floor(x);
  const float floor_y = std::floor(y);
  const auto ix = static_cast<std::int32_t>(floor_x);
  const auto iy = static_cast<std::int32_t>(floor_y);
  const float sx = smooth(x - floor_x);
  const float sy = smooth(y - floor_y);
  const float c00 = hash2(ix, iy, offset);
  // The step is taken unsigned because adding 1 to the largest int32 would be undefined.
  const float c10 = hash2(static_cast<std::int32_t>(static_cast<std::uint32_t>(ix) + 1u), iy, offset);
  const float c01 = hash2(ix, static_cast<std::int32_t>(static_cast<std::uint32_t>(iy) + 1u), offset);
  const float c11 = hash2(static_cast<std::int32_t>(static_cast<std::uint32_t>(ix) + 1u),
                          static_cast<std::int32_t>(static_cast<std::uint32_t>(iy) + 1u), offset);
  const float top = c00 + sx * (c10 - c00);
  const float bottom = c01 + sx * (c11 - c01);
  return top + sy * (bottom - top);
}

// With y at 0 the blend between rows has weight 0, so only row 0 counts.
float value1(float x, std::uint32_t offset) noexcept { return value2(x, 0.0f, offset); }

float fbm2(std::uint32_t seed, float x, float y) noexcept {
  constexpr float lacunarity = 2.1f;
  const float o1 = value2(x, y, seed * lattice_c);
  // The changed seed gives the second octave its own lattice offset.
  const float o2 = value2(lacunarity * x, lacunarity * y, (seed ^ 0x9E37u) * lattice_c);
  return (2.0f * o1 + o2) / 3.0f;
}

}  // namespace tervane_ui::hero::noise
