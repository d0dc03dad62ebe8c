// Data version 4055 (1.21.2): attribute ids lose their group prefix ("minecraft:generic.armor" is
// "minecraft:armor"), in entities and in the attribute modifiers of items.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4055 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Cuts the group prefix off attribute ids going forward and puts it back in reverse.
// register_version passes rename_string or rename_string_inverse to two walkers, which differ only
// in where the id stands: "type" in an item's modifiers, "id" in an entity's attributes. Forward
// needs no more than the list of prefixes, but a cut prefix cannot be worked out from the new id,
// so the reverse looks it up in kReverse. Both compare ids in the form correct_namespace gives
// them.
constexpr std::int32_t kVersion = 4055;
constexpr std::string_view kNamespace = "minecraft:";
// Characters allowed before the colon; the path set below differs only by the slash. Capitals are
// in neither.
constexpr std::string_view kIdCharacters = "abcdefghijklmnopqrstuvwxyz0123456789_-.";
constexpr std::string_view kPathCharacters = "abcdefghijklmnopqrstuvwxyz0123456789_-./";
// The dot belongs to the prefix, so "generic_armor" is not touched. No entry begins with another,
// so their order does not matter.
constexpr std::array<std::string_view, 4> kPrefixes = {"generic.", "horse.", "player.", "zombie."};

using Row = std::pair<std::string_view, std::string_view>;

// The new id must be unique and carry its namespace, as the first exact match wins. No row leads
// to a "horse." id: "minecraft:horse.jump_strength" becomes "minecraft:jump_strength" and comes
// back as "minecraft:generic.jump_strength".
constexpr auto kReverse = std::to_array<Row>({
    {"minecraft:armor", "minecraft:generic.armor"},
    {"minecraft:armor_toughness", "minecraft:generic.armor_toughness"},
    {"minecraft:attack_damage", "minecraft:generic.attack_damage"},
    {"minecraft:attack_knockback", "minecraft:generic.attack_knockback"},
    {"minecraft:attack_speed", "minecraft:generic.attack_speed"},
    {"minecraft:burning_time", "minecraft:generic.burning_time"},
    {"minecraft:explosion_knockback_resistance", "minecraft:generic.explosion_knockback_resistance"},
    {"minecraft:fall_damage_multiplier", "minecraft:generic.fall_damage_multiplier"},
    {"minecraft:flying_speed", "minecraft:generic.flying_speed"},
    {"minecraft:follow_range", "minecraft:generic.follow_range"},
    {"minecraft:gravity", "minecraft:generic.gravity"},
    {"minecraft:jump_strength", "minecraft:generic.jump_strength"},
    {"minecraft:knockback_resistance", "minecraft:generic.knockback_resistance"},
    {"minecraft:luck", "minecraft:generic.luck"},
    {"minecraft:max_absorption", "minecraft:generic.max_absorption"},
    {"minecraft:max_health", "minecraft:generic.max_health"},
    {"minecraft:movement_efficiency", "minecraft:generic.movement_efficiency"},
    {"minecraft:movement_speed", "minecraft:generic.movement_speed"},
    {"minecraft:oxygen_bonus", "minecraft:generic.oxygen_bonus"},
    {"minecraft:safe_fall_distance", "minecraft:generic.safe_fall_distance"},
    {"minecraft:scale", "minecraft:generic.scale"},
    {"minecraft:step_height", "minecraft:generic.step_height"},
    {"minecraft:water_movement_efficiency", "minecraft:generic.water_movement_efficiency"},
    {"minecraft:block_break_speed", "minecraft:player.block_break_speed"},
    {"minecraft:block_interaction_range", "minecraft:player.block_interaction_range"},
    {"minecraft:entity_interaction_range", "minecraft:player.entity_interaction_range"},
    {"minecraft:mining_efficiency", "minecraft:player.mining_efficiency"},
    {"minecraft:sneaking_speed", "minecraft:player.sneaking_speed"},
    {"minecraft:submerged_mining_speed", "minecraft:player.submerged_mining_speed"},
    {"minecraft:sweeping_damage_ratio", "minecraft:player.sweeping_damage_ratio"},
    {"minecraft:spawn_reinforcements", "minecraft:zombie.spawn_reinforcements"},
});

// Elements are edited in place; a missing list or an element that is not a compound is passed
// over.
template <class Each>
void each_compound(NbtMap& holder, std::string_view key, Each each) {
  if (auto* list = holder.get_list_mut(key))
    for (auto& element : *list)
      if (NbtMap* compound = element.as_map()) each(*compound);
}

