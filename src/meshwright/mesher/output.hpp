// What a meshing run returns: the opaque, cutout and transparent layers, the atlas their texture
// coordinates point into, the animated textures the renderer animates in place, and the source's
// bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "meshwright/atlas/builder.hpp"
#include "meshwright/mesh_output.hpp"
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

struct MesherOutput {
  mesh_output::MeshLayer opaque{};
  mesh_output::MeshLayer cutout{};
  mesh_output::MeshLayer transparent{};
  atlas::builder::TextureAtlas atlas{};
  std::vector<AnimatedTextureExport> animated_textures{};
  types::Bounds bounds{};
};

}  // namespace meshwright::mesher
