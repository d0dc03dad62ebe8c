// Data version 99 (1.9) changes no format: it lays down the walkers that carry a conversion from
// an entity, block entity, item, structure or trade into the data nested inside it. Later versions
// replace these per id or per data type from their own version on.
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

namespace kelvara::dataconverter::versions::v99 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::make_walker;
using types::NbtMap;
using walker::block_names;
using walker::item_lists;
using walker::item_names;
using walker::items;
using walker::tile_entities;

// Passed with step 0 to each registration below, so these walkers all belong to the same point in
// the version order.
constexpr std::int32_t kVersion = 99;
// The first layout in which item stacks name their item (numbers before).
constexpr EncodedVersion kNamedItemIds = types::end_point(102);

// Items that place a block carry that block's entity in "BlockEntityTag", written without an id.
constexpr auto kItemBlockEntities = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"minecraft:furnace", "Furnace"},
    {"minecraft:lit_furnace", "Furnace"},
    {"minecraft:chest", "Chest"},
    {"minecraft:trapped_chest", "Chest"},
    {"minecraft:ender_chest", "EnderChest"},
    {"minecraft:dispenser", "Trap"},
    {"minecraft:dropper", "Dropper"},
    {"minecraft:hopper", "Hopper"},
    {"minecraft:brewing_stand", "Cauldron"},
    {"minecraft:beacon", "Beacon"},
    {"minecraft:jukebox", "RecordPlayer"},
    {"minecraft:mob_spawner", "MobSpawner"},
    {"minecraft:flower_pot", "FlowerPot"},
    {"minecraft:standing_banner", "Banner"},
    {"minecraft:wall_banner", "Banner"},
    {"minecraft:noteblock", "Music"},
    {"minecraft:command_block", "Control"},
    {"minecraft:repeating_command_block", "Control"},
    {"minecraft:chain_command_block", "Control"},
    {"minecraft:skull", "Skull"},
    {"minecraft:standing_sign", "Sign"},
    {"minecraft:wall_sign", "Sign"},
});

// Scans the table for an exact, namespaced match and returns a view of its static text, so the
// result outlives the argument. "minecraft:trapped_chest" gives "Chest", while a bare "chest"
// gives nothing.
std::optional<std::string_view> block_entity_of_item(std::string_view item) {
  for (const auto& [name, block_entity] : kItemBlockEntities)
    if (name == item) return block_entity;
  return std::nullopt;
}

// Spawning items whose entity follows from the item alone. For other items the caller has to rely
// on an id stored in the tag.
std::optional<std::string_view> entity_of_item(std::string_view item) {
  if (item == "minecraft:painting") return "Painting";
  if (item == "minecraft:item_frame") return "ItemFrame";
  if (item == "minecraft:armor_stand") return "ArmorStand";
  return std::nullopt;
}

// Converts the entity an item carries. An id already in the tag wins over the one the item
// implies: only a tag without an id borrows one. An armor stand's tag is converted as "ArmorStand"
// and then loses that id again.
void entity_tag(const Registry& r, NbtMap& tag, const std::optional<std::string>& item, EncodedVersion from,
                EncodedVersion to) {
  NbtMap* entity = tag.get_map_mut("EntityTag");
  if (!entity) return;
  const auto implied = item ? entity_of_item(*item) : std::nullopt;
  // Either nothing is implied, or the tag names its own entity; in both cases the data is
  // converted as it stands and keeps its id.
  if (!implied || entity->has_key("id")) {
    r.entity.convert(r, *entity, from, to);
    return;
  }
  // The id is only there to pick the entity's converters; the item never stored one.
  entity->set_string("id", std::string(*implied));
  r.entity.convert(r, *entity, from, to);
  // Removes the key whatever it holds by now, so a rename of the id during the conversion leaves
  // no trace in the item.
  entity->remove("id");
}