template <class Rename>
void rename_modifier_types(NbtMap& components, Rename rename) {
  if (NbtMap* holder = components.get_map_mut("minecraft:attribute_modifiers"))
    each_compound(*holder, "modifiers", [&](NbtMap& modifier) { rename(modifier, "type"); });
}

// Relies on the lower-case keys that version 3945 gives entity attributes.
template <class Rename>
void rename_attribute_ids(NbtMap& entity, Rename rename) {
  each_compound(entity, "attributes", [&](NbtMap& attribute) { rename(attribute, "id"); });
}

}  // namespace

// Splits at the first colon, and text without one gets "minecraft": "armor" becomes
// "minecraft:armor". Text with a character outside the sets is returned unchanged, with no
// namespace added. That includes "a:b:c", whose path "b:c" holds a colon.
std::string correct_namespace(std::string_view text) {
  const auto colon = text.find(':');
  const std::string_view space = colon == std::string_view::npos ? "minecraft" : text.substr(0, colon);
  const std::string_view path = colon == std::string_view::npos ? text : text.substr(colon + 1);
  const bool valid = space.find_first_not_of(kIdCharacters) == std::string_view::npos &&
                     path.find_first_not_of(kPathCharacters) == std::string_view::npos;
  return valid ? fmt::format("{}:{}", space, path) : std::string(text);
}

// "generic.armor" is first read as "minecraft:generic.armor"; the 18 characters of
// "minecraft:generic." are cut and "minecraft:armor" is stored. Without a matching prefix the
// value stays as written, so a bare "armor" gets no namespace. A prefix under another namespace
// does not match either.
void rename_string(NbtMap& data, std::string_view key) {
  auto value = data.get_string(key);
  if (!value) return;
  const std::string corrected = correct_namespace(*value);
  for (std::string_view prefix : kPrefixes) {
    // The prefix goes through the same correction as the id, so both sides begin with "minecraft:"
    // and can be compared.
    const std::string full = correct_namespace(prefix);
    if (!corrected.starts_with(full)) continue;
    data.set_string(key, std::string(kNamespace) + corrected.substr(full.size()));
    return;
  }
}

// Looks for the whole id, not a prefix, so "armor" and "minecraft:armor" both become
// "minecraft:generic.armor". An id without a row is left unchanged.
void rename_string_inverse(NbtMap& data, std::string_view key) {
  auto value = data.get_string(key);
  if (!value) return;
  const std::string text(*value);
  const std::string corrected = correct_namespace(text);
  for (const auto& [modern, legacy] : kReverse) {
    if (modern != corrected) continue;
    data.set_string(key, std::string(legacy));
    return;
  }
  // Tests the text as stored, not the corrected form, so an unknown id written without a namespace
  // is not reported.
  if (!text.starts_with(kNamespace)) return;
  // An id that still has a group prefix is already in the old form, so nothing was lost.
  // "minecraft:generic.foo" ends here, while "minecraft:foo" goes on to the report.
  for (std::string_view prefix : kPrefixes)
    if (std::string_view(text).substr(kNamespace.size()).starts_with(prefix)) return;
  loss::report_loss(kVersion, loss::LossKind::RenameAmbiguous, true,
                    fmt::format("attribute id '{}' is not in the V4055 reverse table; it may have lost a "
                                "generic/horse/player/zombie prefix",
                                text));
}

// Item modifiers are reached through the data components type here, not through item stacks as in
// version 3945, so the walker starts at the components compound itself.
void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.data_components.converters.push_back({at, [](NbtMap& components, EncodedVersion, EncodedVersion) {
                                            rename_modifier_types(components, rename_string);
                                          }});
  r.data_components.reverse_converters.push_back({at, [](NbtMap& components, EncodedVersion, EncodedVersion) {
                                                    rename_modifier_types(components, rename_string_inverse);
                                                  }});
  r.entity.converters.push_back(
      {at, [](NbtMap& entity, EncodedVersion, EncodedVersion) { rename_attribute_ids(entity, rename_string); }});
  r.entity.reverse_converters.push_back({at, [](NbtMap& entity, EncodedVersion, EncodedVersion) {
                                           rename_attribute_ids(entity, rename_string_inverse);
                                         }});
}

}  // namespace kelvara::dataconverter::versions::v4055
