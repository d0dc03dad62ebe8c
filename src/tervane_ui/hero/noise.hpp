// The hero scenes' randomness: one stateless integer hash over a 2-D lattice and smooth value
// noise on it, so the same cell always gets the same value and a scene can be redrawn from
// scratch every frame. The scenes' offsets and thresholds are tuned to these exact bits.
//
//   float v = value2(x, y, seed * lattice_c);
//   float carve = fbm2(seed, x, y);
#pragma once

#include <cstdint>

namespace tervane_ui::hero::noise {

inline constexpr std::uint32_t lattice_a = 0x8DA6B343u;  // column multiplier
inline constexpr std::uint32_t lattice_b = 0xD8163841u;  // row multiplier
inline constexpr std::uint32_t lattice_c = 0xCB1AB31Fu;  // seed multiplier

std::uint32_t mix32(std::uint32_t v) noexcept;
// In [0, 1): the mixed key's top 24 bits.
float unit_hash(std::uint32_t key) noexcept;
// unit_hash(ix·A + iy·B + offset), wrapping; negative coordinates as two's complement.
float hash2(std::int32_t ix, std::int32_t iy, std::uint32_t offset) noexcept;
// Smooth value noise between the lattice corners (floor toward minus infinity).
float value2(float x, float y, std::uint32_t offset) noexcept;
float value1(float x, std::uint32_t offset) noexcept;
// Two octaves of value2, weights 2 and 1, the second at 2.1 times the frequency.
float fbm2(std::uint32_t seed, float x, float y) noexcept;

}  // namespace tervane_ui::hero::noise
