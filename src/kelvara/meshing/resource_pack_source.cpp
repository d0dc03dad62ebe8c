/*
 * Makes the mesher's pack from a baked pack taken by const reference, then moves the caller's
 * entity layers into it.
 */
#include "kelvara/meshing/resource_pack_source.hpp"

#include <utility>

namespace kelvara::meshing {

ResourcePackSource ResourcePackSource::from_baked(const tervane_block_assets::BakedPack& baked,
                                                  tervane_block_assets::entity::EntityLayers layers) {
  return {meshwright::resource_pack::ResourcePack::from_baked(baked).with_entity_layers(std::move(layers))};
}

}  // namespace kelvara::meshing
