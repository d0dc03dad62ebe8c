// Data version 100 (1.9): the single legacy equipment list of an entity becomes a hand list and an
// armour list, with the drop chances split the same way.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v100 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Equipment, with the hand item first and armour after it, is cut into HandItems and ArmorItems on
// the way up and joined again on the way down; DropChances follows the same layout. Both
// converters edit the entity in place through the two take helpers, which remove the old key
// before the new ones are written. They move items without changing what is inside them; the
// walker hands the items to the item_stack type for that.
constexpr std::int32_t kVersion = 100;

// Takes the key out; its compounds when it held a list of nothing else.
std::optional<NbtValue::List> take_map_list(NbtMap& entity, std::string_view key) {
  auto value = entity.remove(key);
  if (!value) return std::nullopt;
  auto* list = value->get_if<NbtValue::List>();
  // An empty list passes this test, so callers get an empty list for it, and nullopt for a missing
  // key, a non-list or a list with any non-compound element.
  if (!list || !std::ranges::all_of(*list, [](const NbtValue& v) { return v.as_map() != nullptr; }))
    return std::nullopt;
  return std::move(*list);
}

// One element that is not a float rejects the whole list, and by then the key is already gone from
// the entity.
std::optional<std::vector<float>> take_float_list(NbtMap& entity, std::string_view key) {
  auto value = entity.remove(key);
  if (!value) return std::nullopt;
  auto* list = value->get_if<NbtValue::List>();
  if (!list) return std::nullopt;
  std::vector<float> floats;
  floats.reserve(list->size());
  for (const NbtValue& element : *list) {
    const float* number = element.get_if<float>();
    if (!number) return std::nullopt;
    floats.push_back(*number);
  }
  return floats;
}

NbtValue::List float_list(std::initializer_list<float> values) {
  NbtValue::List list;
  for (float v : values) list.emplace_back(v);
  return list;
}

void split_equipment(NbtMap& entity, EncodedVersion, EncodedVersion) {
  if (auto equipment = take_map_list(entity, "Equipment"); equipment && !equipment->empty()) {
    const std::size_t n = equipment->size();
    // A HandItems list already present wins. The second slot is an empty compound because the
    // legacy list has no offhand entry.
    if (!entity.get_list("HandItems")) entity.set_list("HandItems", NbtValue::List{(*equipment)[0], NbtMap{}});
    if (n >= 2 && !entity.get_list("ArmorItems")) {
      // Takes entries 1 to 4 at most: n = 3 gives armour entries 1 and 2, while n = 7 stops before
      // index 5.
      NbtValue::List armour(equipment->begin() + 1, equipment->begin() + static_cast<std::ptrdiff_t>(std::min(n, std::size_t{5})));
      entity.set_list("ArmorItems", std::move(armour));
    }
  }
  auto chances = take_float_list(entity, "DropChances");
  if (!chances) return;
  // A short list reads as 0.0 past its end, so {0.5, 0.1} gives hands {0.5, 0.0} and armour {0.1,
  // 0.0, 0.0, 0.0}.
  auto at = [&](std::size_t i) { return i < chances->size() ? (*chances)[i] : 0.0F; };
  if (!entity.get_list("HandDropChances")) entity.set_list("HandDropChances", float_list({at(0), 0.0F}));
  if (!entity.get_list("ArmorDropChances"))
    entity.set_list("ArmorDropChances", float_list({at(1), at(2), at(3), at(4)}));
}

void merge_equipment(NbtMap& entity, EncodedVersion, EncodedVersion) {
  auto hands = take_map_list(entity, "HandItems");
  auto armour = take_map_list(entity, "ArmorItems");
  if (hands || armour) {
    // Of the hand list, entry 0 alone is carried over. An empty compound in entry 1 means no
    // offhand item, so nothing is lost.
    if (hands && hands->size() >= 2 && !(*hands)[1].as_map()->empty())
      loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                        "entity offhand item (HandItems[1]) has no legacy Equipment slot");
    NbtValue::List equipment;
    // The empty compound holds index 0 when there is no hand item, so armour still starts at index
    // 1, where split_equipment looks for it.
    equipment.emplace_back(hands && !hands->empty() ? std::move((*hands)[0]) : NbtValue(NbtMap{}));
    if (armour) std::ranges::move(*armour, std::back_inserter(equipment));
    entity.set_list("Equipment", std::move(equipment));
  }
  auto hand_chances = take_float_list(entity, "HandDropChances");
  auto armour_chances = take_float_list(entity, "ArmorDropChances");
  if (!hand_chances && !armour_chances) return;
  if (hand_chances && hand_chances->size() >= 2 && (*hand_chances)[1] != 0.0F)
    loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                      "entity offhand drop chance (HandDropChances[1]) has no legacy DropChances slot");
  NbtValue::List chances;
  // Index 0 belongs to the hand even without hand chances; 0.0 fills it so the armour chances
  // start at index 1.
  chances.emplace_back(hand_chances && !hand_chances->empty() ? (*hand_chances)[0] : 0.0F);
  if (armour_chances)
    for (float chance : *armour_chances) chances.emplace_back(chance);
  entity.set_list("DropChances", std::move(chances));
}

void equipment_walker(const Registry& r, NbtMap& entity, EncodedVersion from, EncodedVersion to) {
  walker::convert_list(r, r.item_stack, entity, "ArmorItems", from, to);
  walker::convert_list(r, r.item_stack, entity, "HandItems", from, to);
  walker::convert(r, r.item_stack, entity, "body_armor_item", from, to);
  walker::convert(r, r.item_stack, entity, "saddle", from, to);
}

}  // namespace

void register_version(Registry& r) {
  r.entity.converters.push_back({types::encode(kVersion, 0), split_equipment});
  r.entity.reverse_converters.push_back({types::encode(kVersion, 0), merge_equipment});
  r.entity_equipment.add_structure_walker(kVersion, 0, types::make_walker(equipment_walker));
}

}  // namespace kelvara::dataconverter::versions::v100
