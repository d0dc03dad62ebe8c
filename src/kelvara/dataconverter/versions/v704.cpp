// Data version 704 (1.11): tile entities take namespaced ids ("Chest" is "minecraft:chest"), and
// the item stack walker reaches everything an item's tag holds, up to the item components of
// 3818.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v704 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;

// Renames tile entity ids through one table read in both directions, and converts what is nested
// in an item stack's tag. The stack walker converts the item's own name first, then uses that name
// to work out which entity or block entity the tag describes. That id is filled in where the data
// has none, and the data goes on to the entity or tile entity type. Nested stacks are passed back
// to the item stack type. Registration adds the rename, its reverse, the walkers copied to the new
// ids and the stack walker.
constexpr std::int32_t kVersion = 704;
// Display names are text components from 1458 on, lore lines from 1803.
constexpr std::int32_t kNameComponents = 1458;
constexpr std::int32_t kLoreComponents = 1803;
// Suspicious sand places a brushable block entity from 3438 on.
constexpr std::int32_t kBrushableBlocks = 3438;
constexpr std::int32_t kNamespacedEntities = 705;
constexpr EncodedVersion kNamedItemIds = types::end_point(102);

// Searched by the first column going up and by the second going down, so neither column may hold a
// duplicate if the rename is to round-trip. Adding a prefix would not do, since some names differ
// altogether: "Trap" is the dispenser and "Cauldron" the brewing stand.
constexpr auto kTileEntities = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"Airportal", "minecraft:end_portal"},
    {"Banner", "minecraft:banner"},
    {"Beacon", "minecraft:beacon"},
    {"Cauldron", "minecraft:brewing_stand"},
    {"Chest", "minecraft:chest"},
    {"Comparator", "minecraft:comparator"},
    {"Control", "minecraft:command_block"},
    {"DLDetector", "minecraft:daylight_detector"},
    {"Dropper", "minecraft:dropper"},
    {"EnchantTable", "minecraft:enchanting_table"},
    {"EndGateway", "minecraft:end_gateway"},
    {"EnderChest", "minecraft:ender_chest"},
    {"FlowerPot", "minecraft:flower_pot"},
    {"Furnace", "minecraft:furnace"},
    {"Hopper", "minecraft:hopper"},
    {"MobSpawner", "minecraft:mob_spawner"},
    {"Music", "minecraft:noteblock"},
    {"Piston", "minecraft:piston"},
    {"RecordPlayer", "minecraft:jukebox"},
    {"Sign", "minecraft:sign"},
    {"Skull", "minecraft:skull"},
    {"Structure", "minecraft:structure_block"},
    {"Trap", "minecraft:dispenser"},
});

// The entity an item places: before 705 by its legacy id (empty where the item did not exist).
struct ItemEntity {
  // Compared as a whole with the stack's id after its name conversion, so prefix and wood must
  // both match.
  std::string_view item;
  std::string_view legacy;
  std::string_view namespaced;
};

