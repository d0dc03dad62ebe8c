/*
 * Moves finished geometry in place, one vertex at a time, leaving faces and indices as they are.
 */
#include "meshwright/mesher/entity/placed.hpp"

#include <cmath>

namespace meshwright::mesher::entity::placed {

model::Vec3 normalised(const model::Vec3& direction) {
  const float length_squared = direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
  const float inverse = 1.0f / std::sqrt(length_squared);
  // A zero vector gives an infinite inverse and an overflowing length gives 0; both end as the
  // zero vector, so no infinite or NaN normal gets out.
  if (!std::isfinite(inverse) || inverse <= 0) return {0, 0, 0};
  return {direction[0] * inverse, direction[1] * inverse, direction[2] * inverse};
}

void transform(model::EntityGeometry& geometry, const model::Mat4& matrix) {
  for (auto& vertex : geometry.vertices) {
    vertex.position = matrix.point(vertex.position);
    vertex.normal = normalised(matrix.direction(vertex.normal));
  }
}

}  // namespace meshwright::mesher::entity::placed
