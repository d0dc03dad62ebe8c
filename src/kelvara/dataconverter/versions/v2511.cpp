// Data version 2511 (1.16): thrown projectiles, arrows, tridents and llama spit keep their owner as
// four ints; the thrown potion's item moves from `Potion` to `Item`.
#include <cstdint>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/uuid.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v2511 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Brings three stored forms of a projectile's owner to one `OwnerUUID` array and back. Throwables
// use an `owner` compound with M and L, llama spit an `Owner` compound with longer key names, and
// arrows two keys on the entity itself. The compound forms share owner_compound_to_array and
// array_to_owner_compound, with the key names passed in, and set_owner decides for all three
// whether an owner is written. The potion also has its item moved, by a second pair of converters.
constexpr std::int32_t kVersion = 2511;

// Both halves must be set: an owner with a zero half was never a player the game could find.
void set_owner(NbtMap& entity, std::int64_t most, std::int64_t least) {
  if (most != 0 && least != 0) entity.insert("OwnerUUID", uuid::to_int_array({most, least}));
}

// The owner compound under `key`, holding its halves under `most_key` and `least_key`, to four ints.
void owner_compound_to_array(NbtMap& entity, std::string_view key, std::string_view most_key,
                             std::string_view least_key) {
  // The old key goes in any case, so an owner that is no compound or lacks a half disappears; an
  // absent half reads as 0.
  auto owner = entity.remove(key);
  const NbtMap* halves = owner ? owner->as_map() : nullptr;
  if (!halves) return;
  set_owner(entity, halves->get_i64(most_key).value_or(0), halves->get_i64(least_key).value_or(0));
}

void array_to_owner_compound(NbtMap& entity, std::string_view key, std::string_view most_key,
                             std::string_view least_key) {
  const auto halves = uuid::from_int_array(entity.get("OwnerUUID"));
  // Without a readable array the entity stays as it is, so no empty owner is made.
  if (!halves) return;
  entity.remove("OwnerUUID");
  NbtMap owner;
  owner.set_i64(most_key, halves->most);
  owner.set_i64(least_key, halves->least);
  entity.set_map(key, std::move(owner));
}

void revert_throwable(NbtMap& entity, EncodedVersion, EncodedVersion) {
  array_to_owner_compound(entity, "owner", "M", "L");
}

void update_potion(NbtMap& potion, EncodedVersion, EncodedVersion) {
  auto item = potion.remove("Potion");
  // `Item` is written even when `Potion` is missing or no compound; it is then an empty compound.
  potion.set_map("Item", item && item->as_map() ? std::move(*item->as_map()) : NbtMap{});
}

void revert_potion(NbtMap& potion, EncodedVersion, EncodedVersion) {
  auto item = potion.remove("Item");
  // An `Item` that is no compound is dropped; an empty one comes back as an empty `Potion`.
  if (item && item->as_map()) potion.set_map("Potion", std::move(*item->as_map()));
}

void update_llama_spit(NbtMap& spit, EncodedVersion, EncodedVersion) {
  owner_compound_to_array(spit, "Owner", "OwnerUUIDMost", "OwnerUUIDLeast");
}

void revert_llama_spit(NbtMap& spit, EncodedVersion, EncodedVersion) {
  array_to_owner_compound(spit, "Owner", "OwnerUUIDMost", "OwnerUUIDLeast");
}

void update_arrow(NbtMap& arrow, EncodedVersion, EncodedVersion) {
  // The halves must be read before the two keys are removed, which happens even when set_owner
  // writes nothing.
  set_owner(arrow, arrow.get_i64("OwnerUUIDMost").value_or(0), arrow.get_i64("OwnerUUIDLeast").value_or(0));
  arrow.remove("OwnerUUIDMost");
  arrow.remove("OwnerUUIDLeast");
}

void revert_arrow(NbtMap& arrow, EncodedVersion, EncodedVersion) {
  const auto halves = uuid::from_int_array(arrow.get("OwnerUUID"));
  if (!halves) return;
  arrow.remove("OwnerUUID");
  arrow.set_i64("OwnerUUIDMost", halves->most);
  arrow.set_i64("OwnerUUIDLeast", halves->least);
}

}  // namespace

void throwable(NbtMap& entity) { owner_compound_to_array(entity, "owner", "M", "L"); }

void register_version(types::Registry& r) {
  auto& e = r.entity;
  const auto update_throwable = [](NbtMap& entity, EncodedVersion, EncodedVersion) { throwable(entity); };
  for (std::string_view id : {"minecraft:egg", "minecraft:ender_pearl", "minecraft:experience_bottle",
                              "minecraft:snowball", "minecraft:potion"}) {
    e.add_converter_for_id(id, kVersion, 0, update_throwable);
    e.add_reverse_converter_for_id(id, kVersion, 0, revert_throwable);
  }
  // The potion already has the throwable pair from the loop. The two pairs touch different keys,
  // owner and item, so neither depends on running first.
  e.add_converter_for_id("minecraft:potion", kVersion, 0, update_potion);
  e.add_reverse_converter_for_id("minecraft:potion", kVersion, 0, revert_potion);
  e.add_converter_for_id("minecraft:llama_spit", kVersion, 0, update_llama_spit);
  e.add_reverse_converter_for_id("minecraft:llama_spit", kVersion, 0, revert_llama_spit);
  for (std::string_view id : {"minecraft:arrow", "minecraft:spectral_arrow", "minecraft:trident"}) {
    e.add_converter_for_id(id, kVersion, 0, update_arrow);
    e.add_reverse_converter_for_id(id, kVersion, 0, revert_arrow);
  }
  // Uses the new key, since the walker starts at the version that moves the item.
  e.add_walker(kVersion, 0, "minecraft:potion", walker::items({"Item"}));
}

}  // namespace kelvara::dataconverter::versions::v2511
