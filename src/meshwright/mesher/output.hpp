// What a meshing run returns: the opaque, cutout and transparent layers, the atlas their texture
// coordinates point into, the animated textures the renderer animates in place, and the source's
// bounds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "meshwright/atlas/builder.hpp"
#include "meshwright/mesh_layer.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher {

struct AnimatedTextureExport {
  std::vector<std::uint8_t> png{};  // all frames, stacked
  std::optional<std::vector<std::uint32_t>> frames{};
  std::uint32_t frame_count = 1;
  std::uint32_t frametime = 1;
  std::uint32_t frame_width = 0;
  std::uint32_t frame_height = 0;
  std::uint32_t atlas_x = 0;  // pixel position of the tile in the atlas
  std::uint32_t atlas_y = 0;
  bool interpolate = false;
};

// Merged quads of one texture and corner shading, drawn with their own repeating tile.
struct GreedyMaterial {
  std::string texture{};
  std::array<mesher::geometry::Mesh, 2> meshes{};  // opaque faces, then translucent ones
  std::vector<std::uint8_t> png{};                 // empty when the texture is missing
};

struct MesherOutput {
  mesh_output::MeshLayer opaque{};
  mesh_output::MeshLayer cutout{};
  mesh_output::MeshLayer transparent{};
  atlas::builder::TextureAtlas atlas{};
  std::vector<GreedyMaterial> greedy_materials{};
  std::vector<AnimatedTextureExport> animated_textures{};
  types::Bounds bounds{};
};

}  // namespace meshwright::mesher
