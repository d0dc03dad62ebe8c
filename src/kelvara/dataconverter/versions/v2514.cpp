// Data version 2514 (1.16): every UUID is four ints. Before, a field held the two 64-bit halves
// under a "Most"/"Least" pair of keys, in an {M, L} compound, or as hyphenated text; each field
// goes back to the form it had.
#include <cstdint>
#include <string>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/uuid.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v2514 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Moves UUID fields of entities, block entities and item stacks to int arrays and back. Three
// pairs of helpers, one for each old form, do the work on one field; the other functions and the
// lambdas in register_version find the compound and name the keys. An update helper and its
// restore twin take the same arguments, so a registered pair must name the same keys in both
// directions. Restoring acts only on a field that reads as an array and otherwise leaves it alone.
constexpr std::int32_t kVersion = 2514;

// The prefix `OwnerUUID` gives `OwnerUUIDMost`, and least_key gives `OwnerUUIDLeast`.
std::string most_key(std::string_view prefix) { return std::string(prefix) + "Most"; }
std::string least_key(std::string_view prefix) { return std::string(prefix) + "Least"; }

NbtMap halves_compound(uuid::Halves halves) {
  NbtMap out;
  out.set_i64("M", halves.most);
  out.set_i64("L", halves.least);
  return out;
}

// Edits the compounds in place; elements of another kind are skipped and stay in the list.
void for_each_compound(NbtValue::List& list, auto&& fn) {
  for (NbtValue& element : list)
    if (NbtMap* map = element.as_map()) fn(*map);
}

// Serves both directions, so the way down to the modifiers is written once: `Attributes`, then
// `Modifiers`, then each modifier's `UUIDMost` and `UUIDLeast`, which become the array `UUID` when
// `forward` is set and are rebuilt from it otherwise.
void attribute_modifiers(NbtMap& entity, bool forward) {
  auto* attributes = entity.get_list_mut("Attributes");
  if (!attributes) return;
  for_each_compound(*attributes, [&](NbtMap& attribute) {
    auto* modifiers = attribute.empty() ? nullptr : attribute.get_list_mut("Modifiers");
    if (!modifiers) return;
    for_each_compound(*modifiers, [&](NbtMap& modifier) {
      if (forward)
        replace_uuid_least_most(modifier, "UUID", "UUID");
      else
        restore_uuid_least_most(modifier, "UUID", "UUID");
    });
  });
}

// Adds two fields to what update_mob does. `LoveCause` is a pair of halves, while the owner is
// text under `OwnerUUID` and also changes its key to `Owner`; text that does not parse stays under
// the old key.
void update_tameable(NbtMap& animal, EncodedVersion, EncodedVersion) {
  update_mob(animal);
  replace_uuid_least_most(animal, "LoveCause", "LoveCause");
  replace_uuid_string(animal, "OwnerUUID", "Owner");
}

void restore_tameable(NbtMap& animal, EncodedVersion, EncodedVersion) {
  restore_mob(animal);
  restore_uuid_least_most(animal, "LoveCause", "LoveCause");
  restore_uuid_string(animal, "OwnerUUID", "Owner");
}

// The tameable form without the owner.
void update_breedable(NbtMap& animal, EncodedVersion, EncodedVersion) {
  update_mob(animal);
  replace_uuid_least_most(animal, "LoveCause", "LoveCause");
}

void restore_breedable(NbtMap& animal, EncodedVersion, EncodedVersion) {
  restore_mob(animal);
  restore_uuid_least_most(animal, "LoveCause", "LoveCause");
}

// The value moves as it is, without conversion: for arrows, llama spit and throwables, v2511
// already writes it as an array. When `from` is absent, `to` stays untouched.
void move_key(NbtMap& data, std::string_view from, std::string_view to) {
  if (auto value = data.remove(from)) data.set_generic(to, std::move(*value));
}

