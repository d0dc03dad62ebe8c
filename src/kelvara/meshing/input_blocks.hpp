// Schematic blocks and entities as mesher input. A block state becomes an input block with the
// game's default state filled in under its own properties; an entity becomes a pseudo-block named
// "entity:" and its id (without "minecraft:"), whose properties carry what its data says about its
// look (facing, variant, colour, held item, pose, shown block, text, skin owner). The entity
// drawing code reads those properties alone, so their names and value forms are an interface.
//
//   InputBlock stairs = block_state_to_input_block(BlockState("minecraft:oak_stairs"));
//   stairs.properties.at("half");                           // "bottom", from the default state
//   InputBlock frame = entity_to_input_block(item_frame);   // "entity:item_frame", facing=up
#pragma once

#include <string>
#include <string_view>

#include "kelvara/block_state.hpp"
#include "kelvara/entity.hpp"
#include "meshwright/types/input_block.hpp"

namespace kelvara::meshing {

meshwright::types::InputBlock block_state_to_input_block(const block_state::BlockState& state);

meshwright::types::InputBlock entity_to_input_block(const entity::Entity& entity);

// "entity:" and the id with a leading "minecraft:" removed; other namespaces stay.
std::string entity_block_name(std::string_view id);

}  // namespace kelvara::meshing
