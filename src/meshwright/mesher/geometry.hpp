// Vertices and the triangle mesh every quad of a meshing run is written into. A quad is four
// consecutive vertices and six indices; a block at (x, y, z) spans x - 0.5 to x + 0.5.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace meshwright::mesher::geometry {

struct Vertex {
  std::array<float, 3> position{};
  std::array<float, 3> normal{};
  std::array<float, 2> uv{};               // within the face's own texture until the layer split
  std::array<float, 4> color{1, 1, 1, 1};  // tint x ambient occlusion x light
  bool operator==(const Vertex&) const = default;
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;

  void add_quad(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, std::uint32_t i3);
  // Cuts the quad along the diagonal that keeps occlusion shading smooth: along i1-i3 when the
  // corners 0 and 2 are lighter than 1 and 3 together.
  void add_quad_ao(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, std::uint32_t i3,
                   const std::array<std::uint8_t, 4>& levels);
};

}  // namespace meshwright::mesher::geometry
