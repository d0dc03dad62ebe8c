/*
 * Builds a painting as a thin slab centred on the origin of its own space. geometry() looks the
 * variant up in the pack, then sends the picture, the back cells and the rim strips through
 * face(), which applies the matrix and appends one quad. Corners may be listed in either
 * direction, as face() settles the winding from the normal it is given.
 */
#include "meshwright/mesher/entity/painting.hpp"

#include "meshwright/mesher/entity/placed.hpp"

namespace meshwright::mesher::entity::painting {
namespace {

using model::Vec3;

Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void face(model::EntityGeometry& out, const model::Mat4& matrix, const Corners& corners, const Coordinates& coordinates,
          const Vec3& normal, const std::string& texture, bool see_through) {
  // Winding is tested after the transform: the cross product of two edges from corner 0 points
  // against n when the order runs the wrong way.
  Corners p;
  for (std::size_t i = 0; i < 4; ++i) p[i] = matrix.point(corners[i]);
  const Vec3 n = placed::normalised(matrix.direction(normal));
  // A mirroring matrix turns the winding over; put it back so it agrees with the normal.
  const bool reversed = dot(cross(minus(p[1], p[0]), minus(p[2], p[0])), n) < 0;
  static constexpr std::array<std::size_t, 4> forward{0, 1, 2, 3};
  // Corner 0 stays first and each corner keeps its own texture point, so reversing the order does
  // not flip the picture.
  static constexpr std::array<std::size_t, 4> backward{0, 3, 2, 1};
  const auto& order = reversed ? backward : forward;
  auto base = static_cast<std::uint32_t>(out.vertices.size());
  for (std::size_t i : order) {
    geometry::Vertex vertex;
    vertex.position = p[i];
    vertex.normal = n;
    vertex.uv = coordinates[i];
    out.vertices.push_back(vertex);
  }
  out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  out.faces.push_back({texture, see_through});
}

std::optional<model::EntityGeometry> geometry(const resource_pack::ResourcePack& pack, const bindings::Bound& bound,
                                              const model::Mat4& matrix) {
  auto variant = bound.var("variant");
  if (!variant) return std::nullopt;
  // A bare name such as "kebab" is looked up as "minecraft:kebab"; a name with a colon stays as it
  // is.
  if (variant->find(':') == std::string::npos) variant = "minecraft:" + *variant;
  auto found = pack.paintings.find(*variant);
  if (found == pack.paintings.end()) return std::nullopt;
  const auto& painting = found->second;
  const auto w = static_cast<float>(painting.width);
  const auto h = static_cast<float>(painting.height);
  constexpr float front = -1.0f / 32, back = 1.0f / 32, edge = 1.0f / 16;

  model::EntityGeometry out;
  // The picture is one quad facing -z, with u = 0 at the +x end, the left for a viewer in front.
  // Added before the loops, it is face 0 and is there even for a width or height of 0.
  face(out, matrix, {{{w / 2, -h / 2, front}, {-w / 2, -h / 2, front}, {-w / 2, h / 2, front}, {w / 2, h / 2, front}}},
       {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}}, {0, 0, -1}, painting.texture, false);
  const std::string backing = "minecraft:painting/back";
  for (std::uint32_t i = 0; i < painting.width; ++i) {
    // A width of 4 puts the low-x edges of the cells at -2, -1, 0 and 1.
    const float xa = -w / 2 + static_cast<float>(i), xb = xa + 1;
    for (std::uint32_t j = 0; j < painting.height; ++j) {
      const float ya = -h / 2 + static_cast<float>(j), yb = ya + 1;
      face(out, matrix, {{{xa, ya, back}, {xb, ya, back}, {xb, yb, back}, {xa, yb, back}}},
           {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}}, {0, 0, 1}, backing, false);
      // Rim strips take a 1/16 slice of the backing texture, matching the slab's thickness.
      const Coordinates across{{{0, 0}, {1, 0}, {1, edge}, {0, edge}}};
      // As listed, the top and +x strips wind against their normals even under the identity
      // matrix; face() reverses them.
      if (j + 1 == painting.height)
        face(out, matrix, {{{xa, yb, front}, {xb, yb, front}, {xb, yb, back}, {xa, yb, back}}}, across, {0, 1, 0},
             backing, false);
      if (j == 0)
        face(out, matrix, {{{xa, ya, front}, {xb, ya, front}, {xb, ya, back}, {xa, ya, back}}}, across, {0, -1, 0},
             backing, false);
      const Coordinates down{{{0, 0}, {edge, 0}, {edge, 1}, {0, 1}}};
      if (i + 1 == painting.width)
        face(out, matrix, {{{xb, ya, front}, {xb, ya, back}, {xb, yb, back}, {xb, yb, front}}}, down, {1, 0, 0},
             backing, false);
      if (i == 0)
        face(out, matrix, {{{xa, ya, front}, {xa, ya, back}, {xa, yb, back}, {xa, yb, front}}}, down, {-1, 0, 0},
             backing, false);
    }
  }
  return out;
}

}  // namespace meshwright::mesher::entity::painting
