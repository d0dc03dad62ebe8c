// What an entity's data says about its look, read for the mesher: the direction a hanging entity
// faces, boolean flags, the variant properties of the entity pseudo-block, and entity values as
// JSON. Data of an unexpected kind never fails: a rule that finds another kind does nothing.
//
//   auto block = meshwright::types::InputBlock::make("entity:rabbit");
//   add_variants("rabbit", entity.nbt, block);   // "variant" = "caerbannog" for RabbitType 99
#pragma once

#include <optional>
#include <string_view>

#include "kelvara/entity.hpp"
#include "meshwright/types/input_block.hpp"
#include "tervane_json/value.hpp"

namespace kelvara::meshing {

// The face a hanging entity (one with "block_pos" or "TileX") is fixed to: "down", "up",
// "north", "south", "west" or "east"; none for other entities and unknown values.
std::optional<std::string_view> hung_facing(const entity::EntityMap& data);

// The member named `key`; null when absent.
const entity::NbtValue* member(const entity::EntityMap& data, std::string_view key);

// The member named `key` when it holds a T; null when absent or of another kind.
template <class T>
const T* member_as(const entity::EntityMap& data, std::string_view key) {
  const entity::NbtValue* value = member(data, key);
  return value ? value->get_if<T>() : nullptr;
}

// A byte (true when not 0) or a boolean; none when absent or of another kind.
std::optional<bool> flag(const entity::EntityMap& data, std::string_view key);

// Writes the variant, colour, shown-block, skin-owner, text and villager properties of the entity
// whose id without "minecraft:" is `short_id`.
void add_variants(std::string_view short_id, const entity::EntityMap& data, meshwright::types::InputBlock& block);

// The value as JSON; compound members in byte order of their keys, so equal data gives equal text.
tervane_json::Value nbt_json(const entity::NbtValue& value);

// The colour names of the dye list, 0 "white" to 15 "black".
std::string_view dye_name(unsigned index);

}  // namespace kelvara::meshing
