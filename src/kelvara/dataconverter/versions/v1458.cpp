// Data version 1458 (1.13): custom names of entities and block entities, and the display names of
// items, are JSON text components instead of plain text. The command block and its minecart keep
// theirs until 1488, which quotes them by its own rules.
#include <cstdint>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

namespace kelvara::dataconverter::versions::v1458 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;

// Wraps plain custom names and item names as JSON text components on the way up, and unwraps them
// on the way down. The converters are registered without an id, so the functions themselves turn
// away the command block and its minecart. update_custom_name and revert_custom_name do the work
// for CustomName; the revert takes a key, so item names and the lore lines of v1803 go through it
// as well. The walkers lead later conversions to the names, riders, equipment and inventories
// nested in the data.
constexpr std::int32_t kVersion = 1458;

// Data with no string id compares unequal here, so it counts as no command block and its name is
// converted.
bool has_id(const NbtMap& data, std::string_view id) { return data.get_string("id") == id; }

// The item's `tag` > `display` compound, when both are there.
NbtMap* display_of(NbtMap& item) {
  NbtMap* tag = item.get_map_mut("tag");
  return tag ? tag->get_map_mut("display") : nullptr;
}

void entity_names(NbtMap& entity, EncodedVersion, EncodedVersion) {
  if (!has_id(entity, "minecraft:commandblock_minecart")) update_custom_name(entity);
}

void entity_names_back(NbtMap& entity, EncodedVersion, EncodedVersion) {
  if (!has_id(entity, "minecraft:commandblock_minecart")) revert_custom_name(entity, "CustomName");
}

void block_entity_names(NbtMap& block_entity, EncodedVersion, EncodedVersion) {
  if (!has_id(block_entity, "minecraft:command_block")) update_custom_name(block_entity);
}

void block_entity_names_back(NbtMap& block_entity, EncodedVersion, EncodedVersion) {
  if (!has_id(block_entity, "minecraft:command_block")) revert_custom_name(block_entity, "CustomName");
}

void item_name(NbtMap& item, EncodedVersion, EncodedVersion) {
  NbtMap* display = display_of(item);
  if (!display) return;
  // Only a missing Name is skipped; an empty one is wrapped as well, where update_custom_name
  // would remove it.
  if (auto name = display->get_string("Name"))
    display->set_string("Name", helpers::create_plain_text_component(*name));
}

void item_name_back(NbtMap& item, EncodedVersion, EncodedVersion) {
  if (NbtMap* display = display_of(item)) revert_custom_name(*display, "Name");
}

void entity_walker(const Registry& r, NbtMap& entity, EncodedVersion from, EncodedVersion to) {
  walker::convert_list(r, r.entity, entity, "Passengers", from, to);
  walker::convert(r, r.text_component, entity, "CustomName", from, to);
  r.entity_equipment.convert(r, entity, from, to);
}

}  // namespace

// An empty name is removed instead of wrapped, so going back cannot bring the empty tag back.
void update_custom_name(NbtMap& data) {
  auto name = data.get_string("CustomName");
  if (name && !name->empty())
    data.set_string("CustomName", helpers::create_plain_text_component(*name));
  else
    data.remove("CustomName");
}

// Unwraps nothing but an object whose sole key is text with a string value: {"text":"Bob"} becomes
// Bob, while {"text":"Bob","color":"red"} stays JSON, as plain text would lose the colour. In
// every other case the value under the key is left as it was, which v1803 relies on when it reads
// the key back.
void revert_custom_name(NbtMap& data, std::string_view key) {
  auto stored = data.get_string(key);
  if (!stored) return;
  auto parsed = tervane_json::parse(*stored);
  if (!parsed || !parsed->ref().is_object() || parsed->ref().size() != 1) return;
  auto text = parsed->find("text");
  if (!text) return;
  if (auto plain = text->as_string()) data.set_string(key, std::string(*plain));
}

types::Walker named() {
  return types::make_walker([](const Registry& r, NbtMap& data, EncodedVersion from, EncodedVersion to) {
    walker::convert(r, r.text_component, data, "CustomName", from, to);
  });
}

// The same id gets two walkers, one for the name and one for the stacks in Items.
void named_inventory(Registry& r, std::string_view id) {
  r.tile_entity.add_walker(kVersion, 0, id, named());
  r.tile_entity.add_walker(kVersion, 0, id, walker::item_lists({"Items"}));
}

void register_version(Registry& r) {
  const EncodedVersion at = types::encode(kVersion, 0);
  r.entity.converters.push_back({at, entity_names});
  r.entity.reverse_converters.push_back({at, entity_names_back});
  r.item_stack.converters.push_back({at, item_name});
  r.item_stack.reverse_converters.push_back({at, item_name_back});
  r.tile_entity.converters.push_back({at, block_entity_names});
  r.tile_entity.reverse_converters.push_back({at, block_entity_names_back});
  // Takes no id, unlike the block entity walkers below, because riders, names and equipment are
  // not tied to one kind of entity.
  r.entity.add_structure_walker(kVersion, 0, types::make_walker(entity_walker));
  r.tile_entity.add_walker(kVersion, 0, "minecraft:beacon", named());
  r.tile_entity.add_walker(kVersion, 0, "minecraft:banner", named());
  for (std::string_view id : {"minecraft:brewing_stand", "minecraft:chest", "minecraft:trapped_chest",
                              "minecraft:dispenser", "minecraft:dropper"})
    named_inventory(r, id);
  r.tile_entity.add_walker(kVersion, 0, "minecraft:enchanting_table", named());
  for (std::string_view id : {"minecraft:furnace", "minecraft:hopper", "minecraft:shulker_box"})
    named_inventory(r, id);
}

}  // namespace kelvara::dataconverter::versions::v1458
