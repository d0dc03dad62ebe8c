// Placing finished entity geometry: every position through a matrix, every normal through its
// rotation part, renormalised.
#pragma once

#include "meshwright/mesher/entity/model.hpp"

namespace meshwright::mesher::entity::placed {

// The direction scaled to length one; zero when that is not possible.
model::Vec3 normalised(const model::Vec3& direction);
// Positions by the matrix (w = 1), normals by its upper 3 x 3, renormalised.
void transform(model::EntityGeometry& geometry, const model::Mat4& matrix);

}  // namespace meshwright::mesher::entity::placed
