// Data version 4293 (1.21.5): a mob's drop chances move from per-slot lists into one compound by
// slot name that holds only the chances other than the default.
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4293 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

constexpr std::int32_t kVersion = 4293;
constexpr float kDefaultChance = 0.085F;
// The order is that of the older lists: index 0 is the feet and index 3 the head. Both directions
// rely on it.
constexpr std::string_view kArmorSlots[] = {"feet", "legs", "chest", "head"};
constexpr std::string_view kHandSlots[] = {"mainhand", "offhand"};

// Compared in single precision, as the game stores them.
std::optional<float> chance_of(const NbtValue& value) {
  const auto number = value.float_view();
  if (!number) return std::nullopt;
  // A double 0.085 is not equal to the float 0.085 until it is narrowed, and would otherwise pass
  // for a chance of its own.
  return static_cast<float>(*number);
}

// Writes only chances that differ from the default: armour chances 0.085, 0.085, 1.0, 0.085 leave
// just `chest` with 1.0. Entries beyond the known slots and values that are not numbers are
// skipped.
void convert_drop_chances(const NbtMap& entity, std::string_view key, std::span<const std::string_view> slots,
                          NbtMap& chances) {
  const auto* list = entity.get_list(key);
  if (!list) return;
  for (std::size_t i = 0; i < list->size() && i < slots.size(); ++i) {
    const auto chance = chance_of((*list)[i]);
    if (chance && *chance != kDefaultChance) chances.set_generic(slots[i], *chance);
  }
}

// The older lists go by position, so a slot without a readable chance must still get an entry, the
// default. With only `chest` at 1.0 the result is 0.085, 0.085, 1.0, 0.085.
NbtValue::List reverse_drop_chances(const NbtMap& chances, std::span<const std::string_view> slots) {
  NbtValue::List list;
  for (std::string_view slot : slots) {
    const auto* value = chances.get(slot);
    const auto chance = value ? chance_of(*value) : std::nullopt;
    list.emplace_back(chance.value_or(kDefaultChance));
  }
  return list;
}

bool holds_any(const NbtMap& map, std::span<const std::string_view> keys) {
  for (std::string_view key : keys)
    if (map.contains(key)) return true;
  return false;
}

void update_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  // Gathered apart and stored only if something is in it, so a mob with nothing but default
  // chances ends up without the compound.
  NbtMap chances;
  convert_drop_chances(entity, "ArmorDropChances", kArmorSlots, chances);
  convert_drop_chances(entity, "HandDropChances", kHandSlots, chances);
  entity.remove("ArmorDropChances");
  entity.remove("HandDropChances");
  const auto body = entity.remove("body_armor_drop_chance");
  const float body_chance = (body ? chance_of(*body) : std::nullopt).value_or(kDefaultChance);
  if (body_chance != kDefaultChance) chances.set_generic("body", body_chance);
  if (!chances.empty()) entity.set_map("drop_chances", std::move(chances));
}

// Slots the older lists do not have (a saddle, say) are dropped; 4300 reports the saddle.
void revert_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  auto removed = entity.remove("drop_chances");
  if (!removed) return;
  const NbtMap* chances = removed->as_map();
  // A value that is not a compound cannot be split into slots, so it is put back untouched.
  if (!chances) {
    entity.insert("drop_chances", std::move(*removed));
    return;
  }
  // A list is written only if one of its slots is named; otherwise the mob would gain a list of
  // mere defaults. `chances` points into `removed`, which has to live until the last read below.
  if (holds_any(*chances, kArmorSlots))
    entity.set_list("ArmorDropChances", reverse_drop_chances(*chances, kArmorSlots));
  if (holds_any(*chances, kHandSlots)) entity.set_list("HandDropChances", reverse_drop_chances(*chances, kHandSlots));
  const auto* body = chances->get("body");
  if (const auto chance = body ? chance_of(*body) : std::nullopt) entity.set_generic("body_armor_drop_chance", *chance);
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.entity.converters.push_back({at, update_entity});
  r.entity.reverse_converters.push_back({at, revert_entity});
}

}  // namespace kelvara::dataconverter::versions::v4293
