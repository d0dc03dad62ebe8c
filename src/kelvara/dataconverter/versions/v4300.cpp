// Data version 4300 (1.21.5): the saddle of pigs and striders (a flag) and of the horse family,
// camels and llamas (an item) becomes the item `saddle`, dropped without fail.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v4300 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 4300;
// The chance stored for a saddle moved up from the older fields. The way down uses the same number
// to tell such a chance from one set otherwise.
constexpr float kGuaranteedDrop = 2.0F;
constexpr std::array<std::string_view, 2> kFlagGroup = {"minecraft:pig", "minecraft:strider"};
constexpr std::array<std::string_view, 8> kItemGroup = {
    "minecraft:horse", "minecraft:skeleton_horse", "minecraft:zombie_horse", "minecraft:donkey",
    "minecraft:mule",  "minecraft:camel",          "minecraft:llama",        "minecraft:trader_llama"};

// Says how the older data stores the saddle: Flag is the boolean `Saddle`, Item the item under
// `SaddleItem`. Entities in None, including those without an id, are left alone by both
// converters.
enum class Group : std::uint8_t { None, Flag, Item };

Group group_of(const NbtMap& entity) {
  const auto id = entity.get_string("id");
  if (!id) return Group::None;
  if (std::ranges::find(kFlagGroup, *id) != kFlagGroup.end()) return Group::Flag;
  if (std::ranges::find(kItemGroup, *id) != kItemGroup.end()) return Group::Item;
  return Group::None;
}

void lost(std::string_view message) {
  loss::report_loss(kVersion, loss::LossKind::UnsupportedInTarget, false, message);
}

// Adds to the compound that 4293 may have made, so the chances of other slots stay.
void set_guaranteed_saddle_drop_chance(NbtMap& entity) {
  if (!entity.get_map("drop_chances")) entity.set_map("drop_chances", NbtMap{});
  entity.get_map_mut("drop_chances")->set_generic("saddle", kGuaranteedDrop);
}

void remove_guaranteed_saddle_drop_chance(NbtMap& entity) {
  NbtMap* chances = entity.get_map_mut("drop_chances");
  if (!chances) return;
  const auto chance = chances->get_f64("saddle");
  // A chance of 2.0 goes without a report, since updating again would restore it; another number
  // would be lost. An absent chance is not reported.
  if (chance && *chance != static_cast<double>(kGuaranteedDrop))
    lost("saddle drop_chances.saddle has no pre-4300 representation; dropping it");
  chances->remove("saddle");
  // Drops the compound when the saddle was its only entry, so a mob does not keep an empty one
  // that the update had added.
  if (chances->empty()) entity.remove("drop_chances");
}

void update_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  const Group group = group_of(entity);
  if (group == Group::Item) {
    // Without a saddle item no drop chance is added either, since the two are set together.
    if (!entity.contains("SaddleItem")) return;
    entity.rename_key("SaddleItem", "saddle");
    set_guaranteed_saddle_drop_chance(entity);
  } else if (group == Group::Flag) {
    const bool saddled = entity.get_bool("Saddle").value_or(false);
    // The flag goes even when it is false, and an absent or unreadable flag counts as false. Only
    // a true flag makes an item.
    entity.remove("Saddle");
    if (!saddled) return;
    NbtMap saddle;
    saddle.set_string("id", "minecraft:saddle");
    saddle.set_i32("count", 1);
    entity.set_map("saddle", std::move(saddle));
    set_guaranteed_saddle_drop_chance(entity);
  }
}

// Reads the saddle from the entity itself, where 4301's revert_entity puts it after taking it out
// of `equipment`.
void revert_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  const Group group = group_of(entity);
  if (group == Group::Item) {
    if (!entity.contains("saddle")) return;
    entity.rename_key("saddle", "SaddleItem");
    remove_guaranteed_saddle_drop_chance(entity);
  } else if (group == Group::Flag) {
    const auto* value = entity.get("saddle");
    // Whatever stands under `saddle` counts as saddled, even if it is not an item, because the
    // flag can only say yes or no.
    const bool saddled = value != nullptr;
    if (const NbtMap* saddle = value ? value->as_map() : nullptr) {
      // An absent count passes as one. Another id or a count of 2 is reported, yet the flag still
      // becomes true.
      const bool plain = saddle->get_string("id") == "minecraft:saddle" &&
                         (!saddle->contains("count") || saddle->get_i64("count") == 1);
      if (!plain) lost("pig/strider saddle item data has no legacy boolean representation; restoring Saddle=true");
    } else if (value) {
      lost("non-compound pig/strider saddle value has no legacy boolean representation; restoring Saddle=true");
    }
    // Removed only now, because `value` and `saddle` point into the entity.
    entity.remove("saddle");
    remove_guaranteed_saddle_drop_chance(entity);
    // Written for unsaddled pigs and striders too, as false.
    entity.set_bool("Saddle", saddled);
  }
}

}  // namespace

void register_version(types::Registry& r) {
  const auto at = types::encode(kVersion, 0);
  r.entity.converters.push_back({at, update_entity});
  r.entity.reverse_converters.push_back({at, revert_entity});
  // These four also carry a list under `Items`, which is not equipment and so still needs a walker
  // of its own.
  for (std::string_view id : {"minecraft:llama", "minecraft:trader_llama", "minecraft:donkey", "minecraft:mule"})
    r.entity.add_walker(kVersion, 0, id, walker::item_lists({"Items"}));
  // The horses' saddle and armour are equipment from here on, which the equipment walker reaches.
  const auto nothing = types::make_walker([](const types::Registry&, NbtMap&, EncodedVersion, EncodedVersion) {});
  for (std::string_view id : {"minecraft:horse", "minecraft:skeleton_horse", "minecraft:zombie_horse"})
    r.entity.add_walker(kVersion, 0, id, nothing);
}

}  // namespace kelvara::dataconverter::versions::v4300