// Item ids of different versions stand side by side, such as "minecraft:boat" and the boats named
// by wood. An item needs only one row, because the search ends at the first match.
constexpr auto kItemEntities = std::to_array<ItemEntity>({
    {"minecraft:armor_stand", "ArmorStand", "minecraft:armor_stand"},
    {"minecraft:painting", "Painting", "minecraft:painting"},
    {"minecraft:boat", "Boat", "minecraft:boat"},
    {"minecraft:oak_boat", "", "minecraft:boat"},
    {"minecraft:spruce_boat", "", "minecraft:boat"},
    {"minecraft:birch_boat", "", "minecraft:boat"},
    {"minecraft:jungle_boat", "", "minecraft:boat"},
    {"minecraft:acacia_boat", "", "minecraft:boat"},
    {"minecraft:cherry_boat", "", "minecraft:boat"},
    {"minecraft:dark_oak_boat", "", "minecraft:boat"},
    {"minecraft:mangrove_boat", "", "minecraft:boat"},
    {"minecraft:bamboo_raft", "", "minecraft:boat"},
    {"minecraft:oak_chest_boat", "", "minecraft:chest_boat"},
    {"minecraft:spruce_chest_boat", "", "minecraft:chest_boat"},
    {"minecraft:birch_chest_boat", "", "minecraft:chest_boat"},
    {"minecraft:jungle_chest_boat", "", "minecraft:chest_boat"},
    {"minecraft:acacia_chest_boat", "", "minecraft:chest_boat"},
    {"minecraft:cherry_chest_boat", "", "minecraft:chest_boat"},
    {"minecraft:dark_oak_chest_boat", "", "minecraft:chest_boat"},
    {"minecraft:mangrove_chest_boat", "", "minecraft:chest_boat"},
    {"minecraft:bamboo_chest_raft", "", "minecraft:chest_boat"},
    {"minecraft:minecart", "MinecartRideable", "minecraft:minecart"},
    {"minecraft:chest_minecart", "MinecartChest", "minecraft:chest_minecart"},
    {"minecraft:furnace_minecart", "MinecartFurnace", "minecraft:furnace_minecart"},
    {"minecraft:tnt_minecart", "MinecartTNT", "minecraft:tnt_minecart"},
    {"minecraft:hopper_minecart", "MinecartHopper", "minecraft:hopper_minecart"},
    {"minecraft:item_frame", "ItemFrame", "minecraft:item_frame"},
    {"minecraft:glow_item_frame", "", "minecraft:glow_item_frame"},
    {"minecraft:pufferfish_bucket", "", "minecraft:pufferfish"},
    {"minecraft:salmon_bucket", "", "minecraft:salmon"},
    {"minecraft:cod_bucket", "", "minecraft:cod"},
    {"minecraft:tropical_fish_bucket", "", "minecraft:tropical_fish"},
    {"minecraft:axolotl_bucket", "", "minecraft:axolotl"},
    {"minecraft:tadpole_bucket", "", "minecraft:tadpole"},
});

// Holds both "silver" and "light_gray", so ids with either spelling are recognised.
constexpr std::array<std::string_view, 17> kColours = {"white", "orange", "magenta", "light_blue", "yellow", "lime",
                                                       "pink",  "gray",   "silver",  "light_gray", "cyan",   "purple",
                                                       "blue",  "brown",  "green",   "red",        "black"};

constexpr std::array<std::string_view, 11> kWoods = {"oak",     "spruce", "birch",    "jungle", "acacia", "dark_oak",
                                                     "crimson", "warped", "mangrove", "bamboo", "cherry"};

