/*
 * Appends the six indices of a quad as two triangles, wound the same way whichever diagonal
 * divides them.
 */
#include "meshwright/mesher/geometry.hpp"

namespace meshwright::mesher::geometry {

void Mesh::add_quad(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, std::uint32_t i3) {
  indices.insert(indices.end(), {i0, i2, i1, i0, i3, i2});
}

void Mesh::add_quad_ao(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, std::uint32_t i3,
                       const std::array<std::uint8_t, 4>& levels) {
  // A tie keeps the i0-i2 cut; levels {3, 3, 3, 0} give 6 > 3 and cut along i1-i3.
  if (levels[0] + levels[2] > levels[1] + levels[3]) {
    indices.insert(indices.end(), {i1, i0, i3, i1, i3, i2});
  } else {
    add_quad(i0, i1, i2, i3);
  }
}

}  // namespace meshwright::mesher::geometry
