// Data version 2523 (1.16): attribute names are namespaced snake-case ids. Several legacy names
// (the display names beside the keys) became one id; the way back writes the key form.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v2523 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Renames attribute names in two places: the `Attributes` list of an entity and the
// `AttributeModifiers` list of an item stack. Registration supplies small callbacks that find the
// list and the key, a shared loop visits its compounds, and one of two rename functions looks the
// name up in a single table. Forward, several old names can lead to one id; backward, the first
// row with that id decides, so the order of the rows matters.
constexpr std::int32_t kVersion = 2523;

struct AttributeRow {
  std::string_view legacy;
  std::string_view id;
};

// Rows that share an id must stand next to each other, with the key form first. The way back takes
// the first row it meets and looks only at the row after it to see whether the id had a second
// name.
constexpr auto kNames = std::to_array<AttributeRow>({
    {"generic.maxHealth", "minecraft:generic.max_health"},
    {"Max Health", "minecraft:generic.max_health"},
    {"zombie.spawnReinforcements", "minecraft:zombie.spawn_reinforcements"},
    {"Spawn Reinforcements Chance", "minecraft:zombie.spawn_reinforcements"},
    {"horse.jumpStrength", "minecraft:horse.jump_strength"},
    {"Jump Strength", "minecraft:horse.jump_strength"},
    {"generic.followRange", "minecraft:generic.follow_range"},
    {"Follow Range", "minecraft:generic.follow_range"},
    {"generic.knockbackResistance", "minecraft:generic.knockback_resistance"},
    {"Knockback Resistance", "minecraft:generic.knockback_resistance"},
    {"generic.movementSpeed", "minecraft:generic.movement_speed"},
    {"Movement Speed", "minecraft:generic.movement_speed"},
    {"generic.flyingSpeed", "minecraft:generic.flying_speed"},
    {"Flying Speed", "minecraft:generic.flying_speed"},
    {"generic.attackDamage", "minecraft:generic.attack_damage"},
    {"generic.attackKnockback", "minecraft:generic.attack_knockback"},
    {"generic.attackSpeed", "minecraft:generic.attack_speed"},
    {"generic.armorToughness", "minecraft:generic.armor_toughness"},
});

// A null list is allowed, so callers can pass on the result of a lookup unchecked. Elements that
// are not compounds are skipped.
void for_each_compound(NbtValue::List* list, void (*fn)(NbtMap&, std::string_view), std::string_view key) {
  if (!list) return;
  for (NbtValue& element : *list)
    if (NbtMap* map = element.as_map()) fn(*map, key);
}

// Item modifiers stand inside the stack's `tag`, where the game keeps them.
NbtValue::List* item_modifiers(NbtMap& stack) {
  // Either step may find nothing: a stack without a `tag`, or a tag without modifiers, gives null,
  // which the loop over compounds accepts.
  NbtMap* tag = stack.get_map_mut("tag");
  return tag ? tag->get_list_mut("AttributeModifiers") : nullptr;
}

}  // namespace

void rename_string(NbtMap& data, std::string_view key) {
  const auto name = data.get_string(key);
  if (!name) return;
  // A name found in no row stays as it is. That includes the new ids, since none of them stands in
  // the legacy column, so a second run changes nothing.
  for (const auto& row : kNames)
    if (*name == row.legacy) {
      data.set_string(key, std::string(row.id));
      return;
    }
}

void rename_string_back(NbtMap& data, std::string_view key) {
  const auto stored = data.get_string(key);
  if (!stored) return;
  // An owned copy, so the comparisons and the message below do not depend on what `data` holds.
  const std::string id(*stored);
  // The first row of an id holds its canonical name; a second row means a display name also led here.
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i].id != id) continue;
    // The bound matters for the last row, which has no successor. "minecraft:generic.max_health"
    // matches row 0 and row 1 has the same id, so it is shared; "minecraft:generic.attack_damage"
    // matches row 14 and row 15 differs, so it goes back without a report.
    const bool shared = i + 1 < kNames.size() && kNames[i + 1].id == id;
    if (shared)
      loss::report_loss(
          kVersion, loss::LossKind::RenameAmbiguous, true,
          fmt::format(
              "attribute '{}' had two legacy names; restored canonical '{}' (Display-Name alternate unrecoverable)", id,
              kNames[i].legacy));
    // "Max Health" therefore comes back as "generic.maxHealth" after a round trip. The loss is
    // reported even if the key form was there at first, because the id alone cannot tell.
    data.set_string(key, std::string(kNames[i].legacy));
    return;
  }
}

void register_version(types::Registry& r) {
  // Entities keep the name under "Name", item modifiers under "AttributeName"; the key passed here
  // is all that differs for the rename functions.
  r.entity.converters.push_back({types::encode(kVersion, 0), [](NbtMap& entity, EncodedVersion, EncodedVersion) {
                                   for_each_compound(entity.get_list_mut("Attributes"), rename_string, "Name");
                                 }});
  r.entity.reverse_converters.push_back(
      {types::encode(kVersion, 0), [](NbtMap& entity, EncodedVersion, EncodedVersion) {
         for_each_compound(entity.get_list_mut("Attributes"), rename_string_back, "Name");
       }});
  r.item_stack.converters.push_back({types::encode(kVersion, 0), [](NbtMap& stack, EncodedVersion, EncodedVersion) {
                                       for_each_compound(item_modifiers(stack), rename_string, "AttributeName");
                                     }});
  r.item_stack.reverse_converters.push_back(
      {types::encode(kVersion, 0), [](NbtMap& stack, EncodedVersion, EncodedVersion) {
         for_each_compound(item_modifiers(stack), rename_string_back, "AttributeName");
       }});
}

}  // namespace kelvara::dataconverter::versions::v2523
