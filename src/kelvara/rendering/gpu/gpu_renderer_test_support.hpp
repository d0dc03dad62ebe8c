// Meshes, cameras and colour arithmetic the renderer's tests share.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kelvara/rendering/camera.hpp"
#include "kelvara/rendering/gpu/gpu_renderer.hpp"
#include "meshwright/mesh_output.hpp"

namespace kelvara::rendering::gpu::testing {

using meshwright::mesh_output::MeshLayer;
using meshwright::mesh_output::MeshOutput;
using Pixel = std::array<int, 4>;

// A quad of four corners, counter-clockwise seen from the side it faces, with one normal and
// one vertex colour, its texture coordinates over the whole atlas.
inline void add_quad(MeshLayer& layer, const std::array<Vec3, 4>& corners, const Vec3& normal,
                     const std::array<float, 4>& colour = {1, 1, 1, 1}) {
  const auto base = static_cast<std::uint32_t>(layer.positions.size());
  const std::array<std::array<float, 2>, 4> uvs{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
  for (std::size_t i = 0; i < 4; ++i) {
    layer.positions.push_back(corners[i]);
    layer.normals.push_back(normal);
    layer.uvs.push_back(uvs[i]);
    layer.colors.push_back(colour);
  }
  for (const std::uint32_t i : {0U, 1U, 2U, 0U, 2U, 3U}) layer.indices.push_back(base + i);
}

// The six faces of the block in `cell` (it spans cell - 0.5 to cell + 0.5 on each axis).
inline void add_cube(MeshLayer& layer, const std::array<int, 3>& cell, float half = 0.5F,
                     const std::array<float, 4>& colour = {1, 1, 1, 1}) {
  const std::array<Vec3, 6> normals{{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
  for (const Vec3& n : normals) {
    // Two axes across the face whose cross product is the normal: counter-clockwise from outside.
    const Vec3 u = n[0] != 0 ? Vec3{0, 0, -n[0]} : (n[1] != 0 ? Vec3{1, 0, 0} : Vec3{n[2], 0, 0});
    const Vec3 v{n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    std::array<Vec3, 4> corners{};
    const std::array<std::array<float, 2>, 4> signs{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    for (std::size_t k = 0; k < 4; ++k) {
      for (std::size_t i = 0; i < 3; ++i) {
        corners[k][i] = static_cast<float>(cell[i]) + half * (n[i] + signs[k][0] * u[i] + signs[k][1] * v[i]);
      }
    }
    add_quad(layer, corners, n, colour);
  }
}

// A wall facing +z at depth `z`, `half` units to each side of the axis.
inline std::array<Vec3, 4> wall(float z, float half = 50) {
  return {{{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}}};
}

// A mesh whose atlas is one texel.
inline MeshOutput one_texel_mesh(std::array<std::uint8_t, 4> texel) {
  MeshOutput mesh;
  mesh.atlas.width = 1;
  mesh.atlas.height = 1;
  mesh.atlas.data.assign(texel.begin(), texel.end());
  mesh.bounds.min = {-1, -1, -1};
  mesh.bounds.max = {1, 1, 1};
  return mesh;
}

// Orbiting the origin from +z, the box -1..1 framed: a wall at z = 0.5 fills the picture.
inline RenderCamera front_camera(std::optional<std::array<float, 4>> background = std::nullopt) {
  RenderCamera camera;
  camera.view.target = Vec3{0, 0, 0};
  camera.view.background = background;
  return camera;
}

inline float to_linear(std::uint8_t encoded) {
  const float c = static_cast<float>(encoded) / 255.0F;
  return c <= 0.04045F ? c / 12.92F : std::pow((c + 0.055F) / 1.055F, 2.4F);
}

inline int to_srgb(float linear) {
  const float c = std::clamp(linear, 0.0F, 1.0F);
  const float encoded = c <= 0.0031308F ? c * 12.92F : 1.055F * std::pow(c, 1.0F / 2.4F) - 0.055F;
  return static_cast<int>(std::lround(encoded * 255.0F));
}

inline Pixel pixel_at(const std::vector<std::uint8_t>& picture, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * width + x) * 4;
  return {picture[at], picture[at + 1], picture[at + 2], picture[at + 3]};
}

inline bool near_pixel(const Pixel& a, const Pixel& b, int tolerance = 1) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  }
  return true;
}

// The lighting the shader gives a face with normal `n` under the default camera's light.
inline float lighting(const Vec3& n, float ambient = 0.4F, float intensity = 1.0F) {
  const Vec3 light{0.3F, 1.0F, 0.5F};
  const float length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
  const float dot = (n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / length;
  return ambient + (1.0F - ambient) * intensity * std::max(dot, 0.0F);
}

inline Pixel encoded(const std::array<float, 3>& linear, int alpha = 255) {
  return {to_srgb(linear[0]), to_srgb(linear[1]), to_srgb(linear[2]), alpha};
}

// The lit colour of a one-texel face, linear.
inline std::array<float, 3> lit(std::array<std::uint8_t, 4> texel, const Vec3& n) {
  const float l = lighting(n);
  return {to_linear(texel[0]) * l, to_linear(texel[1]) * l, to_linear(texel[2]) * l};
}

inline constexpr std::uint32_t picture_width = 64;
inline constexpr std::uint32_t picture_height = 48;

}  // namespace kelvara::rendering::gpu::testing
