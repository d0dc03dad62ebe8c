// Data version 4301 (1.21.5): a mob's equipment lists and single slots become one compound of the
// occupied slots by slot name.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v4301 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

constexpr std::int32_t kVersion = 4301;
// The order is the index order of the older lists, which move_items and rebuild_list both rely on:
// index 2 of `ArmorItems` is the chest.
constexpr std::array<std::string_view, 4> kArmorSlots = {"feet", "legs", "chest", "head"};
constexpr std::array<std::string_view, 2> kHandSlots = {"mainhand", "offhand"};
constexpr std::array<std::string_view, 8> kAllSlots = {"mainhand", "offhand", "feet", "legs",
                                                       "chest",    "head",    "body", "saddle"};

void lost(std::string&& message) {
  loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false, std::move(message));
}

// The older lists fill free slots with empty compounds. Those, and compounds without an `id`,
// count as free and get no entry in the new compound.
bool is_occupied(const NbtValue& value) {
  const NbtMap* item = value.as_map();
  return item && !item->empty() && item->contains("id");
}

// Copies the items, as the entity is const here; update_entity removes the old lists later. Armour
// items {}, {}, helmet-less {id}, {} give just a `chest` entry, and entries beyond the known slots
// are skipped.
void move_items(const NbtMap& entity, std::string_view key, std::span<const std::string_view> slots,
                NbtMap& equipment) {
  const auto* list = entity.get_list(key);
  if (!list) return;
  for (std::size_t i = 0; i < list->size() && i < slots.size(); ++i)
    if (is_occupied((*list)[i])) equipment.insert(std::string(slots[i]), (*list)[i]);
}

// Takes its slots out of `equipment` as it goes, so that what remains afterwards is what no older
// field can hold.
NbtValue::List rebuild_list(std::string_view key, std::span<const std::string_view> slots, NbtMap& equipment) {
  NbtValue::List list;
  for (std::string_view slot : slots) {
    auto value = equipment.remove(slot);
    if (value && value->as_map()) {
      list.push_back(std::move(*value));
      continue;
    }
    if (value)
      lost(
          fmt::format("equipment.{} is not an item compound and has no legacy {} slot representation; using empty "
                      "placeholder",
                      slot, key));
    // Keeps the positions right: with only `offhand` filled, the list must be an empty compound
    // followed by the item, or the item would move to the main hand.
    list.emplace_back(NbtMap{});
  }
  return list;
}

bool holds_any(const NbtMap& map, std::span<const std::string_view> keys) {
  for (std::string_view key : keys)
    if (map.contains(key)) return true;
  return false;
}

void update_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  NbtMap equipment;
  // The loose `saddle` is the one 4300 puts on the entity. Both single slots are copied while the
  // old keys are still there; those are removed further down.
  if (const auto* body = entity.get("body_armor_item"); body && is_occupied(*body)) equipment.insert("body", *body);
  if (const auto* saddle = entity.get("saddle"); saddle && is_occupied(*saddle)) equipment.insert("saddle", *saddle);
  move_items(entity, "ArmorItems", kArmorSlots, equipment);
  move_items(entity, "HandItems", kHandSlots, equipment);
  for (std::string_view key : {"ArmorItems", "HandItems", "body_armor_item", "saddle"}) entity.remove(key);
  // Without an occupied slot no compound is written, though the old keys are gone by then.
  if (!equipment.empty()) entity.set_map("equipment", std::move(equipment));
}

void revert_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  auto removed = entity.remove("equipment");
  if (!removed) return;
  NbtMap* equipment = removed->as_map();
  // A value that is not a compound has no slots to share out, so it goes back under its key
  // unchanged.
  if (!equipment) {
    entity.insert("equipment", std::move(*removed));
    return;
  }
  if (auto body = equipment->remove("body")) {
    if (body->as_map())
      entity.insert("body_armor_item", std::move(*body));
    else
      lost("equipment.body is not an item compound and has no legacy body_armor_item representation; dropping it");
  }
  if (auto saddle = equipment->remove("saddle")) {
    if (saddle->as_map())
      entity.insert("saddle", std::move(*saddle));
    else
      lost("equipment.saddle is not an item compound and has no legacy saddle representation; dropping it");
  }
  // Only a list with at least one named slot is rebuilt, so a mob with just a saddle does not gain
  // lists of empty compounds.
  if (holds_any(*equipment, kArmorSlots))
    entity.set_list("ArmorItems", rebuild_list("ArmorItems", kArmorSlots, *equipment));
  if (holds_any(*equipment, kHandSlots))
    entity.set_list("HandItems", rebuild_list("HandItems", kHandSlots, *equipment));
  // Must come last: the body, the saddle and both lists have been taken out by now, so the keys
  // still here are slots the older data has no place for.
  for (const std::string& key : equipment->keys())
    lost(fmt::format("equipment.{} has no pre-4301 legacy slot representation; dropping it", key));
}

// Passes the known slots on as item stacks, so conversions of items reach what a mob wears and
// holds. Slots under other names are not visited.
void walk(const types::Registry& r, NbtMap& entity, EncodedVersion from, EncodedVersion to) {
  NbtMap* equipment = entity.get_map_mut("equipment");
  if (!equipment) return;
  for (std::string_view slot : kAllSlots) walker::convert(r, r.item_stack, *equipment, slot, from, to);
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.entity_equipment.converters.push_back({at, update_entity});
  r.entity_equipment.reverse_converters.push_back({at, revert_entity});
  // Registered at this version because `equipment` exists only after update_entity has built it.
  r.entity_equipment.add_structure_walker(kVersion, 0, types::make_walker(walk));
}

}  // namespace kelvara::dataconverter::versions::v4301
