// Mesh values kept as whole steps of a fraction (sixteenths of a block, atlas texels, unit
// normals) where that is exact: the check and the conversion that the waiting faces of a chunk
// and the GPU upload share.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace meshwright::mesher {

// Whether `value` times `steps` is a whole number from `low` to `high`.
inline bool whole_step(float value, float steps, float low, float high) {
  const float scaled = value * steps;
  return scaled >= low && scaled <= high && std::nearbyint(scaled) == scaled;
}

// The value in steps, each component rounded to the nearest.
template <class T, std::size_t N>
std::array<T, N> stepped(const std::array<float, N>& value, float steps) {
  std::array<T, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<T>(std::lround(value[i] * steps));
  return out;
}

}  // namespace meshwright::mesher