// Block variants that share a block entity each need a row, as "minecraft:trapped_chest" does for
// "minecraft:chest". The plain "minecraft:bed", "minecraft:banner" and "minecraft:shulker_box" are
// listed too, because the colour rule matches only ids with a colour in front.
constexpr auto kItemBlockEntities = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"minecraft:furnace", "minecraft:furnace"},
    {"minecraft:lit_furnace", "minecraft:furnace"},
    {"minecraft:chest", "minecraft:chest"},
    {"minecraft:trapped_chest", "minecraft:chest"},
    {"minecraft:ender_chest", "minecraft:ender_chest"},
    {"minecraft:jukebox", "minecraft:jukebox"},
    {"minecraft:dispenser", "minecraft:dispenser"},
    {"minecraft:dropper", "minecraft:dropper"},
    {"minecraft:sign", "minecraft:sign"},
    {"minecraft:standing_sign", "minecraft:sign"},
    {"minecraft:wall_sign", "minecraft:sign"},
    {"minecraft:mob_spawner", "minecraft:mob_spawner"},
    {"minecraft:spawner", "minecraft:mob_spawner"},
    {"minecraft:noteblock", "minecraft:noteblock"},
    {"minecraft:brewing_stand", "minecraft:brewing_stand"},
    {"minecraft:enchanting_table", "minecraft:enchanting_table"},
    {"minecraft:command_block", "minecraft:command_block"},
    {"minecraft:repeating_command_block", "minecraft:command_block"},
    {"minecraft:chain_command_block", "minecraft:command_block"},
    {"minecraft:beacon", "minecraft:beacon"},
    {"minecraft:skull", "minecraft:skull"},
    {"minecraft:skeleton_skull", "minecraft:skull"},
    {"minecraft:wither_skeleton_skull", "minecraft:skull"},
    {"minecraft:zombie_head", "minecraft:skull"},
    {"minecraft:player_head", "minecraft:skull"},
    {"minecraft:creeper_head", "minecraft:skull"},
    {"minecraft:dragon_head", "minecraft:skull"},
    {"minecraft:piglin_head", "minecraft:skull"},
    {"minecraft:daylight_detector", "minecraft:daylight_detector"},
    {"minecraft:daylight_detector_inverted", "minecraft:daylight_detector"},
    {"minecraft:hopper", "minecraft:hopper"},
    {"minecraft:banner", "minecraft:banner"},
    {"minecraft:standing_banner", "minecraft:banner"},
    {"minecraft:wall_banner", "minecraft:banner"},
    {"minecraft:shield", "minecraft:banner"},
    {"minecraft:flower_pot", "minecraft:flower_pot"},
    {"minecraft:shulker_box", "minecraft:shulker_box"},
    {"minecraft:bed", "minecraft:bed"},
    {"minecraft:piston_head", "minecraft:piston"},
    {"minecraft:comparator", "minecraft:comparator"},
    {"minecraft:unpowered_comparator", "minecraft:comparator"},
    {"minecraft:powered_comparator", "minecraft:comparator"},
    {"minecraft:structure_block", "minecraft:structure_block"},
    {"minecraft:end_portal", "minecraft:end_portal"},
    {"minecraft:end_gateway", "minecraft:end_gateway"},
    {"minecraft:campfire", "minecraft:campfire"},
    {"minecraft:soul_campfire", "minecraft:campfire"},
    {"minecraft:beehive", "minecraft:beehive"},
    {"minecraft:bee_nest", "minecraft:beehive"},
    {"minecraft:suspicious_sand", "minecraft:brushable_block"},
    {"minecraft:suspicious_gravel", "minecraft:brushable_block"},
});

// Items whose block entity has the item's own id.
constexpr std::array<std::string_view, 16> kSameIdBlockEntities = {"minecraft:barrel",
                                                                   "minecraft:conduit",
                                                                   "minecraft:smoker",
                                                                   "minecraft:blast_furnace",
                                                                   "minecraft:lectern",
                                                                   "minecraft:bell",
                                                                   "minecraft:jigsaw",
                                                                   "minecraft:sculk_sensor",
                                                                   "minecraft:decorated_pot",
                                                                   "minecraft:crafter",
                                                                   "minecraft:sculk_catalyst",
                                                                   "minecraft:sculk_shrieker",
                                                                   "minecraft:chiseled_bookshelf",
                                                                   "minecraft:calibrated_sculk_sensor",
                                                                   "minecraft:trial_spawner",
                                                                   "minecraft:vault"};

constexpr std::string_view kNamespace = "minecraft:";

// "minecraft:red_banner" gives ("red", "_banner") when the middle is a colour of the table.
bool coloured(std::string_view item, std::string_view suffix) {
  if (!item.starts_with(kNamespace) || !item.ends_with(suffix)) return false;
  // The namespace ends in ":" and the suffixes passed in start with "_", so the two cannot overlap
  // and the length cannot drop below zero. "minecraft:_bed" leaves an empty middle, which matches
  // no colour.
  const auto middle = item.substr(kNamespace.size(), item.size() - kNamespace.size() - suffix.size());
  return std::ranges::find(kColours, middle) != kColours.end();
}

// A hanging sign ends in both suffixes. Cutting "_hanging_sign" from "minecraft:oak_hanging_sign"
// leaves "oak", a known wood, while cutting "_sign" would leave "oak_hanging", which is none. A
// failed lookup therefore moves on to the next suffix instead of returning.
bool wood_sign(std::string_view item) {
  if (!item.starts_with(kNamespace)) return false;
  for (std::string_view suffix : {std::string_view("_hanging_sign"), std::string_view("_sign")}) {
    if (!item.ends_with(suffix)) continue;
    const auto wood = item.substr(kNamespace.size(), item.size() - kNamespace.size() - suffix.size());
    if (std::ranges::find(kWoods, wood) != kWoods.end()) return true;
  }
  return false;
}

