#pragma once
// The 1.13 flattening correspondences (data version 1451): legacy numeric block ids with their data
// value, legacy block states and item names with damage values, and their flattened forms, both
// ways; numeric item, potion and spawn-egg ids; spawn eggs and their entities. The lookup structures
// are built from the static rows on first use (thread-safe) and are read-only afterwards. No lookup
// fails: unknown keys give nothing, the input unchanged, or air, as each function says.
//
//   get_nbt_for_id(1 * 16 + 1);               // {Name: "minecraft:granite"}
//   flatten_item("minecraft:wool", 14);       // "minecraft:red_wool"
//
// A packed legacy id is block id * 16 + data value, 0 to 4095.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kelvara/nbt.hpp"

namespace kelvara::dataconverter::flattening {

using nbt::NbtMap;
using Property = std::pair<std::string_view, std::string_view>;  // static texts

struct FlatState {
  std::string_view name;
  std::vector<Property> properties;  // ascending by key
  // "Name", and "Properties" only when there are any.
  NbtMap to_nbt() const;
};

struct BlockRow {
  FlatState flat;
  std::vector<FlatState> legacy;  // the legacy states that flatten to `flat`; may be empty
  std::uint16_t id = 0;
};

// The static data (flattening_data.cpp), in the order the tables are built from.
std::span<const BlockRow> block_rows();
std::span<const std::pair<std::string_view, std::string_view>> item_flattening_pairs();
std::span<const std::pair<std::int32_t, std::string_view>> item_ids();
std::span<const std::pair<std::int32_t, std::string_view>> potion_ids();
std::span<const std::pair<std::int32_t, std::string_view>> spawn_egg_ids();
std::span<const std::string_view> items_with_damage();
std::span<const std::pair<std::string_view, std::int32_t>> entity_block_ids();

// Exact or approximate legacy form of a flattened state.
struct Exact {
  NbtMap state;
};
struct Approximate {
  NbtMap state;
  // "key=value" of the given properties that differ from the chosen row's and that the legacy
  // state written does not hold either: lost, not merely dropped.
  std::vector<std::string> differing;
};
using Unflattened = std::variant<Exact, Approximate>;

NbtMap get_nbt_for_id(std::int32_t packed_id);
std::string get_name_for_id(std::int32_t packed_id);
std::optional<NbtMap> flatten_nbt(const NbtMap& legacy);
// As `flatten_nbt`, the row's state itself: a conversion rewrites its compound in place.
const FlatState* flatten_state(const NbtMap& legacy);
std::optional<Unflattened> unflatten_nbt(const NbtMap& flattened);
std::optional<std::uint16_t> flat_to_numeric(const NbtMap& flattened);
std::string get_new_block_name(std::string_view legacy_name);
std::string get_old_block_name(std::string_view flattened_name);

// name, then 0x01 key 0x02 value per property in ascending (key, value) order.
std::string canon_key(std::string_view name, std::span<const Property> properties);
std::optional<std::string> canon_key_from_map(const NbtMap& state);
// The candidate sharing the most property pairs with `properties`; the first among equals.
const FlatState& best_pre(std::span<const FlatState> candidates, std::span<const Property> properties);

std::optional<std::string_view> flatten_item(std::string_view legacy_name, std::int32_t damage);
// Whether the item table holds this damage value of the item itself (no fallback to damage 0).
bool has_item_variant(std::string_view legacy_name, std::int32_t damage);
std::optional<std::pair<std::string_view, std::int32_t>> unflatten_item(std::string_view flattened_name);
bool item_has_damage(std::string_view name);
std::optional<std::string_view> get_name_from_id(std::int32_t id);
std::optional<std::int32_t> id_from_item_name(std::string_view name);
std::optional<std::string_view> get_potion_name_from_id(std::int32_t damage);
std::optional<std::string_view> get_spawn_name_from_id(std::int32_t damage);
// The game's one table of typed spawn eggs, from the 1.13 flattening to their return at 3209: the
// entities under the names they had then; an entity's egg is its id with "_spawn_egg".
std::span<const std::string_view> typed_spawn_egg_entities();
std::optional<std::string_view> entity_for_spawn_egg(std::string_view egg);
std::string_view spawn_egg_for_entity(std::string_view entity);
std::int32_t entity_block_id(std::string_view legacy_name);

}  // namespace kelvara::dataconverter::flattening
