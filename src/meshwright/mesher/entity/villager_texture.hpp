// Villager pictures: the base villager with its biome's clothes and its profession's over it.
//
//   auto picture = villager_texture::composite_villager_texture(pack, "plains", "farmer");
#pragma once

#include <optional>
#include <string_view>

#include "meshwright/resource_pack/resource_pack.hpp"

namespace meshwright::mesher::entity::villager_texture {

// None without the base villager; a missing type or profession layer is left out.
std::optional<resource_pack::TextureData> composite_villager_texture(const resource_pack::ResourcePack& pack,
                                                                     std::string_view type,
                                                                     std::string_view profession);
// Lays the layer over the picture (straight alpha), over the overlapping area only.
void alpha_over(resource_pack::TextureData& picture, const resource_pack::TextureData& layer);

}  // namespace meshwright::mesher::entity::villager_texture
