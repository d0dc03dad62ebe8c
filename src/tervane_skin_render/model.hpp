// The triangles of the player model: boxes in the game's texture layout, posed about a pivot.
//
//   std::vector<model::Triangle> triangles;
//   model::boxed(triangles, {8, 8, 8, 0, 0}, {0, 0, 0, 0, 24, 0}, {-4, 0, -4}, 0, false, 0, 1);
//
// Lengths are model units (one texel of a 64-pixel-wide skin); texture coordinates are texels
// of the picture after `scale`.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tervane_skin_render::model {

using Vec3 = std::array<float, 3>;
using Vec2 = std::array<float, 2>;

// Which picture textures a triangle.
enum Source : std::uint8_t { skin_source = 0, cape_source = 1, no_source = 2 };

struct Triangle {
  // The texel rectangle of the triangle's face: u min, v min, u max, v max (max exclusive).
  std::array<std::uint32_t, 4> rect{};
  std::array<Vec2, 3> uv{};
  std::array<Vec3, 3> corners{};
  Vec3 normal{};
  std::uint8_t source = no_source;
  // Texels with alpha 25 or less are not drawn.
  bool cutout = false;
};

// Box size and texture origin.
struct Shape {
  float w, h, d, u, v;
};

// Angles in radians about Y, X and Z, and the pivot they turn about.
struct Pose {
  float yaw, pitch, roll;
  float px, py, pz;
};

// Appends the 12 triangles of one box. `origin` is the box's minimum corner relative to the
// pivot; `inflate` grows the box without moving its texture coordinates.
void boxed(std::vector<Triangle>& triangles, Shape shape, Pose pose, Vec3 origin, std::uint8_t source, bool cutout,
           float inflate, float scale);

}  // namespace tervane_skin_render::model
