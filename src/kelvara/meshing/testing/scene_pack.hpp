// The mesher's tiny test pack with entity looks and layers for arrows, zombies and paintings, and
// item frames, for the tests that mesh a schematic's entities.
#pragma once

#include <string>
#include <vector>

#include "kelvara/meshing/resource_pack_source.hpp"
#include "meshwright/testing/entity_pack.hpp"

namespace kelvara::meshing::testing {

inline tervane_block_assets::entity::EntityLook look(std::vector<std::string> renderer, std::vector<std::string> layers,
                                                     std::string texture) {
  tervane_block_assets::entity::EntityLook out;
  out.renderer = std::move(renderer);
  out.layers = std::move(layers);
  out.texture = std::move(texture);
  return out;
}

inline ResourcePackSource scene_pack() {
  auto pack = meshwright::testing::entity_pack();
  pack.entity_layers.emplace("minecraft:arrow#main", meshwright::testing::two_cube_layer());
  pack.entity_looks.emplace("minecraft:arrow", look({"ArrowRenderer"}, {"minecraft:arrow#main"},
                                                    "minecraft:textures/entity/projectiles/arrow.png"));
  pack.entity_looks.emplace("minecraft:zombie", look({"LivingEntityRenderer"}, {"minecraft:zombie#main"},
                                                     "minecraft:textures/entity/zombie/zombie.png"));
  pack.entity_looks.emplace("minecraft:painting", look({"PaintingRenderer"}, {}, ""));
  pack.paintings.emplace("minecraft:kebab", tervane_block_assets::PaintingVariant{1, 1, "minecraft:painting/kebab"});
  // An item frame drawn as a stone cube.
  pack.add_blockstate("minecraft", "item_frame",
                      {meshwright::resource_pack::BlockstateDefinition::Variants{
                          {"map=false", {meshwright::resource_pack::ModelVariant{.model = "block/stone"}}}}});
  return ResourcePackSource{std::move(pack)};
}

}  // namespace kelvara::meshing::testing
