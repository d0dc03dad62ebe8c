#pragma once
// The limits the typed operations share. Sums and products of limits are taken in 64 bits.

#include <cstdint>

#include "tervane_cubiomes/generator.hpp"

namespace tervane_cubiomes::detail {

// The farthest block coordinate a request may name.
inline constexpr std::int64_t kWorldLimit = 30'000'000;

inline bool within_world(std::int64_t v) { return v >= -kWorldLimit && v <= kWorldLimit; }

// A non-empty rectangle inside the world whose sides are at most `max_side` blocks.
inline bool valid_bounds(const generator::Bounds& b, std::int64_t max_side) {
  if (b.min_x >= b.max_x || b.min_z >= b.max_z) return false;
  if (!within_world(b.min_x) || !within_world(b.min_z) || !within_world(b.max_x) || !within_world(b.max_z)) {
    return false;
  }
  return std::int64_t{b.max_x} - b.min_x <= max_side && std::int64_t{b.max_z} - b.min_z <= max_side;
}

// (x span / cell + 2) × (z span / cell + 2) for a valid rectangle: the cells it can touch.
inline std::int64_t cells_touched(const generator::Bounds& b, std::int64_t cell) {
  return ((std::int64_t{b.max_x} - b.min_x) / cell + 2) * ((std::int64_t{b.max_z} - b.min_z) / cell + 2);
}

}  // namespace tervane_cubiomes::detail