// Builds a new list, because each element changes from a compound to an array. Elements that are
// no compound and nil ids are left out, so the list can shrink: three entries with one nil among
// them give two arrays.
void update_trusted(NbtMap& fox, EncodedVersion, EncodedVersion) {
  const auto* trusted = fox.get_list("TrustedUUIDs");
  if (!trusted) return;
  NbtValue::List arrays;
  for (const NbtValue& element : *trusted) {
    const NbtMap* halves = element.as_map();
    if (!halves) continue;
    const uuid::Halves value{halves->get_i64("M").value_or(0), halves->get_i64("L").value_or(0)};
    if (!value.is_nil()) arrays.emplace_back(uuid::to_int_array(value));
  }
  // `trusted` points into the fox, so the old list may go only after the loop has read it. The new
  // one is written even when it is empty.
  fox.remove("TrustedUUIDs");
  fox.set_list("Trusted", std::move(arrays));
}

void restore_trusted(NbtMap& fox, EncodedVersion, EncodedVersion) {
  const auto* trusted = fox.get_list("Trusted");
  if (!trusted) return;
  NbtValue::List compounds;
  // Elements that do not read as an array are left out.
  for (const NbtValue& element : *trusted)
    if (auto halves = uuid::from_int_array(&element)) compounds.emplace_back(halves_compound(*halves));
  fox.remove("Trusted");
  fox.set_list("TrustedUUIDs", std::move(compounds));
}

// Null when the brain or its memories are absent or empty, or when the memory is no compound; the
// callers then skip the piglin. The id itself lies under `value` in the compound returned.
NbtMap* angry_at(NbtMap& piglin) {
  NbtMap* brain = piglin.get_map_mut("Brain");
  NbtMap* memories = brain && !brain->empty() ? brain->get_map_mut("memories") : nullptr;
  return memories && !memories->empty() ? memories->get_map_mut("minecraft:angry_at") : nullptr;
}

// `Owner` is taken out first, so an owner that is no compound is dropped. A profile whose `Id` is
// missing or does not parse still moves to `SkullOwner`, with its fields unchanged.
void update_skull(NbtMap& skull, EncodedVersion, EncodedVersion) {
  auto owner = skull.remove("Owner");
  NbtMap* profile = owner ? owner->as_map() : nullptr;
  if (!profile) return;
  replace_uuid_string(*profile, "Id", "Id");
  skull.set_map("SkullOwner", std::move(*profile));
}

void restore_skull(NbtMap& skull, EncodedVersion, EncodedVersion) {
  auto owner = skull.remove("SkullOwner");
  NbtMap* profile = owner ? owner->as_map() : nullptr;
  if (!profile) return;
  restore_uuid_string(*profile, "Id", "Id");
  skull.set_map("Owner", std::move(*profile));
}

// Covers two places in an item's tag: the modifiers, on any item, and the skull owner, on player
// heads only.
void item_uuids(NbtMap& stack, bool forward) {
  const bool player_head = stack.get_string("id") == "minecraft:player_head";
  NbtMap* tag = stack.get_map_mut("tag");
  if (!tag) return;
  if (auto* modifiers = tag->get_list_mut("AttributeModifiers")) {
    for_each_compound(*modifiers, [&](NbtMap& modifier) {
      if (forward)
        replace_uuid_least_most(modifier, "UUID", "UUID");
      else
        restore_uuid_least_most(modifier, "UUID", "UUID");
    });
  }
  NbtMap* owner = player_head ? tag->get_map_mut("SkullOwner") : nullptr;
  if (!owner) return;
  if (forward)
    replace_uuid_string(*owner, "Id", "Id");
  else
    restore_uuid_string(*owner, "Id", "Id");
}

// Registers both directions under one id and version. An id may be passed more than once: the fox
// gets the breedable pair and later the trusted pair, and both are added.
void pair(types::Registry& r, std::string_view id, const types::ConverterFn& forward,
          const types::ConverterFn& reverse) {
  r.entity.add_converter_for_id(id, kVersion, 0, forward);
  r.entity.add_reverse_converter_for_id(id, kVersion, 0, reverse);
}

}  // namespace