// Unlike entity_tag, the id implied by the item replaces a stored one before the conversion. A
// stored id is then kept in its converted form, and a borrowed one is removed.
void block_entity_tag(const Registry& r, NbtMap& tag, const std::optional<std::string>& item, EncodedVersion from,
                      EncodedVersion to) {
  NbtMap* block_entity = tag.get_map_mut("BlockEntityTag");
  if (!block_entity) return;
  const auto implied = item ? block_entity_of_item(*item) : std::nullopt;
  // For an item outside the table the data's own id, if there is one, is all that can pick the
  // converters.
  if (!implied) {
    r.tile_entity.convert(r, *block_entity, from, to);
    return;
  }
  // Has to be read before the id is set; afterwards the key is present in either case and a
  // borrowed id could not be told from a stored one.
  const bool had_id = block_entity->has_key("id");
  block_entity->set_string("id", std::string(*implied));
  r.tile_entity.convert(r, *block_entity, from, to);
  if (!had_id) block_entity->remove("id");
}

// Going down, the walkers run before the stack's own converters, which must still find the stack's
// id by name; numbering the id (102) is the stack converter's job, so the item-name conversion of
// the id stops above it.
void item_stack_walker(const Registry& r, NbtMap& stack, EncodedVersion from, EncodedVersion to) {
  const bool down = loss::reverse_active();
  // Downgrading from 200 to 100, the id stops at the end of 102 and is still a name, while the
  // tag's contents below go all the way to 100. With a target of 150 the maximum is 150, so the
  // limit changes nothing.
  walker::convert_value(r.item_name, stack, "id", from, down ? std::max(to, kNamedItemIds) : to);
  // Taken after the id's conversion, so the lookups below see the converted name. It stays empty
  // when the id is missing or is not text; nested data is then converted without an implied id.
  std::optional<std::string> item;
  if (auto id = stack.get_string("id")) item.emplace(*id);
  NbtMap* tag = stack.get_map_mut("tag");
  if (!tag) return;
  // Nested stacks go through the item stack type again, which is how stacks inside stacks are
  // reached at any depth.
  walker::convert_list(r, r.item_stack, *tag, "Items", from, to);
  walker::convert_list(r, r.item_stack, *tag, "ChargedProjectiles", from, to);
  // An empty optional compares unequal to the name, so a stack without a text id skips the pages.
  // Pages held as plain text are passed over, since convert_list visits only compounds.
  if (item == "minecraft:written_book") {
    walker::convert_list(r, r.text_component, *tag, "pages", from, to);
    walker::convert_list(r, r.text_component, *tag, "filtered_pages", from, to);
  }
  entity_tag(r, *tag, item, from, to);
  block_entity_tag(r, *tag, item, from, to);
  // These lists hold block names as plain values, not compounds, hence the value helper.
  walker::convert_value_list(r.block_name, *tag, "CanDestroy", from, to);
  walker::convert_value_list(r.block_name, *tag, "CanPlaceOn", from, to);
}

// "Riding" holds a whole entity, so a chain of vehicles is followed by recursion. Equipment is a
// type of its own that receives the same entity compound, which lets a version change the
// equipment's walker without touching this one.
void entity_walker(const Registry& r, NbtMap& entity, EncodedVersion from, EncodedVersion to) {
  walker::convert(r, r.entity, entity, "Riding", from, to);
  r.entity_equipment.convert(r, entity, from, to);
}

void command_output(const Registry& r, NbtMap& data, EncodedVersion from, EncodedVersion to) {
  walker::convert(r, r.text_component, data, "LastOutput", from, to);
}

// The spawner's keys lie directly in the minecart or block entity, so the container itself is
// handed over and no loss path segment is added.
void spawner_data(const Registry& r, NbtMap& data, EncodedVersion from, EncodedVersion to) {
  r.spawner.convert(r, data, from, to);
}

