// Drawing a bound bindings-table row: facing and transform matrices, layer and texture choice,
// poses, baby and renderer scaling, bone conversion, overlays, armour and tints. The result is
// entity geometry in block units local to the block; the block mesher shifts it into place.
//
//   auto bound = bindings::find_for(pack.entity_looks, block);
//   if (bound) if (auto geometry = render::draw(pack, *bound, render::Look{})) sink(*geometry);
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "meshwright/mesher/entity/bindings.hpp"
#include "meshwright/mesher/entity/model.hpp"

namespace meshwright::mesher::entity::render {

using model::EntityGeometry;
using model::Mat4;

// Extra inputs of one draw; the block mesher fills it for composed kinds.
struct Look {
  std::optional<std::string> texture;  // replaces the texture of every base layer
  std::map<std::string, std::string> vars;
  std::map<std::string, std::string> bone_textures;
  std::optional<bool> see_through;
};

// The conversion context of one layer.
struct LayerView {
  std::optional<std::vector<std::string>> bones;
  bindings::PoseMap pose;
  std::map<std::string, model::Vec3> angles;  // degrees
  std::optional<std::map<std::string, float>> bone_scale;
  std::map<std::string, std::string> bone_textures;
  float inflate = 0;
};

// None when no base layer of the row resolves.
std::optional<EntityGeometry> draw(const resource_pack::ResourcePack& pack, const bindings::Bound& bound,
                                   const Look& look);
Mat4 facing(const bindings::Bound& bound);
Mat4 facing_matrix(const bindings::Bound& bound, const Look& look);
Mat4 steps_matrix(const std::vector<bindings::Step>& steps);
const tervane_block_assets::entity::EntityLayer* layer(const resource_pack::ResourcePack& pack,
                                                       const bindings::Bound& bound, const Look& look,
                                                       const bindings::LayerRef& reference);
// The first candidate the pack holds, else the first that expands at all.
std::optional<std::string> pick_texture(const resource_pack::ResourcePack& pack, const bindings::Bound& bound,
                                        const Look& look, const bindings::OneOrMany& candidates);
std::optional<std::string> row_texture(const resource_pack::ResourcePack& pack, const bindings::Bound& bound);
bool has_geometry(const resource_pack::ResourcePack& pack, const bindings::Bound& bound);
void tint(std::span<geometry::Vertex> vertices, const bindings::Bound& bound, const Look& look,
          const std::optional<std::string>& name);
model::EntityPart convert(const std::string& name, const tervane_block_assets::entity::Bone& bone,
                          const LayerView& view, bool parent_included);

// A dye name's colour; any other name gives white's.
std::array<std::uint8_t, 3> dye_diffuse(std::string_view name);

}  // namespace meshwright::mesher::entity::render

namespace meshwright::mesher::entity::armor {
// "minecraft:iron_leggings", "leggings" gives "entity/equipment/humanoid_leggings/iron".
std::optional<std::string> texture(std::string_view item, std::string_view slot);
// Up to three comma-separated numbers; unreadable or missing pieces are 0.
model::Vec3 parse_angles(std::string_view text);
}  // namespace meshwright::mesher::entity::armor