// Goes from exact names to patterns: the pair table, the items that share their block entity's id,
// then wood and colour. "minecraft:lime_bed" is in neither table and is caught by the "_bed" rule.
// No match gives no value, and the caller then leaves the data's id alone.
std::optional<std::string_view> block_entity_of_item(std::string_view item) {
  for (const auto& [name, block_entity] : kItemBlockEntities)
    if (name == item) return block_entity;
  // This returns a view of the argument itself, so the result is valid only as long as the
  // caller's string. The stack walker copies it into a string of its own at once.
  if (std::ranges::find(kSameIdBlockEntities, item) != kSameIdBlockEntities.end()) return item;
  if (wood_sign(item)) return "minecraft:sign";
  if (coloured(item, "_banner")) return "minecraft:banner";
  if (coloured(item, "_shulker_box")) return "minecraft:shulker_box";
  if (coloured(item, "_bed")) return "minecraft:bed";
  return std::nullopt;
}

// A missing compound and a missing id both give no value, but an id that is an empty string is
// returned as it is.
std::optional<std::string> own_id(const NbtMap& tag, std::string_view key) {
  const NbtMap* data = tag.get_map(key);
  if (!data) return std::nullopt;
  auto id = data->get_string("id");
  return id ? std::optional<std::string>(*id) : std::nullopt;
}

// Finds the id to fill in when the entity data has none, from the item's name first and from the
// data itself last. The source version picks the spelling because the data has not been converted
// yet: "minecraft:armor_stand" gives "ArmorStand" from 704 and "minecraft:armor_stand" from 705.
std::optional<std::string> entity_of_item(const NbtMap& tag, const std::optional<std::string>& item,
                                          std::int32_t from_version) {
  if (!item) {
    auto id = own_id(tag, "EntityTag");
    return id && !id->empty() ? id : std::nullopt;
  }
  // Everything before the match is the entity id, so "minecraft:cow_spawn_egg" gives
  // "minecraft:cow". The plain "minecraft:spawn_egg" has no underscore before "spawn" and falls
  // through to the id in the data.
  if (auto egg = item->find("_spawn_egg"); egg != std::string::npos) return item->substr(0, egg);
  for (const auto& row : kItemEntities) {
    if (row.item != *item) continue;
    if (from_version >= kNamespacedEntities) return std::string(row.namespaced);
    // An empty legacy name ends the search without a result from the table: for
    // "minecraft:oak_boat" with source version 700, the data's own id is used.
    if (!row.legacy.empty()) return std::string(row.legacy);
    break;
  }
  return own_id(tag, "EntityTag");
}

// An id already in the data wins over the one derived from the item. Filling it in has to come
// before the conversion, because converters and walkers are registered by id and could not be
// matched without one. Data that still has no id is converted all the same.
void convert_placed(const Registry& r, const registry::DataType& type, NbtMap& tag, std::string_view key,
                    const std::optional<std::string>& id, EncodedVersion from, EncodedVersion to) {
  NbtMap* data = tag.get_map_mut(key);
  if (!data) return;
  if (id && !data->get_string("id")) data->set_string("id", *id);
  type.convert(r, *data, from, to);
}

// An id without a row, which includes one that is already namespaced, is left unchanged, so a
// second run does no harm.
void namespace_tile_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  auto id = entity.get_string("id");
  if (!id || id->empty()) return;
  const auto row = std::ranges::find(kTileEntities, *id, &std::pair<std::string_view, std::string_view>::first);
  if (row != kTileEntities.end()) entity.set_string("id", std::string(row->second));
}

// Looks in the second column, so "minecraft:dispenser" becomes "Trap" again. An id that has no
// legacy name here, such as "minecraft:shulker_box", is kept.
void revert_tile_entity(NbtMap& entity, EncodedVersion, EncodedVersion) {
  auto id = entity.get_string("id");
  if (!id || id->empty()) return;
  const auto row = std::ranges::find(kTileEntities, *id, &std::pair<std::string_view, std::string_view>::second);
  if (row != kTileEntities.end()) entity.set_string("id", std::string(row->first));
}

}  // namespace

