// Data version 3568 (1.20.2): mob effects are named instead of numbered, and the keys of effect
// entries are in snake case, wherever effects are held. Going back, a name without a number is
// reported and dropped.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3568 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Converts mob effects between numbers and names for beacons, mooshrooms, arrows, area effect
// clouds, active effects of entities and the tags of potions and suspicious stew. Lists of full
// effect entries go through move_list, which applies entry_forward or entry_reverse to each
// compound; stew entries have keys of their own and so their own pair of functions. Both
// directions share the table kEffects, and the reverse direction reports through report what has
// no older form.
constexpr std::int32_t kVersion = 3568;

// The effect of number n is at index n - 1.
constexpr std::array<std::string_view, 33> kEffects = {
    "minecraft:speed",           "minecraft:slowness",
    "minecraft:haste",           "minecraft:mining_fatigue",
    "minecraft:strength",        "minecraft:instant_health",
    "minecraft:instant_damage",  "minecraft:jump_boost",
    "minecraft:nausea",          "minecraft:regeneration",
    "minecraft:resistance",      "minecraft:fire_resistance",
    "minecraft:water_breathing", "minecraft:invisibility",
    "minecraft:blindness",       "minecraft:night_vision",
    "minecraft:hunger",          "minecraft:weakness",
    "minecraft:poison",          "minecraft:wither",
    "minecraft:health_boost",    "minecraft:absorption",
    "minecraft:saturation",      "minecraft:glowing",
    "minecraft:levitation",      "minecraft:luck",
    "minecraft:unluck",          "minecraft:slow_falling",
    "minecraft:conduit_power",   "minecraft:dolphins_grace",
    "minecraft:bad_omen",        "minecraft:hero_of_the_village",
    "minecraft:darkness",
};

// Each pair is the old key and then the new one. Forward and reverse read the same table in
// opposite directions, so a key added here is handled both ways. The effect's own id is not in it,
// because its value changes along with its key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kEntryKeys = {{
    {"Ambient", "ambient"},
    {"Amplifier", "amplifier"},
    {"Duration", "duration"},
    {"ShowParticles", "show_particles"},
    {"ShowIcon", "show_icon"},
    {"FactorCalculationData", "factor_calculation_data"},
    {"HiddenEffect", "hidden_effect"},
}};

constexpr std::array<std::string_view, 4> kPotionItems = {"minecraft:potion", "minecraft:splash_potion",
                                                          "minecraft:lingering_potion", "minecraft:tipped_arrow"};
constexpr std::string_view kStew = "minecraft:suspicious_stew";

// Number 3 is read from index 2 and gives "minecraft:haste"; 33 is the last that has a name. 0, a
// negative number or 34 gives nothing, and the range check has to come before the subtraction and
// the cast to an unsigned index.
std::optional<std::string_view> effect_name(const NbtMap& data, std::string_view key) {
  const auto number = data.get_i32(key);
  if (!number || *number < 1 || *number > static_cast<std::int32_t>(kEffects.size())) return std::nullopt;
  return kEffects[static_cast<std::size_t>(*number - 1)];
}

// The inverse of effect_name: "minecraft:haste" is found at index 2 and gives 3. The order of
// kEffects is therefore data, and moving an entry would change the numbers in both directions.
std::optional<std::int32_t> effect_number(std::string_view name) {
  const auto* found = std::ranges::find(kEffects, name);
  if (found == kEffects.end()) return std::nullopt;
  return static_cast<std::int32_t>(found - kEffects.begin()) + 1;
}

void report(std::string_view message) {
  loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false, message);
}

// A number under the old key to its name under the new key; a number without a name is dropped.
void name_effect(NbtMap& data, std::string_view old_key, std::string_view new_key) {
  if (!data.has_key(old_key)) return;
  // The name is looked up before the old key is removed, since the lookup reads the number from
  // that same map.
  const auto name = effect_name(data, old_key);
  data.remove(old_key);
  if (name) data.set_string(new_key, std::string(*name));
}

// Takes the value out from under the new key and decides by its kind. A known name is written as
// its number under the old key, an unknown name is reported and not written back, and a value that
// is not a string returns to the new key unchanged. "minecraft:poison" under "id" thus becomes 19
// under "Id".
void number_effect(NbtMap& data, std::string_view old_key, std::string_view new_key,
                   std::string_view unmapped = "mob effect id has no legacy numeric mapping; dropped") {
  auto value = data.remove(new_key);
  if (!value) return;
  const auto* name = value->get_if<std::string>();
  if (!name) {
    data.set_generic(new_key, std::move(*value));
  } else if (auto number = effect_number(*name)) {
    data.set_i32(old_key, *number);
  } else {
    report(unmapped);
  }
}

