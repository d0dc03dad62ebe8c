// The triangles of a see-through layer with their centroids, re-ordered every frame so that the
// farthest is drawn first: blending without depth writes needs back-to-front order.
//
//   TriangleOrder order(mesh.transparent);
//   std::vector<std::uint32_t> indices = order.back_to_front(view_proj);   // upload as the index buffer
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "meshwright/mesh_layer.hpp"

namespace kelvara::rendering::gpu {

class TriangleOrder {
 public:
  // Consecutive index triples in stored order; a trailing one or two indices are left out.
  explicit TriangleOrder(const meshwright::mesh_output::MeshLayer& layer);

  // The triangles' indices, farthest first under the reversed-depth matrix `view_proj`
  // (column-major); triangles at or behind the eye plane come last.
  std::vector<std::uint32_t> back_to_front(const std::array<float, 16>& view_proj) const;

  std::size_t triangles() const noexcept { return triangles_.size(); }

 private:
  std::vector<std::array<std::uint32_t, 3>> triangles_;
  std::vector<std::array<float, 3>> centroids_;
};

}  // namespace kelvara::rendering::gpu