// As at 99, numbering the id going down (102) is the stack converter's job: it must still find
// the stack's id by name (potions, saddles), so the item-name conversion stops above it.
void item_stack_walker(const Registry& r, NbtMap& stack, EncodedVersion from, EncodedVersion to) {
  const bool down = loss::reverse_active();
  // With a target in version 99, the larger value is the end point of 102 and the name stops
  // there. With a target in version 700, the target itself is larger and is used.
  walker::convert_value(r.item_name, stack, "id", from, down ? std::max(to, kNamedItemIds) : to);
  // Tested only after the name conversion, which a stack without a tag needs as well.
  if (!stack.has_key("tag")) return;
  std::optional<std::string> item;
  // Read after the conversion above, so the lookups below see the new name. Without a string id it
  // stays empty, and only ids found in the data itself can then be used.
  if (auto id = stack.get_string("id")) item.emplace(*id);
  NbtMap* tag = stack.get_map_mut("tag");
  if (!tag) return;
  walker::convert_list(r, r.item_stack, *tag, "Items", from, to);
  walker::convert_list(r, r.item_stack, *tag, "ChargedProjectiles", from, to);
  // An empty optional is unequal to the literal, so a stack without a string id skips the pages.
  if (item == "minecraft:written_book") {
    walker::convert_list(r, r.text_component, *tag, "pages", from, to);
    walker::convert_list(r, r.text_component, *tag, "filtered_pages", from, to);
  }
  const std::int32_t to_version = types::data_version_of(to);
  // The target version decides here, not the source: a conversion ending at 1400 leaves the name
  // alone, while one ending at 1458 or later passes it to the text component type.
  if (NbtMap* display = tag->get_map_mut("display"); display && to_version >= kNameComponents) {
    walker::convert(r, r.text_component, *display, "Name", from, to);
    // Nested in the check above, so a target from 1458 to 1802 converts the name but not the lore.
    if (to_version >= kLoreComponents) walker::convert_list(r, r.text_component, *display, "Lore", from, to);
  }
  // Taken from the source because the ids filled in below go into data that is still in its old
  // form.
  const std::int32_t from_version = types::data_version_of(from);
  if (tag->has_key("EntityTag"))
    convert_placed(r, r.entity, *tag, "EntityTag", entity_of_item(*tag, item, from_version), from, to);
  if (tag->has_key("BlockEntityTag")) {
    std::optional<std::string> block_entity;
    // Must come before the table lookup, which knows only the later id. From 3437 the sand keeps
    // its own id as the block entity's, and from 3438 it gets "minecraft:brushable_block".
    if (item && from_version < kBrushableBlocks && *item == "minecraft:suspicious_sand") {
      block_entity = *item;
    } else if (item) {
      // An item with no known block entity leaves the optional empty, and the data is then
      // converted under whatever id it has.
      if (auto found = block_entity_of_item(*item)) block_entity.emplace(*found);
    }
    convert_placed(r, r.tile_entity, *tag, "BlockEntityTag", block_entity, from, to);
  }
  // These two lists hold bare block names instead of compounds, so they go through the value
  // conversion.
  walker::convert_value_list(r.block_name, *tag, "CanDestroy", from, to);
  walker::convert_value_list(r.block_name, *tag, "CanPlaceOn", from, to);
}

void register_version(Registry& r) {
  auto& t = r.tile_entity;
  const auto at = types::encode(kVersion, 0);
  // Registered for no particular id, since the function does its own table lookup.
  t.converters.push_back({at, namespace_tile_entity});
  t.reverse_converters.push_back({at, revert_tile_entity});
  // Walkers are registered by id, so those of "Chest" would not be found once the entity is called
  // "minecraft:chest". Copying them keeps the contents of renamed tile entities converted.
  for (const auto& [legacy, namespaced] : kTileEntities) t.copy_walkers(kVersion, 0, legacy, namespaced);
  // Registered without an item id, as the walker itself tells items apart by name.
  r.item_stack.add_structure_walker(kVersion, 0, types::make_walker(item_stack_walker));
}

}  // namespace kelvara::dataconverter::versions::v704
