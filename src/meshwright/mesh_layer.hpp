// One drawable layer of the mesher's result as parallel arrays (positions, normals, atlas
// coordinates, colours) with 32-bit triangle indices. Invariant: the four attribute lists have
// one length, and every index is below it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "meshwright/mesher/geometry.hpp"

namespace meshwright::mesh_output {

struct MeshLayer {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;
  std::vector<std::array<float, 2>> uvs;
  std::vector<std::array<float, 4>> colors;
  std::vector<std::uint32_t> indices;

  // Appends `other`, its indices shifted past this layer's vertices.
  void merge(const MeshLayer& other);
  bool operator==(const MeshLayer&) const = default;
};

MeshLayer mesh_to_layer(const mesher::geometry::Mesh& mesh);

}  // namespace meshwright::mesh_output
