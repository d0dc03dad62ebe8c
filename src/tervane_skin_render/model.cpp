/*
 * Turns a box given in model units into twelve textured triangles in world space. boxed grows the
 * box, pairs the corners of its six faces with texel coordinates, poses each corner with posed and
 * splits each face in two. Both halves carry the same unit normal and texel rectangle, which the
 * rasteriser shades by and clamps its sampling to.
 */
#include "tervane_skin_render/model.hpp"

#include <algorithm>
#include <cmath>

namespace tervane_skin_render::model {
namespace {

// Turns about Y first, then Z, then X, and only then moves to the pivot, so p must be relative to
// the pivot. Another order of the turns would give another pose.
Vec3 posed(Vec3 p, const Pose& pose) {
  const float cy = std::cos(pose.yaw), sy = std::sin(pose.yaw);
  const float x1 = p[0] * cy + p[2] * sy;
  const float z1 = p[2] * cy - p[0] * sy;
  const float cr = std::cos(pose.roll), sr = std::sin(pose.roll);
  const float x2 = x1 * cr - p[1] * sr;
  const float y1 = p[1] * cr + x1 * sr;
  const float cp = std::cos(pose.pitch), sp = std::sin(pose.pitch);
  const float y2 = y1 * cp - z1 * sp;
  const float z2 = z1 * cp + y1 * sp;
  return {x2 + pose.px, y2 + pose.py, z2 + pose.pz};
}

// Values at or below zero become 0 before the cast, since converting a negative float to an
// unsigned integer is undefined.
std::uint32_t texel_bound(float value) {
  const float rounded = std::round(value);
  return rounded <= 0 ? 0u : static_cast<std::uint32_t>(rounded);
}

struct Corner {
  Vec3 at;
  Vec2 uv;
};

}  // namespace

void boxed(std::vector<Triangle>& triangles, Shape s, Pose pose, Vec3 origin, std::uint8_t source, bool cutout,
           float inflate, float scale) {
  const float x0 = origin[0] - inflate, x1 = origin[0] + s.w + inflate;
  const float y0 = origin[1] - inflate, y1 = origin[1] + s.h + inflate;
  const float z0 = origin[2] - inflate, z1 = origin[2] + s.d + inflate;
  const float u = s.u, v = s.v, w = s.w, h = s.h, d = s.d;
  using Quad = std::array<Corner, 4>;
  // Corners go round each face as its picture's top left, top right, bottom right and bottom left.
  // For the head, {8, 8, 8, 0, 0}, the +z face reads texels 8 to 16 both ways.
  const std::array<Quad, 6> faces{{
      {{{{x0, y1, z1}, {u + d, v + d}},
        {{x1, y1, z1}, {u + d + w, v + d}},
        {{x1, y0, z1}, {u + d + w, v + d + h}},
        {{x0, y0, z1}, {u + d, v + d + h}}}},
      {{{{x1, y1, z0}, {u + 2 * d + w, v + d}},
        {{x0, y1, z0}, {u + 2 * d + 2 * w, v + d}},
        {{x0, y0, z0}, {u + 2 * d + 2 * w, v + d + h}},
        {{x1, y0, z0}, {u + 2 * d + w, v + d + h}}}},
      {{{{x0, y1, z0}, {u, v + d}},
        {{x0, y1, z1}, {u + d, v + d}},
        {{x0, y0, z1}, {u + d, v + d + h}},
        {{x0, y0, z0}, {u, v + d + h}}}},
      {{{{x1, y1, z1}, {u + d + w, v + d}},
        {{x1, y1, z0}, {u + 2 * d + w, v + d}},
        {{x1, y0, z0}, {u + 2 * d + w, v + d + h}},
        {{x1, y0, z1}, {u + d + w, v + d + h}}}},
      {{{{x0, y1, z0}, {u + d, v}},
        {{x1, y1, z0}, {u + d + w, v}},
        {{x1, y1, z1}, {u + d + w, v + d}},
        {{x0, y1, z1}, {u + d, v + d}}}},
      {{{{x0, y0, z1}, {u + d + w, v}},
        {{x1, y0, z1}, {u + d + 2 * w, v}},
        {{x1, y0, z0}, {u + d + 2 * w, v + d}},
        {{x0, y0, z0}, {u + d + w, v + d}}}},
  }};
  for (const Quad& face : faces) {
    std::array<Vec3, 4> p{};
    std::array<Vec2, 4> t{};
    for (std::size_t i = 0; i < 4; ++i) {
      p[i] = posed(face[i].at, pose);
      t[i] = {face[i].uv[0] * scale, face[i].uv[1] * scale};
    }
    // Left edge cross top edge points out of the box with this corner order: for the unturned +z
    // face, (0, -h, 0) × (w, 0, 0) is (0, 0, wh).
    const Vec3 da{p[3][0] - p[0][0], p[3][1] - p[0][1], p[3][2] - p[0][2]};
    const Vec3 ba{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    Vec3 normal{da[1] * ba[2] - da[2] * ba[1], da[2] * ba[0] - da[0] * ba[2], da[0] * ba[1] - da[1] * ba[0]};
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (length > 0) {
      for (float& c : normal) c /= length;
    }
    float umin = t[0][0], umax = t[0][0], vmin = t[0][1], vmax = t[0][1];
    for (const Vec2& c : t) {
      umin = std::min(umin, c[0]);
      umax = std::max(umax, c[0]);
      vmin = std::min(vmin, c[1]);
      vmax = std::max(vmax, c[1]);
    }
    const std::array<std::uint32_t, 4> rect{texel_bound(umin), texel_bound(vmin), texel_bound(umax), texel_bound(vmax)};
    triangles.push_back({rect, {t[0], t[1], t[2]}, {p[0], p[1], p[2]}, normal, source, cutout});
    triangles.push_back({rect, {t[0], t[2], t[3]}, {p[0], p[2], p[3]}, normal, source, cutout});
  }
}

}  // namespace tervane_skin_render::model
