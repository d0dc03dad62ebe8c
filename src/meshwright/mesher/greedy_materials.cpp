// Greedy quads of a mesh builder, and the materials they leave a meshing run through.
#include <algorithm>
#include <cmath>

#include "meshwright/mesher/element.hpp"
#include "tervane_block_assets/texture.hpp"
#include "tervane_image/png.hpp"

namespace meshwright::mesher::element {
namespace {

using types::Direction;

std::array<std::array<float, 3>, 4> greedy_corners(const greedy::MergedQuad& q) {
  auto s = static_cast<float>(q.slice);
  float a = static_cast<float>(q.u) - 0.5f, b = static_cast<float>(q.u + q.width) - 0.5f;
  float c = static_cast<float>(q.v) - 0.5f, d = static_cast<float>(q.v + q.height) - 0.5f;
  float lo = s - 0.5f, hi = s + 0.5f;
  switch (q.direction) {
    case Direction::Down: return {{{a, lo, d}, {b, lo, d}, {b, lo, c}, {a, lo, c}}};
    case Direction::Up: return {{{a, hi, c}, {b, hi, c}, {b, hi, d}, {a, hi, d}}};
    case Direction::North: return {{{b, d, lo}, {a, d, lo}, {a, c, lo}, {b, c, lo}}};
    case Direction::South: return {{{a, d, hi}, {b, d, hi}, {b, c, hi}, {a, c, hi}}};
    case Direction::West: return {{{lo, d, a}, {lo, d, b}, {lo, c, b}, {lo, c, a}}};
    case Direction::East: return {{{hi, d, b}, {hi, d, a}, {hi, c, a}, {hi, c, b}}};
  }
  return {};
}

}  // namespace

// Appends the merged quads to the builder's mesh and records where each one starts. Resetting the
// mesher after the merge makes a second call do nothing.
void MeshBuilder::emit_greedy_quads() {
  if (!greedy_) return;
  auto quads = std::move(*greedy_).merge();
  greedy_.reset();
  constexpr std::array<std::uint8_t, 4> unshaded{3, 3, 3, 3};
  for (const auto& q : quads) {
    auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    // Must come before the vertices and indices are appended, as the current sizes are the quad's
    // start offsets.
    greedy_faces.push_back({q.texture, mesh.indices.size(), base, q.ao, q.translucent});
    auto points = greedy_corners(q);
    auto w = static_cast<float>(q.width), h = static_cast<float>(q.height);
    std::array<std::array<float, 2>, 4> uvs{{{0, 0}, {w, 0}, {w, h}, {0, h}}};
    std::array<float, 4> color{q.color[0] / 255.0f, q.color[1] / 255.0f, q.color[2] / 255.0f, q.color[3] / 255.0f};
    for (int i = 0; i < 4; ++i)
      mesh.vertices.push_back(
          {.position = points[i], .normal = types::normal(q.direction), .uv = uvs[i], .color = color});
    // Levels only choose the diagonal here and don't darken the vertex colors; the shading itself
    // is baked into the tile by bake_ao_into_tile.
    if (mesher_->config.ambient_occlusion && q.ao != unshaded) {
      mesh.add_quad_ao(base, base + 1, base + 2, base + 3, q.ao);
    } else {
      mesh.add_quad(base, base + 1, base + 2, base + 3);
    }
  }
}

// Copies each recorded quad into the mesh of its texture and ao pattern, at slot 1 if translucent
// and slot 0 otherwise. It only adds to the map, so several meshes can be gathered in one.
void accumulate_greedy_materials(const geometry::Mesh& mesh, const std::vector<GreedyFaceMapping>& faces,
                                 GreedyMaterialMap& materials) {
  for (const auto& face : faces) {
    // A mapping that reaches past the end of the mesh is skipped. The vertex start is widened
    // before the addition so that it can't wrap in 32 bits.
    if (std::size_t{face.vertex_start} + 4 > mesh.vertices.size() || face.index_start + 6 > mesh.indices.size())
      continue;
    auto& target = materials[{face.texture, face.ao}][face.translucent ? 1 : 0];
    // Taken before the four vertices are pushed, so it is the new index of the quad's first
    // corner.
    auto base = static_cast<std::uint32_t>(target.vertices.size());
    for (std::uint32_t k = 0; k < 4; ++k) target.vertices.push_back(mesh.vertices[face.vertex_start + k]);
    append_rebased_quad(mesh, face.index_start, face.vertex_start, base, target.indices);
  }
}

// Multiplies an RGBA tile by a factor interpolated between its four corners and returns it as PNG.
// The levels run from the top left corner through top right and bottom right to bottom left. It
// fails if the buffer doesn't hold exactly four bytes per pixel or if encoding fails.
Result<std::vector<std::uint8_t>> bake_ao_into_tile(const std::vector<std::uint8_t>& pixels, std::uint32_t width,
                                                    std::uint32_t height, const std::array<std::uint8_t, 4>& levels,
                                                    float strength) {
  if (pixels.size() != std::size_t{width} * height * 4)
    return std::unexpected(MesherError{MesherError::Kind::Image, "Failed to create image buffer for AO baking"});
  std::array<float, 4> f{};
  // Level 3 leaves a corner as it is, and level 0 darkens it by the full strength: 0.4 gives a
  // factor of 0.6.
  for (int i = 0; i < 4; ++i) f[i] = 1 - strength * (1 - levels[i] / 3.0f);
  tervane_block_assets::Image tile{.width = width, .height = height, .pixels = pixels};
  for (std::uint32_t j = 0; j < height; ++j)
    for (std::uint32_t i = 0; i < width; ++i) {
      // Dividing by width - 1 puts the first and last columns exactly on the corners' values; the
      // lower bound of 1 avoids dividing by zero for a tile one pixel wide.
      float s = static_cast<float>(i) / static_cast<float>(std::max<std::uint32_t>(width - 1, 1));
      float t = static_cast<float>(j) / static_cast<float>(std::max<std::uint32_t>(height - 1, 1));
      float factor = f[0] * (1 - s) * (1 - t) + f[1] * s * (1 - t) + f[2] * s * t + f[3] * (1 - s) * t;
      std::size_t at = (std::size_t{j} * width + i) * 4;
      for (int c = 0; c < 3; ++c)
        tile.pixels[at + c] = static_cast<std::uint8_t>(std::min(255.0f, std::round(tile.pixels[at + c] * factor)));
    }
  auto png = tervane_image::encode_png(tile.width, tile.height, tile.pixels);
  if (!png) return std::unexpected(MesherError{MesherError::Kind::Image, "Failed to encode AO-baked tile as PNG"});
  return std::move(*png);
}

// Makes one material per texture and ao pattern. A texture that is not in the pack, or a failed
// encoding, leaves the png empty, but the material and its meshes are still returned.
std::vector<GreedyMaterial> finalize_greedy_materials(GreedyMaterialMap materials,
                                                      const resource_pack::ResourcePack& pack, float ao_strength) {
  std::vector<GreedyMaterial> out;
  for (auto& [key, meshes] : materials) {
    const auto& [texture, ao] = key;
    GreedyMaterial material{.texture = texture, .meshes = std::move(meshes)};
    if (const auto* data = pack.get_texture(texture)) {
      auto frame = data->first_frame();
      // Fully unshaded tiles would be multiplied by 1 throughout, so the first frame is encoded as
      // it is.
      if (ao == std::array<std::uint8_t, 4>{3, 3, 3, 3}) {
        if (auto png = frame.to_png()) material.png = std::move(*png);
      } else if (auto png = bake_ao_into_tile(frame.pixels, frame.width, frame.height, ao, ao_strength)) {
        material.png = std::move(*png);
      }
    }
    out.push_back(std::move(material));
  }
  return out;
}

}  // namespace meshwright::mesher::element
