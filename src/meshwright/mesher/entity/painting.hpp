// Paintings: a board 1/16 block thick, the variant's picture on the front and the pack's
// painting back on the back and the edges, one block cell at a time.
//
//   auto board = painting::geometry(pack, bound, render::facing(bound) * render::steps_matrix(steps));
#pragma once

#include <array>
#include <optional>
#include <string>

#include "meshwright/mesher/entity/bindings.hpp"
#include "meshwright/mesher/entity/model.hpp"
#include "meshwright/resource_pack/resource_pack.hpp"

namespace meshwright::mesher::entity::painting {

using Corners = std::array<model::Vec3, 4>;
using Coordinates = std::array<std::array<float, 2>, 4>;

// None without the "variant" variable or for a variant the pack lacks.
std::optional<model::EntityGeometry> geometry(const resource_pack::ResourcePack& pack, const bindings::Bound& bound,
                                              const model::Mat4& matrix);
// Appends one quad through the matrix, wound to agree with its transformed normal.
void face(model::EntityGeometry& out, const model::Mat4& matrix, const Corners& corners, const Coordinates& coordinates,
          const model::Vec3& normal, const std::string& texture, bool see_through);

}  // namespace meshwright::mesher::entity::painting
