// The mesher's settings and the `Mesher` that pairs them with a resource pack. A `Mesher` is
// immutable while it meshes and may serve any number of runs.
//
//   MesherConfig config = MesherConfig::make_default();
//   config.cull_hidden_faces = scene.cull;
//   Mesher mesher = Mesher::with_config(pack, config);
#pragma once

#include <cstdint>

#include "meshwright/resource_pack/resource_pack.hpp"

namespace meshwright::mesher {

struct MesherConfig {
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
};

struct Mesher {
  MesherConfig config;
  resource_pack::ResourcePack resource_pack;

  static Mesher with_config(resource_pack::ResourcePack pack, MesherConfig config) {
    return Mesher{std::move(config), std::move(pack)};
  }
};

}  // namespace meshwright::mesher