// A missing half reads as 0. When the pair counts as nil nothing changes, so the old keys stay;
// otherwise both go and the array takes their place. With prefix `OwnerUUID` and new key `Owner`,
// `OwnerUUIDMost` and `OwnerUUIDLeast` become `Owner`.
void replace_uuid_least_most(NbtMap& data, std::string_view prefix, std::string_view new_key) {
  const uuid::Halves halves{data.get_i64(most_key(prefix)).value_or(0), data.get_i64(least_key(prefix)).value_or(0)};
  if (halves.is_nil()) return;
  data.remove(most_key(prefix));
  data.remove(least_key(prefix));
  data.insert(std::string(new_key), uuid::to_int_array(halves));
}

// Takes the arguments of the update: `new_key` is where the array lies now, and `prefix` names the
// two keys to write.
void restore_uuid_least_most(NbtMap& data, std::string_view prefix, std::string_view new_key) {
  const auto halves = uuid::from_int_array(data.get(new_key));
  if (!halves) return;
  data.remove(new_key);
  data.set_i64(most_key(prefix), halves->most);
  data.set_i64(least_key(prefix), halves->least);
}

// The old value is removed before it is looked at, so, unlike in replace_uuid_least_most, a nil id
// or a value that is no compound is gone afterwards.
void replace_uuid_ml_tag(NbtMap& data, std::string_view old_key, std::string_view new_key) {
  auto old = data.remove(old_key);
  const NbtMap* compound = old ? old->as_map() : nullptr;
  if (!compound) return;
  const uuid::Halves halves{compound->get_i64("M").value_or(0), compound->get_i64("L").value_or(0)};
  if (!halves.is_nil()) data.insert(std::string(new_key), uuid::to_int_array(halves));
}

void restore_uuid_ml_tag(NbtMap& data, std::string_view old_key, std::string_view new_key) {
  const auto halves = uuid::from_int_array(data.get(new_key));
  if (!halves) return;
  // Must come before the write: for `Owner` and `Thrower` on an item the two keys are the same,
  // and a later removal would delete the new compound.
  data.remove(new_key);
  data.set_map(old_key, halves_compound(*halves));
}

// Parses before touching anything, so text that is no UUID stays as it was.
void replace_uuid_string(NbtMap& data, std::string_view old_key, std::string_view new_key) {
  const auto text = data.get_string(old_key);
  const auto halves = text ? uuid::parse_text(*text) : std::nullopt;
  if (!halves) return;
  // The order matters where both keys are equal, as with `Id` or `HurtBy`: removing after the
  // insert would delete the new array.
  data.remove(old_key);
  data.insert(std::string(new_key), uuid::to_int_array(*halves));
}

void restore_uuid_string(NbtMap& data, std::string_view old_key, std::string_view new_key) {
  const auto halves = uuid::from_int_array(data.get(new_key));
  if (!halves) return;
  data.remove(new_key);
  data.set_string(old_key, uuid::format_text(*halves));
}

// The part common to living mobs: modifiers and leash. A leash that holds no pair of halves reads
// as nil and stays as it is.
void update_mob(NbtMap& entity) {
  attribute_modifiers(entity, true);
  if (NbtMap* leash = entity.get_map_mut("Leash")) replace_uuid_least_most(*leash, "UUID", "UUID");
}

void restore_mob(NbtMap& entity) {
  attribute_modifiers(entity, false);
  if (NbtMap* leash = entity.get_map_mut("Leash")) restore_uuid_least_most(*leash, "UUID", "UUID");
}

