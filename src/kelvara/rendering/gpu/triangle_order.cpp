#include "kelvara/rendering/gpu/triangle_order.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kelvara::rendering::gpu {

TriangleOrder::TriangleOrder(const meshwright::mesh_output::MeshLayer& layer) {
  const std::size_t count = layer.indices.size() / 3;
  triangles_.reserve(count);
  centroids_.reserve(count);
  for (std::size_t t = 0; t < count; ++t) {
    const std::array<std::uint32_t, 3> triangle{layer.indices[t * 3], layer.indices[t * 3 + 1], layer.indices[t * 3 + 2]};
    std::array<float, 3> centroid{};
    for (const std::uint32_t index : triangle) {
      // An index past the positions would read out of bounds: such a triangle sorts as if at
      // the origin instead (the mesher never makes one).
      if (index >= layer.positions.size()) continue;
      for (std::size_t axis = 0; axis < 3; ++axis) centroid[axis] += layer.positions[index][axis] / 3.0F;
    }
    triangles_.push_back(triangle);
    centroids_.push_back(centroid);
  }
}

std::vector<std::uint32_t> TriangleOrder::back_to_front(const std::array<float, 16>& view_proj) const {
  // V[c][r] is column c, row r: row 2 gives z, row 3 gives w.
  const auto& v = view_proj;
  std::vector<std::pair<float, std::uint32_t>> keys;
  keys.reserve(triangles_.size());
  for (std::size_t t = 0; t < triangles_.size(); ++t) {
    const auto [x, y, z] = centroids_[t];
    const float w = v[3] * x + v[7] * y + v[11] * z + v[15];
    const float depth = v[2] * x + v[6] * y + v[10] * z + v[14];
    const float key = w > 1e-6F ? depth / w : std::numeric_limits<float>::infinity();
    keys.emplace_back(key, static_cast<std::uint32_t>(t));
  }
  // Reversed depth: a smaller key lies farther away.
  std::ranges::sort(keys, [](const auto& a, const auto& b) {
    return std::strong_order(a.first, b.first) < 0;
  });
  std::vector<std::uint32_t> out;
  out.reserve(keys.size() * 3);
  for (const auto& [key, t] : keys) out.insert(out.end(), triangles_[t].begin(), triangles_[t].end());
  return out;
}

}  // namespace kelvara::rendering::gpu