void entry_forward(NbtMap& entry) {
  name_effect(entry, "Id", "id");
  for (const auto& [old_key, new_key] : kEntryKeys) entry.rename_key(old_key, new_key);
  // The nested entry is looked up under its new key, so the renames have to come first. An entry
  // can hide another that hides a third, and the recursion stops at the one without a nested
  // compound.
  if (NbtMap* hidden = entry.get_map_mut("hidden_effect")) entry_forward(*hidden);
}

void entry_reverse(NbtMap& entry) {
  number_effect(entry, "Id", "id");
  for (const auto& [old_key, new_key] : kEntryKeys) entry.rename_key(new_key, old_key);
  // By now the loop has put the nested entry back under the old key, which is why the lookup
  // differs from the one in entry_forward.
  if (NbtMap* hidden = entry.get_map_mut("HiddenEffect")) entry_reverse(*hidden);
}

// The list moves from one key to the other with every compound entry converted; a value that is
// not a list stays where it was.
void move_list(NbtMap& data, std::string_view from_key, std::string_view to_key, void (*each)(NbtMap&)) {
  // The value is taken out whole, changed while it is held here and stored again at the end, so
  // the map does not hold the list under either key while the entries are converted. If the key is
  // absent, nothing is written.
  auto value = data.remove(from_key);
  if (!value) return;
  auto* list = value->get_if<NbtValue::List>();
  if (!list) {
    data.set_generic(from_key, std::move(*value));
    return;
  }
  // Elements that are not compounds keep their place in the list unchanged.
  for (auto& element : *list)
    if (NbtMap* entry = element.as_map()) each(*entry);
  data.set_generic(to_key, std::move(*value));
}

void effects_forward(NbtMap& data, std::string_view old_key, std::string_view new_key) {
  move_list(data, old_key, new_key, entry_forward);
}

void effects_reverse(NbtMap& data, std::string_view old_key, std::string_view new_key) {
  move_list(data, new_key, old_key, entry_reverse);
}

// A stew entry's "EffectId" and "EffectDuration" to "id" and "duration".
void stew_entry_forward(NbtMap& entry) {
  // The number has to be read before "EffectId" is removed. The duration does not depend on it:
  // with EffectId 9 and EffectDuration 160 the entry gets "minecraft:nausea" and 160, while with
  // EffectId 40 it gets only the duration.
  const auto name = effect_name(entry, "EffectId");
  auto duration = entry.remove("EffectDuration");
  entry.remove("EffectId");
  if (name) entry.set_string("id", std::string(*name));
  if (duration) entry.set_generic("duration", std::move(*duration));
}

// Works on the entry in place and leaves its other keys alone, which mooshroom_reverse relies on
// to find fields it cannot carry over.
void stew_entry_reverse(NbtMap& entry) {
  number_effect(entry, "EffectId", "id", "suspicious stew effect id has no legacy numeric mapping; dropped");
  entry.rename_key("duration", "EffectDuration");
}

// A beacon holds its two effects directly instead of in a list. A number outside the table, such
// as 0, leaves the beacon without the matching new key.
void beacon_forward(NbtMap& beacon, EncodedVersion, EncodedVersion) {
  name_effect(beacon, "Primary", "primary_effect");
  name_effect(beacon, "Secondary", "secondary_effect");
}

void beacon_reverse(NbtMap& beacon, EncodedVersion, EncodedVersion) {
  number_effect(beacon, "Primary", "primary_effect");
  number_effect(beacon, "Secondary", "secondary_effect");
}

// The older mooshroom keeps one stew effect in two flat keys; they are gathered into one compound,
// which becomes the only entry of "stew_effects".
void mooshroom_forward(NbtMap& mooshroom, EncodedVersion, EncodedVersion) {
  const auto name = effect_name(mooshroom, "EffectId");
  auto duration = mooshroom.remove("EffectDuration");
  mooshroom.remove("EffectId");
  NbtMap effect;
  if (name) effect.set_string("id", std::string(*name));
  if (duration) effect.set_generic("duration", std::move(*duration));
  // With neither a known effect nor a duration, no list is written, so no empty entry arises.
  if (!effect.empty()) mooshroom.set_list("stew_effects", {NbtValue(std::move(effect))});
}

// Only the first entry fits into the two flat keys. The list is taken out at once, and each return
// after the list check leaves the mooshroom without it.
void mooshroom_reverse(NbtMap& mooshroom, EncodedVersion, EncodedVersion) {
  auto value = mooshroom.remove("stew_effects");
  if (!value) return;
  const auto* list = value->get_if<NbtValue::List>();
  if (!list) {
    // A value that is not a list cannot be read as effects and goes back under its key.
    mooshroom.set_generic("stew_effects", std::move(*value));
    return;
  }
  if (list->size() > 1)
    report("mooshroom stew_effects has multiple effects; only the first can be represented before 3568");
  // The first entry is skipped because it is checked on its own below. The test for an empty list
  // keeps the start from moving past the end.
  if (std::any_of(list->begin() + (list->empty() ? 0 : 1), list->end(), [](const NbtValue& e) { return !e.as_map(); }))
    report("mooshroom stew_effects contains non-compound extra entries; dropped");
  if (list->empty()) return;
  const NbtMap* first = list->front().as_map();
  if (!first) {
    report("mooshroom stew_effects first entry is not a compound; dropped");
    return;
  }
  // A copy is converted because the list is only readable here. It is then emptied key by key, so
  // that what is left over shows what was not carried.
  NbtMap entry = *first;
  stew_entry_reverse(entry);
  for (std::string_view key : {"EffectId", "EffectDuration"})
    if (auto moved = entry.remove(key)) mooshroom.set_generic(key, std::move(*moved));
  // An "id" that was not a string also ends up here, as number_effect puts it back into the entry.
  if (!entry.empty()) report("mooshroom stew_effects entry has extra fields with no pre-3568 representation; dropped");
}