// "Offers" is only a wrapper around the list and is opened directly, so a loss in the first trade
// is reported under "Recipes[0]" with no "Offers" segment.
void villager_offers(const Registry& r, NbtMap& villager, EncodedVersion from, EncodedVersion to) {
  if (NbtMap* offers = villager.get_map_mut("Offers"))
    walker::convert_list(r, r.villager_trade, *offers, "Recipes", from, to);
}

// A line still held as text is not a component yet; only compounds are walked.
void sign_walker(const Registry& r, NbtMap& sign, EncodedVersion from, EncodedVersion to) {
  for (std::string_view key : {"Text1", "Text2", "Text3", "Text4", "FilteredText1", "FilteredText2", "FilteredText3",
                               "FilteredText4"})
    walker::convert(r, r.text_component, sign, key, from, to);
}

// Entities and block entities sit one level down, under "nbt" in their list element, and elements
// without that compound are skipped. Palette entries are block states themselves, so they need no
// inner key.
void structure_walker(const Registry& r, NbtMap& structure, EncodedVersion from, EncodedVersion to) {
  walker::convert_list_path(r, r.entity, structure, "entities", "nbt", from, to);
  walker::convert_list_path(r, r.tile_entity, structure, "blocks", "nbt", from, to);
  walker::convert_list(r, r.block_state, structure, "palette", from, to);
}

// Each side of a trade is a single stack; a trade without a second price simply has no "buyB" to
// convert.
void trade_walker(const Registry& r, NbtMap& trade, EncodedVersion from, EncodedVersion to) {
  for (std::string_view key : {"buy", "buyB", "sell"}) walker::convert(r, r.item_stack, trade, key, from, to);
}

}  // namespace

