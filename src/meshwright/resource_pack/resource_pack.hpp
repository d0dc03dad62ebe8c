// The mesher's read-only asset store: blockstates, models and textures keyed by namespace and
// path, colormap samples, paintings, and the entity geometry of one game version. Built once from
// a baked pack (`from_baked`, then `with_entity_layers`), then only read, by any number of
// threads at once; queries keep no caches and take no locks.
//
//   ResourcePack pack = ResourcePack::from_baked(baked).with_entity_layers(layers);
//   const TextureData* stone = pack.get_texture("block/stone");   // = "minecraft:block/stone"
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "meshwright/resource_pack/blockstate.hpp"
#include "meshwright/resource_pack/model.hpp"
#include "meshwright/resource_pack/texture.hpp"
#include "tervane_block_assets/entity/entity_bundle.hpp"
#include "tervane_block_assets/pack.hpp"

namespace meshwright::resource_pack {

// Transparent string hashing so that lookups by a borrowed slice allocate nothing.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;
template <class T>
using Namespaced = TextMap<TextMap<T>>;

// Namespace and path: split at the first colon; no colon means "minecraft".
std::pair<std::string_view, std::string_view> split_name(std::string_view name);

class ResourcePack {
 public:
  Namespaced<BlockstateDefinition> blockstates;
  Namespaced<BlockModel> models;
  Namespaced<TextureData> textures;
  TextMap<std::array<std::uint8_t, 3>> tint_samples;
  TextMap<tervane_block_assets::entity::EntityLayer> entity_layers;
  TextMap<tervane_block_assets::entity::EntityLook> entity_looks;
  TextMap<tervane_block_assets::PaintingVariant> paintings;

  static ResourcePack from_baked(const tervane_block_assets::BakedPack& baked);
  // Replaces (does not merge) the entity layers and looks.
  ResourcePack with_entity_layers(tervane_block_assets::entity::EntityLayers layers) &&;

  void add_blockstate(std::string_view ns, std::string_view path, BlockstateDefinition definition);
  void add_model(std::string_view ns, std::string_view path, BlockModel model);
  void add_texture(std::string_view ns, std::string_view path, TextureData texture);

  const BlockstateDefinition* get_blockstate(std::string_view name) const;
  const BlockModel* get_model(std::string_view name) const;
  // Retries once under the canonical name of an old entity texture.
  const TextureData* get_texture(std::string_view name) const;
};

namespace baked {
BlockstateDefinition blockstate_of(const tervane_block_assets::BakedBlockstate& blockstate);
ModelVariant variant_of(const tervane_block_assets::BakedVariant& variant);
MultipartCase case_of(const tervane_block_assets::BakedCase& baked_case);
MultipartCondition condition_of(const tervane_block_assets::Condition& condition);
BlockModel model_of(const tervane_block_assets::BakedModel& model);
ModelElement element_of(const tervane_block_assets::BakedElement& element);
}  // namespace baked

}  // namespace meshwright::resource_pack