bool is_potion(std::string_view id) { return std::ranges::find(kPotionItems, id) != kPotionItems.end(); }

void stew_effects(NbtMap& tag, void (*each)(NbtMap&)) {
  auto value = tag.remove("effects");
  auto* list = value ? value->get_if<NbtValue::List>() : nullptr;
  if (!list) return;
  for (auto& element : *list)
    if (NbtMap* entry = element.as_map()) each(*entry);
  // The list pointer refers into the held value, so the value may be moved into the tag only after
  // the loop is done.
  tag.set_generic("effects", std::move(*value));
}

// The item's id chooses the layout: potions and tipped arrows hold full effect entries, a stew
// holds entries with just an effect and a duration. Items without an id or a tag are left alone.
void item_forward(NbtMap& item, EncodedVersion, EncodedVersion) {
  const auto id = item.get_string("id");
  NbtMap* tag = item.get_map_mut("tag");
  if (!id || !tag) return;
  if (is_potion(*id)) {
    effects_forward(*tag, "CustomPotionEffects", "custom_potion_effects");
  } else if (*id == kStew) {
    // stew_effects looks for the list under the lower-case key, so the rename comes first here and
    // last in item_reverse.
    tag->rename_key("Effects", "effects");
    stew_effects(*tag, stew_entry_forward);
  }
}

void item_reverse(NbtMap& item, EncodedVersion, EncodedVersion) {
  const auto id = item.get_string("id");
  NbtMap* tag = item.get_map_mut("tag");
  if (!id || !tag) return;
  if (is_potion(*id)) {
    effects_reverse(*tag, "CustomPotionEffects", "custom_potion_effects");
  } else if (*id == kStew) {
    stew_effects(*tag, stew_entry_reverse);
    tag->rename_key("effects", "Effects");
  }
}

}  // namespace

void register_version(types::Registry& r) {
  r.tile_entity.add_converter_for_id("minecraft:beacon", kVersion, 0, beacon_forward);
  r.tile_entity.add_reverse_converter_for_id("minecraft:beacon", kVersion, 0, beacon_reverse);
  r.entity.add_converter_for_id("minecraft:mooshroom", kVersion, 0, mooshroom_forward);
  r.entity.add_reverse_converter_for_id("minecraft:mooshroom", kVersion, 0, mooshroom_reverse);
  r.entity.add_converter_for_id("minecraft:arrow", kVersion, 0, [](NbtMap& arrow, EncodedVersion, EncodedVersion) {
    effects_forward(arrow, "CustomPotionEffects", "custom_potion_effects");
  });
  r.entity.add_reverse_converter_for_id("minecraft:arrow", kVersion, 0,
                                        [](NbtMap& arrow, EncodedVersion, EncodedVersion) {
                                          effects_reverse(arrow, "CustomPotionEffects", "custom_potion_effects");
                                        });
  r.entity.add_converter_for_id(
      "minecraft:area_effect_cloud", kVersion, 0,
      [](NbtMap& cloud, EncodedVersion, EncodedVersion) { effects_forward(cloud, "Effects", "effects"); });
  r.entity.add_reverse_converter_for_id(
      "minecraft:area_effect_cloud", kVersion, 0,
      [](NbtMap& cloud, EncodedVersion, EncodedVersion) { effects_reverse(cloud, "Effects", "effects"); });
  const auto at = types::encode(kVersion, 0);
  // This pair goes into the general converter lists, not under an id, because "ActiveEffects" is
  // not tied to one kind of entity.
  r.entity.converters.push_back({at, [](NbtMap& entity, EncodedVersion, EncodedVersion) {
                                   effects_forward(entity, "ActiveEffects", "active_effects");
                                 }});
  r.entity.reverse_converters.push_back({at, [](NbtMap& entity, EncodedVersion, EncodedVersion) {
                                           effects_reverse(entity, "ActiveEffects", "active_effects");
                                         }});
  // The item converters are registered without an id as well, since they sort out potions and stew
  // themselves.
  r.item_stack.converters.push_back({at, item_forward});
  r.item_stack.reverse_converters.push_back({at, item_reverse});
}

}  // namespace kelvara::dataconverter::versions::v3568