void register_version(types::Registry& r) {
  // Not tied to an id, so it covers the entity's own `UUID` whatever its type; the pairs below add
  // the fields of single types.
  r.entity.converters.push_back({types::encode(kVersion, 0), [](NbtMap& entity, EncodedVersion, EncodedVersion) {
                                   replace_uuid_least_most(entity, "UUID", "UUID");
                                 }});
  r.entity.reverse_converters.push_back(
      {types::encode(kVersion, 0),
       [](NbtMap& entity, EncodedVersion, EncodedVersion) { restore_uuid_least_most(entity, "UUID", "UUID"); }});
  for (std::string_view id : {"minecraft:donkey", "minecraft:horse", "minecraft:llama", "minecraft:mule",
                              "minecraft:cat", "minecraft:parrot", "minecraft:wolf"})
    pair(r, id, update_tameable, restore_tameable);
  // These get `LoveCause` but no owner; ids with more fields, such as the bee and the fox, are
  // paired again further down.
  for (std::string_view id :
       {"minecraft:bee", "minecraft:chicken", "minecraft:cow", "minecraft:fox", "minecraft:mooshroom",
        "minecraft:ocelot", "minecraft:panda", "minecraft:pig", "minecraft:polar_bear", "minecraft:rabbit",
        "minecraft:sheep", "minecraft:turtle", "minecraft:hoglin"})
    pair(r, id, update_breedable, restore_breedable);
  const auto update_living = [](NbtMap& entity, EncodedVersion, EncodedVersion) { update_mob(entity); };
  const auto restore_living = [](NbtMap& entity, EncodedVersion, EncodedVersion) { restore_mob(entity); };
  for (std::string_view id : {"minecraft:bat",
                              "minecraft:blaze",
                              "minecraft:cave_spider",
                              "minecraft:cod",
                              "minecraft:creeper",
                              "minecraft:dolphin",
                              "minecraft:drowned",
                              "minecraft:elder_guardian",
                              "minecraft:ender_dragon",
                              "minecraft:enderman",
                              "minecraft:endermite",
                              "minecraft:evoker",
                              "minecraft:ghast",
                              "minecraft:giant",
                              "minecraft:guardian",
                              "minecraft:husk",
                              "minecraft:illusioner",
                              "minecraft:magma_cube",
                              "minecraft:pufferfish",
                              "minecraft:zombified_piglin",
                              "minecraft:salmon",
                              "minecraft:shulker",
                              "minecraft:silverfish",
                              "minecraft:skeleton",
                              "minecraft:slime",
                              "minecraft:snow_golem",
                              "minecraft:spider",
                              "minecraft:squid",
                              "minecraft:stray",
                              "minecraft:tropical_fish",
                              "minecraft:vex",
                              "minecraft:villager",
                              "minecraft:iron_golem",
                              "minecraft:vindicator",
                              "minecraft:pillager",
                              "minecraft:wandering_trader",
                              "minecraft:witch",
                              "minecraft:wither",
                              "minecraft:wither_skeleton",
                              "minecraft:zombie",
                              "minecraft:zombie_villager",
                              "minecraft:phantom",
                              "minecraft:ravager",
                              "minecraft:piglin"})
    pair(r, id, update_living, restore_living);
  // The armor stand has its modifiers converted, but not a leash.
  pair(
      r, "minecraft:armor_stand",
      [](NbtMap& stand, EncodedVersion, EncodedVersion) { attribute_modifiers(stand, true); },
      [](NbtMap& stand, EncodedVersion, EncodedVersion) { attribute_modifiers(stand, false); });
  for (std::string_view id :
       {"minecraft:arrow", "minecraft:dragon_fireball", "minecraft:firework_rocket", "minecraft:fireball",
        "minecraft:llama_spit", "minecraft:small_fireball", "minecraft:snowball", "minecraft:spectral_arrow",
        "minecraft:egg", "minecraft:ender_pearl", "minecraft:experience_bottle", "minecraft:potion",
        "minecraft:trident", "minecraft:wither_skull"})
    pair(
        r, id, [](NbtMap& projectile, EncodedVersion, EncodedVersion) { move_key(projectile, "OwnerUUID", "Owner"); },
        [](NbtMap& projectile, EncodedVersion, EncodedVersion) { move_key(projectile, "Owner", "OwnerUUID"); });
  // A second pair for both ids, on a key that their first pair does not touch.
  for (std::string_view id : {"minecraft:bee", "minecraft:zombified_piglin"})
    pair(
        r, id, [](NbtMap& mob, EncodedVersion, EncodedVersion) { replace_uuid_string(mob, "HurtBy", "HurtBy"); },
        [](NbtMap& mob, EncodedVersion, EncodedVersion) { restore_uuid_string(mob, "HurtBy", "HurtBy"); });
  pair(r, "minecraft:fox", update_trusted, restore_trusted);
  pair(
      r, "minecraft:item",
      [](NbtMap& item, EncodedVersion, EncodedVersion) {
        replace_uuid_ml_tag(item, "Owner", "Owner");
        replace_uuid_ml_tag(item, "Thrower", "Thrower");
      },
      [](NbtMap& item, EncodedVersion, EncodedVersion) {
        restore_uuid_ml_tag(item, "Owner", "Owner");
        restore_uuid_ml_tag(item, "Thrower", "Thrower");
      });
  pair(
      r, "minecraft:shulker_bullet",
      [](NbtMap& bullet, EncodedVersion, EncodedVersion) {
        replace_uuid_ml_tag(bullet, "Owner", "Owner");
        replace_uuid_ml_tag(bullet, "Target", "Target");
      },
      [](NbtMap& bullet, EncodedVersion, EncodedVersion) {
        restore_uuid_ml_tag(bullet, "Owner", "Owner");
        restore_uuid_ml_tag(bullet, "Target", "Target");
      });
  // Shared by the area effect cloud and the evoker fangs, whose owner is a pair of keys on the
  // entity.
  const auto update_owner_pair = [](NbtMap& entity, EncodedVersion, EncodedVersion) {
    replace_uuid_least_most(entity, "OwnerUUID", "Owner");
  };
  const auto restore_owner_pair = [](NbtMap& entity, EncodedVersion, EncodedVersion) {
    restore_uuid_least_most(entity, "OwnerUUID", "Owner");
  };
  pair(r, "minecraft:area_effect_cloud", update_owner_pair, restore_owner_pair);
  pair(
      r, "minecraft:zombie_villager",
      [](NbtMap& zombie, EncodedVersion, EncodedVersion) {
        replace_uuid_least_most(zombie, "ConversionPlayer", "ConversionPlayer");
      },
      [](NbtMap& zombie, EncodedVersion, EncodedVersion) {
        restore_uuid_least_most(zombie, "ConversionPlayer", "ConversionPlayer");
      });
  pair(r, "minecraft:evoker_fangs", update_owner_pair, restore_owner_pair);
  pair(
      r, "minecraft:piglin",
      [](NbtMap& piglin, EncodedVersion, EncodedVersion) {
        if (NbtMap* memory = angry_at(piglin)) replace_uuid_string(*memory, "value", "value");
      },
      [](NbtMap& piglin, EncodedVersion, EncodedVersion) {
        if (NbtMap* memory = angry_at(piglin)) restore_uuid_string(*memory, "value", "value");
      });
  // pair serves entities only, so block entities are registered one direction at a time.
  r.tile_entity.add_converter_for_id(
      "minecraft:conduit", kVersion, 0,
      [](NbtMap& conduit, EncodedVersion, EncodedVersion) { replace_uuid_ml_tag(conduit, "target_uuid", "Target"); });
  r.tile_entity.add_reverse_converter_for_id(
      "minecraft:conduit", kVersion, 0,
      [](NbtMap& conduit, EncodedVersion, EncodedVersion) { restore_uuid_ml_tag(conduit, "target_uuid", "Target"); });
  r.tile_entity.add_converter_for_id("minecraft:skull", kVersion, 0, update_skull);
  r.tile_entity.add_reverse_converter_for_id("minecraft:skull", kVersion, 0, restore_skull);
  // These are not tied to an id, which is why item_uuids checks for the player head itself.
  r.item_stack.converters.push_back(
      {types::encode(kVersion, 0), [](NbtMap& stack, EncodedVersion, EncodedVersion) { item_uuids(stack, true); }});
  r.item_stack.reverse_converters.push_back(
      {types::encode(kVersion, 0), [](NbtMap& stack, EncodedVersion, EncodedVersion) { item_uuids(stack, false); }});
}

}  // namespace kelvara::dataconverter::versions::v2514
