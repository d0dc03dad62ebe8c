// The block assets a loaded schematic is meshed with: one mesher resource pack made from a baked
// pack and the entity geometry of its game version. Each meshing run clones the pack from here.
//
//   auto source = ResourcePackSource::from_baked(baked, std::move(layers));
//   auto mesh = to_mesh(schematic, source, options);
#pragma once

#include "meshwright/resource_pack/resource_pack.hpp"
#include "tervane_block_assets/entity/entity_bundle.hpp"
#include "tervane_block_assets/pack.hpp"

namespace kelvara::meshing {

struct ResourcePackSource {
  meshwright::resource_pack::ResourcePack pack;

  static ResourcePackSource from_baked(const tervane_block_assets::BakedPack& baked,
                                       tervane_block_assets::entity::EntityLayers layers);
};

}  // namespace kelvara::meshing
