// The public result of a meshing run, as the scene takes it: the three layers, the atlas, the
// greedy materials with their meshes as layers, the animated textures and the source's bounds.
//
//   auto output = mesher.mesh(source);                         // Result<MesherOutput>
//   MeshOutput drawable = MeshOutput::from(std::move(*output));
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "meshwright/atlas/builder.hpp"
#include "meshwright/mesh_layer.hpp"
#include "meshwright/mesher/output.hpp"

namespace meshwright::mesh_output {

struct GreedyMaterialOutput {
  std::string texture{};
  MeshLayer opaque{};  // texture coordinates count whole blocks: the tile repeats
  MeshLayer translucent{};
  std::vector<std::uint8_t> png{};
};

struct MeshOutput {
  MeshLayer opaque{};
  MeshLayer cutout{};
  MeshLayer transparent{};
  atlas::builder::TextureAtlas atlas{};
  std::vector<GreedyMaterialOutput> greedy_materials{};
  std::vector<mesher::AnimatedTextureExport> animated_textures{};
  types::Bounds bounds{};

  static MeshOutput from(mesher::MesherOutput output);
};

}  // namespace meshwright::mesh_output
