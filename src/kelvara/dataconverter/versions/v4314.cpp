// Data version 4314 (1.21.5): block positions held by entities become int arrays [x, y, z], and
// a few fields beside them take snake-case names.
#include <cstdint>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v4314 {

namespace {

using types::EncodedVersion;
using types::NbtMap;
using types::NbtValue;

// Joins three integer fields into one position array on the upgrade and splits them again on the
// downgrade. Each Triple ties the old keys to the new one, and the two position functions do the
// work for every entity registered here, with the 3813 helpers handling the array form. Entities
// that also have a renamed field go through register_pair or the turtle functions. Positions that
// are incomplete or malformed are left as found.
constexpr std::int32_t kVersion = 4314;

// The three old coordinate keys and the single key that replaces them.
struct Triple {
  std::string_view x;
  std::string_view y;
  std::string_view z;
  std::string_view joined;
};

constexpr Triple kSleeping{"SleepingX", "SleepingY", "SleepingZ", "sleeping_pos"};
constexpr Triple kBound{"BoundX", "BoundY", "BoundZ", "bound_pos"};
constexpr Triple kAnchor{"AX", "AY", "AZ", "anchor_pos"};
constexpr Triple kHome{"HomePosX", "HomePosY", "HomePosZ", "home_pos"};
constexpr Triple kTile{"TileX", "TileY", "TileZ", "block_pos"};

// The triple goes through the compound form {X, Y, Z} that the 3813 helpers turn into the array.
void convert_block_position(NbtMap& entity, const Triple& keys) {
  const auto x = entity.get_i32(keys.x);
  const auto y = entity.get_i32(keys.y);
  const auto z = entity.get_i32(keys.z);
  // All three coordinates are required; an entity with just TileX and TileY keeps both fields and
  // gets no array.
  if (!x || !y || !z) return;
  NbtMap pos;
  pos.set_i32("X", *x);
  pos.set_i32("Y", *y);
  pos.set_i32("Z", *z);
  // The compound is stored under the joined key first because the helper is given the entity and a
  // key, not the compound. SleepingX 8, SleepingY 64 and SleepingZ -3 end as sleeping_pos [8, 64,
  // -3].
  entity.set_map(keys.joined, std::move(pos));
  v3813::flatten_block_pos(entity, keys.joined);
  entity.remove(keys.x);
  entity.remove(keys.y);
  entity.remove(keys.z);
}

void unconvert_block_position(NbtMap& entity, const Triple& keys) {
  const auto* value = entity.get(keys.joined);
  const auto* array = value ? value->get_if<NbtValue::IntArray>() : nullptr;
  // Only an int array of exactly three elements is split; anything else stays under the joined
  // key.
  if (!array || array->size() != 3) return;
  v3813::unflatten_block_pos(entity, keys.joined);
  const auto removed = entity.remove(keys.joined);
  // The dereference relies on the check above, since a three-element array is what the helper
  // turns into a compound under the same key.
  const NbtMap& pos = *removed->as_map();
  for (const auto& [from, to] : {std::pair{"X", keys.x}, std::pair{"Y", keys.y}, std::pair{"Z", keys.z}})
    entity.set_i32(to, pos.get_i32(from).value_or(0));
}

// A position, and a field renamed after it going up and before it going down.
void register_pair(engine::DataType& type, std::string_view id, const Triple& keys, std::string_view old_field,
                   std::string_view new_field) {
  // The lambdas run after this function has returned, so they capture the Triple by value. Its
  // views, and the two field names, still point at the caller's characters, so pass string
  // literals or other text that lives as long as the registry.
  type.add_converter_for_id(id, kVersion, 0, [keys, old_field, new_field](NbtMap& e, EncodedVersion, EncodedVersion) {
    convert_block_position(e, keys);
    e.rename_key(old_field, new_field);
  });
  type.add_reverse_converter_for_id(id, kVersion, 0,
                                    [keys, old_field, new_field](NbtMap& e, EncodedVersion, EncodedVersion) {
                                      // The rename does not depend on the position: a phantom
                                      // without a usable anchor_pos still gets its "Size" back.
                                      e.rename_key(new_field, old_field);
                                      unconvert_block_position(e, keys);
                                    });
}

void update_turtle(NbtMap& turtle, EncodedVersion, EncodedVersion) {
  turtle.remove("TravelPosX");
  turtle.remove("TravelPosY");
  turtle.remove("TravelPosZ");
  convert_block_position(turtle, kHome);
  turtle.rename_key("HasEgg", "has_egg");
}

// The travel position was dropped on the way up whatever it held, so every downgrade reports it.
void revert_turtle(NbtMap& turtle, EncodedVersion, EncodedVersion) {
  // The rename and the home position use separate keys, so their order does not matter.
  turtle.rename_key("has_egg", "HasEgg");
  unconvert_block_position(turtle, kHome);
  loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false,
                    "turtle TravelPosX/Y/Z was dropped on upgrade and cannot be restored");
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  // The sleeping position is registered without an id, on the entity type as a whole, unlike the
  // conversions below.
  r.entity.converters.push_back(
      {at, [](NbtMap& entity, EncodedVersion, EncodedVersion) { convert_block_position(entity, kSleeping); }});
  r.entity.reverse_converters.push_back(
      {at, [](NbtMap& entity, EncodedVersion, EncodedVersion) { unconvert_block_position(entity, kSleeping); }});
  register_pair(r.entity, "minecraft:vex", kBound, "LifeTicks", "life_ticks");
  register_pair(r.entity, "minecraft:phantom", kAnchor, "Size", "size");
  r.entity.add_converter_for_id("minecraft:turtle", kVersion, 0, update_turtle);
  r.entity.add_reverse_converter_for_id("minecraft:turtle", kVersion, 0, revert_turtle);
  const types::ConverterFn hang = [](NbtMap& e, EncodedVersion, EncodedVersion) { convert_block_position(e, kTile); };
  const types::ConverterFn unhang = [](NbtMap& e, EncodedVersion, EncodedVersion) {
    unconvert_block_position(e, kTile);
  };
  // These ids share the kTile keys and rename nothing else, so one pair of functions serves them
  // all.
  for (std::string_view id :
       {"minecraft:item_frame", "minecraft:glow_item_frame", "minecraft:painting", "minecraft:leash_knot"}) {
    r.entity.add_converter_for_id(id, kVersion, 0, hang);
    r.entity.add_reverse_converter_for_id(id, kVersion, 0, unhang);
  }
}

}  // namespace kelvara::dataconverter::versions::v4314