// The namespace hooks of "BlockName", "ItemName" and "ItemStack" at this version are the
// registry build's own, so they are not registered here a second time.
void register_version(Registry& r) {
  // Must be a reference: walkers added to a copy would never reach the registry.
  auto& e = r.entity;
  // Structure walkers are registered without an id and so apply to the data type as a whole; the
  // add_walker calls below are tied to one id each.
  e.add_structure_walker(kVersion, 0, make_walker(entity_walker));
  r.entity_equipment.add_structure_walker(kVersion, 0, item_lists({"Equipment"}));
  e.add_walker(kVersion, 0, "Item", items({"Item"}));
  for (std::string_view projectile : {"ThrownEgg", "Arrow", "TippedArrow", "SpectralArrow", "Snowball", "Fireball",
                                      "SmallFireball", "ThrownEnderpearl", "ThrownPotion"})
    e.add_walker(kVersion, 0, projectile, block_names({"inTile"}));
  // Comes on top of the "inTile" walker from the loop: the potion is a whole stack, the tile only
  // a block name.
  e.add_walker(kVersion, 0, "ThrownPotion", items({"Potion"}));
  e.add_walker(kVersion, 0, "ThrownExpBottle", block_names({"inTile"}));
  e.add_walker(kVersion, 0, "ItemFrame", items({"Item"}));
  e.add_walker(kVersion, 0, "WitherSkull", block_names({"inTile"}));
  e.add_walker(kVersion, 0, "FallingSand", block_names({"Block"}));
  // The falling block may bring its block entity along, which needs the full block entity
  // conversion besides the name in "Block".
  e.add_walker(kVersion, 0, "FallingSand", tile_entities({"TileEntityData"}));
  e.add_walker(kVersion, 0, "FireworksRocketEntity", items({"FireworksItem"}));

  // Both are built once and shared, because minecarts and block entities keep this data under the
  // same keys: the spawner also serves "MobSpawner", the command output also "Control".
  const auto spawner = make_walker(spawner_data);
  const auto command = make_walker(command_output);
  e.add_walker(kVersion, 0, "Minecart", block_names({"DisplayTile"}));
  // The plain "Minecart" id gets the item and spawner walkers too, as well as those for its
  // display block. A cart without "Items" is left alone by the list walker.
  e.add_walker(kVersion, 0, "Minecart", item_lists({"Items"}));
  e.add_walker(kVersion, 0, "Minecart", spawner);
  e.add_walker(kVersion, 0, "MinecartRideable", block_names({"DisplayTile"}));
  e.add_walker(kVersion, 0, "MinecartChest", block_names({"DisplayTile"}));
  e.add_walker(kVersion, 0, "MinecartChest", item_lists({"Items"}));
  e.add_walker(kVersion, 0, "MinecartFurnace", block_names({"DisplayTile"}));
  e.add_walker(kVersion, 0, "MinecartTNT", block_names({"DisplayTile"}));
  e.add_walker(kVersion, 0, "MinecartSpawner", block_names({"DisplayTile"}));
  e.add_walker(kVersion, 0, "MinecartSpawner", spawner);
  e.add_walker(kVersion, 0, "MinecartHopper", block_names({"DisplayTile"}));
  e.add_walker(kVersion, 0, "MinecartHopper", item_lists({"Items"}));
  e.add_walker(kVersion, 0, "MinecartCommandBlock", block_names({"DisplayTile"}));
  e.add_walker(kVersion, 0, "MinecartCommandBlock", command);
  e.add_walker(kVersion, 0, "Enderman", block_names({"carried"}));
  e.add_walker(kVersion, 0, "EntityHorse", item_lists({"Items"}));
  // Armor and saddle are single stacks under their own keys, apart from the "Items" list, so they
  // take a second walker.
  e.add_walker(kVersion, 0, "EntityHorse", items({"ArmorItem", "SaddleItem"}));
  e.add_walker(kVersion, 0, "Villager", item_lists({"Inventory"}));
  e.add_walker(kVersion, 0, "Villager", make_walker(villager_offers));
  e.add_walker(kVersion, 0, "AreaEffectCloud",
               make_walker([](const Registry& reg, NbtMap& cloud, EncodedVersion from, EncodedVersion to) {
                 // Only a particle stored as a compound is converted here; one stored as text is
                 // passed over.
                 walker::convert(reg, reg.particle, cloud, "Particle", from, to);
               }));

  auto& t = r.tile_entity;
  // Applies whatever the block entity's id, so ids without a walker below, such as "Beacon" or
  // "Skull", still have their "components" converted.
  t.add_structure_walker(kVersion, 0,
                         make_walker([](const Registry& reg, NbtMap& block_entity, EncodedVersion from,
                                        EncodedVersion to) {
                           walker::convert(reg, reg.data_components, block_entity, "components", from, to);
                         }));
  t.add_walker(kVersion, 0, "Furnace", item_lists({"Items"}));
  t.add_walker(kVersion, 0, "Chest", item_lists({"Items"}));
  t.add_walker(kVersion, 0, "RecordPlayer", items({"RecordItem"}));
  t.add_walker(kVersion, 0, "Trap", item_lists({"Items"}));
  t.add_walker(kVersion, 0, "Dropper", item_lists({"Items"}));
  t.add_walker(kVersion, 0, "Sign", make_walker(sign_walker));
  t.add_walker(kVersion, 0, "MobSpawner", spawner);
  t.add_walker(kVersion, 0, "Cauldron", item_lists({"Items"}));
  t.add_walker(kVersion, 0, "Control", command);
  t.add_walker(kVersion, 0, "Hopper", item_lists({"Items"}));
  // The pot stores just the item's name or number, not a stack, so it takes the value walker where
  // "RecordPlayer" above takes the stack walker.
  t.add_walker(kVersion, 0, "FlowerPot", item_names({"Item"}));

  // These three types are registered without ids: stacks, structures and trades each have one
  // layout to walk.
  r.item_stack.add_structure_walker(kVersion, 0, make_walker(item_stack_walker));
  r.structure.add_structure_walker(kVersion, 0, make_walker(structure_walker));
  r.villager_trade.add_structure_walker(kVersion, 0, make_walker(trade_walker));
}

}  // namespace kelvara::dataconverter::versions::v99
