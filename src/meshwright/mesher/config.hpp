// The mesher's settings and the `Mesher` that pairs them with a resource pack. A `Mesher` is
// immutable while it meshes and may serve any number of runs.
//
//   MesherConfig config = MesherConfig::make_default();
//   config.cull_hidden_faces = scene.cull;
//   Mesher mesher = Mesher::with_config(pack, config);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "meshwright/atlas/builder.hpp"
#include "meshwright/error.hpp"
#include "meshwright/mesher/output.hpp"
#include "meshwright/mesher/tint.hpp"
#include "meshwright/resource_pack/resource_pack.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher {

struct MesherConfig {
  std::optional<atlas::builder::TextureAtlas> atlas{};  // a ready atlas to start from
  tint::TintProvider tint_provider = tint::TintProvider::make();
  std::uint32_t atlas_max_size = 4096;
  std::uint32_t atlas_padding = 1;
  float ao_strength = 0.4f;
  bool cull_hidden_faces = true;
  bool include_air = false;
  bool skip_enclosed = true;
  bool greedy_meshing = false;
  bool ambient_occlusion = true;
  bool block_light = false;
  bool sky_light = false;
  bool particles = true;
  std::uint8_t exempt_axis = 255;  // 0 x, 1 y, 2 z: faces along it are never culled; 255 none
  std::uint8_t sky_light_level = 15;

  static MesherConfig make_default() { return {}; }
  // Fixed colours of the named biome, kept whatever colormaps the pack holds.
  MesherConfig with_biome(std::string_view biome) && {
    tint_provider = tint::TintProvider{tint::TintColors::for_biome(biome), false};
    return std::move(*this);
  }
};

struct Mesher {
  MesherConfig config;
  resource_pack::ResourcePack resource_pack;

  static Mesher with_config(resource_pack::ResourcePack pack, MesherConfig config) {
    config.tint_provider.sample_colormaps(pack);
    return Mesher{std::move(config), std::move(pack)};
  }

  // Meshes every block of the source: in one builder, or in parallel chunks from 50,000 blocks.
  // The first block that fails ends the run with its error.
  Result<MesherOutput> mesh(const types::BlockSource& source) const;
  // Frees `blocks` once every block is meshed, before the layers are put together.
  Result<MesherOutput> mesh_blocks_internal(std::vector<std::pair<types::BlockPosition, const types::InputBlock*>> blocks,
                                            const types::Bounds& bounds) const;
  // The pack's animated textures that have a tile in the atlas, by name.
  static std::vector<AnimatedTextureExport> collect_animated_textures(const resource_pack::ResourcePack& pack,
                                                                      const atlas::builder::TextureAtlas& atlas);
};

// Blocks per chunk of a chunked run over `threads` pool threads.
std::size_t chunk_size(std::size_t blocks, std::size_t threads);

// Names of the blocks the pack cannot draw (their state or model does not resolve), sorted.
std::vector<std::string> undrawable_blocks(const resource_pack::ResourcePack& pack,
                                           const std::vector<types::InputBlock>& blocks);

}  // namespace meshwright::mesher
