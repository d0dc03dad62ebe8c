// Data version 1451 (1.13): what tile entities and entities still name by numeric block id and
// data value (a moving piston's block, a falling block, an enderman's carried block, the block an
// arrow is stuck in, a minecart's shown block) becomes a block state, and back where the legacy
// numbering has one. Its steps run in a piece of their own (the registry's breakpoints).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/flattening.hpp"
#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v1451 {

namespace {

using registry::Registry;
using types::EncodedVersion;
using types::NbtMap;

// Numeric block references pass through one packed id, block number times 16 plus four data bits,
// which the flattening tables turn into a block state; the way back looks that number up and
// splits it again. Items, block names, spawn eggs, banners, jukeboxes and trades have converters
// of their own. register_version ties each function to a data type and a step, and the steps order
// the work: later ones read what earlier ones wrote. Each reverse converter sits at the step of
// its forward partner, and where a lookup fails on the way down, a loss is reported.
constexpr std::int32_t kVersion = 1451;
// The steps are the second part of an encoded version. Changing a number changes what a converter
// finds: the map number must be saved before step 4 removes Damage, and trades are matched by the
// names step 4 writes.
constexpr std::int32_t kPistonStep = 2;
constexpr std::int32_t kEntityStep = 3;
constexpr std::int32_t kItemStep = 4;
constexpr std::int32_t kEggStep = 5;
constexpr std::int32_t kRecordStep = 6;
constexpr std::int32_t kTradeStep = 7;

// The three tag names under which one kind of entity keeps its block: number or name, data value,
// and the state that replaces both. The views refer to literals, so converters can capture the
// struct by value.
struct BlockKeys {
  std::string_view block;
  std::string_view data;
  std::string_view state;
};

constexpr BlockKeys kDisplayKeys{"DisplayTile", "DisplayData", "DisplayState"};
constexpr BlockKeys kArrowKeys{"inTile", "inData", "inBlockState"};
constexpr BlockKeys kCarriedKeys{"carried", "carriedData", "carriedBlockState"};

constexpr std::array<std::string_view, 7> kMinecarts = {"minecraft:commandblock_minecart", "minecraft:minecart",
                                                        "minecraft:chest_minecart",        "minecraft:furnace_minecart",
                                                        "minecraft:tnt_minecart",          "minecraft:hopper_minecart",
                                                        "minecraft:spawner_minecart"};

// These entities lose "inTile" on the way up without getting a state for it, and no reverse
// converter brings it back.
constexpr std::array<std::string_view, 8> kThrown = {
    "minecraft:egg",          "minecraft:ender_pearl",    "minecraft:fireball",
    "minecraft:potion",       "minecraft:small_fireball", "minecraft:snowball",
    "minecraft:wither_skull", "minecraft:xp_bottle"};

// Block 35 with data 14 gives 560 | 14 = 574. The multiplication is unsigned because a large block
// number from the data would overflow a signed one, which is undefined. Data beyond four bits is
// cut, so 17 counts as 1 and cannot spill into the block number.
std::int32_t packed(std::int32_t block, std::int32_t data) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(block) * 16U) | (data & 15);
}

// The packed legacy id of a state, also of a state that is still in the legacy form.
std::optional<std::int32_t> numeric_of(const NbtMap& state) {
  if (auto n = flattening::flat_to_numeric(state)) return *n;
  // A state the first lookup misses may still be legacy, so it is flattened and looked up again.
  // The result is empty only when both attempts fail.
  if (auto flat = flattening::flatten_nbt(state))
    if (auto n = flattening::flat_to_numeric(*flat)) return *n;
  return std::nullopt;
}

// Reads a block stored either as a number or as a name. The number is tried first; anything else
// goes to the name lookup, with an empty name when the tag is absent or of another type.
std::int32_t block_number(const NbtMap& entity, std::string_view key) {
  if (auto number = entity.get_i32(key)) return *number;
  auto name = entity.get_string(key);
  return flattening::entity_block_id(name ? *name : std::string_view());
}

// Missing tags count as 0, so a piston leaves here with a blockState in every case. With blockId
// 33 and blockData 5 the id is 528 | 5 = 533.
void flatten_piston(NbtMap& piston, EncodedVersion, EncodedVersion) {
  const auto block = piston.get_i32("blockId");
  const auto data = piston.get_i32("blockData");
  piston.remove("blockId");
  piston.remove("blockData");
  const std::int32_t id =
      (block ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*block) * 16U) : 0) | (data ? *data & 15 : 0);
  piston.set_map("blockState", flattening::get_nbt_for_id(id));
}

void unflatten_piston(NbtMap& piston, EncodedVersion, EncodedVersion) {
  const NbtMap* found = piston.get_map("blockState");
  if (!found) return;
  // The state is copied because found points into the piston, and the removal below would leave it
  // dangling.
  const NbtMap state = *found;
  piston.remove("blockState");
  if (auto n = numeric_of(state)) {
    // Undoes the packing: 533 >> 4 is block 33 and 533 & 15 is data 5.
    piston.set_i32("blockId", *n >> 4);
    piston.set_i32("blockData", *n & 15);
    return;
  }
  loss::report_loss(kVersion, loss::LossKind::FlatteningUnknownBlock, false,
                    "piston blockState has no pre-1.13 numeric id; blockId/blockData not restored");
}

void flatten_falling_block(NbtMap& block, EncodedVersion, EncodedVersion) {
  // Three tags can name the block, tried in the order Block, TileID, Tile. Block wins by being
  // present at all, whatever its type. Tile is narrowed to an unsigned byte, so a stored -56 is
  // read as block 200.
  std::int32_t id = 0;
  if (block.has_key("Block"))
    id = block_number(block, "Block");
  else if (auto tile_id = block.get_i32("TileID"))
    id = *tile_id;
  else
    id = static_cast<std::uint8_t>(block.get_i32("Tile").value_or(0));
  const std::int32_t data = block.get_i32("Data").value_or(0);
  // All four go, whichever one was used, so that no old tag stays beside BlockState.
  for (std::string_view key : {"Block", "Data", "TileID", "Tile"}) block.remove(key);
  block.set_map("BlockState", flattening::get_nbt_for_id(packed(id, data)));
}

// Unlike the piston, a falling block gets its block back as a name and only the data as a number.
// Both lookups must therefore succeed before anything is written; otherwise BlockState is gone and
// the loss is reported.
void unflatten_falling_block(NbtMap& block, EncodedVersion, EncodedVersion) {
  const NbtMap* found = block.get_map("BlockState");
  if (!found) return;
  const NbtMap state = *found;
  block.remove("BlockState");
  const auto n = numeric_of(state);
  std::optional<NbtMap> legacy;
  // The exact and the approximate result both carry a state, and the visit takes it from either. A
  // state that cannot be unflattened but can be flattened is already legacy, so it serves as it
  // stands.
  if (auto unflattened = flattening::unflatten_nbt(state))
    legacy = std::visit([](auto& chosen) { return std::move(chosen.state); }, *unflattened);
  else if (flattening::flatten_nbt(state))
    legacy = state;
  const auto name = legacy ? legacy->get_string("Name") : std::nullopt;
  if (n && name) {
    block.set_string("Block", std::string(*name));
    block.set_i32("Data", *n & 15);
    return;
  }
  loss::report_loss(kVersion, loss::LossKind::FlatteningUnknownBlock, false,
                    "falling_block BlockState has no pre-1.13 form; Block/Data not restored");
}

// Builds the converter for one set of tag names, shared by endermen, arrows and minecarts. A
// missing data value counts as 0, and the state is written even when neither old tag was there.
types::ConverterFn flatten_entity_state(BlockKeys keys) {
  return [keys](NbtMap& entity, EncodedVersion, EncodedVersion) {
    // Both values are read before the tags holding them are removed.
    const std::int32_t block = block_number(entity, keys.block);
    const std::int32_t data = entity.get_i32(keys.data).value_or(0);
    entity.remove(keys.block);
    entity.remove(keys.data);
    entity.set_map(keys.state, flattening::get_nbt_for_id(packed(block, data)));
  };
}

types::ConverterFn unflatten_entity_state(BlockKeys keys) {
  return [keys](NbtMap& entity, EncodedVersion, EncodedVersion) {
    const NbtMap* found = entity.get_map(keys.state);
    if (!found) return;
    // A copy again, since the removal ends the life of what found points to.
    const NbtMap state = *found;
    entity.remove(keys.state);
    // By now the state tag is gone whether or not a number is found. On success both old tags are
    // written as numbers, even if the block was a name before the upgrade.
    if (auto n = numeric_of(state)) {
      entity.set_i32(keys.block, *n >> 4);
      entity.set_i32(keys.data, *n & 15);
      return;
    }
    loss::report_loss(
        kVersion, loss::LossKind::FlatteningUnknownBlock, false,
        fmt::format("{} block state has no pre-1.13 numeric id; legacy {} not restored", keys.state, keys.block));
  };
}

// Builds a walker that hands the value under key to the block state converters. The lambda keeps
// only a view of key, so the text must outlive the registry; the callers below pass literals.
types::Walker block_state_path(std::string_view key) {
  return types::make_walker([key](const Registry& r, NbtMap& data, EncodedVersion from, EncodedVersion to) {
    walker::convert(r, r.block_state, data, key, from, to);
  });
}

// The same for a text component, with the same demand on the lifetime of key.
types::Walker text_component_path(std::string_view key) {
  return types::make_walker([key](const Registry& r, NbtMap& data, EncodedVersion from, EncodedVersion to) {
    walker::convert(r, r.text_component, data, key, from, to);
  });
}

// The minecart itself is passed on, not a child of it, so the spawner converters work directly on
// the entity's own tags.
void spawner_walker(const Registry& r, NbtMap& minecart, EncodedVersion from, EncodedVersion to) {
  r.spawner.convert(r, minecart, from, to);
}

// ---- Items, block names, spawn eggs, banners, jukeboxes and trades. ----

void map_number_into_tag(NbtMap& map, EncodedVersion, EncodedVersion) {
  // Damage is only read here; flatten_item takes it away one step later. A map with Damage 7 and
  // no tag gets a tag with map 7, while a number already in the tag is kept.
  const std::int32_t damage = map.get_i32("Damage").value_or(0);
  if (!map.get_map("tag")) map.set_map("tag", NbtMap{});
  NbtMap& tag = *map.get_map_mut("tag");
  if (!tag.get_i32("map")) tag.set_i32("map", damage);
}

void map_number_back(NbtMap& map, EncodedVersion, EncodedVersion) {
  NbtMap* tag = map.get_map_mut("tag");
  if (!tag) return;
  const auto number = tag->get_i32("map");
  if (!number) return;
  tag->remove("map");
  // This comes after unflatten_item on the way down, so the map number replaces whatever Damage
  // that converter left.
  map.insert("Damage", static_cast<std::int16_t>(*number));
}

// Accepts a block given as text or as a number of any width and leaves a name in its place. A
// value of another type stays untouched.
void flatten_block_name(types::NbtValue& value, EncodedVersion, EncodedVersion) {
  if (const auto* text = value.get_if<std::string>()) {
    value = flattening::get_new_block_name(*text);
    return;
  }
  std::optional<std::int32_t> number;
  // Casting a floating-point number outside the range of the target integer is undefined, so these
  // go through v102::saturate first. Integers simply keep their low 32 bits.
  if (const auto* f = value.get_if<float>())
    number = v102::saturate(static_cast<double>(*f));
  else if (const auto* d = value.get_if<double>())
    number = v102::saturate(*d);
  else if (auto integer = value.integer_view())
    number = static_cast<std::int32_t>(static_cast<std::uint32_t>(*integer));
  if (number) value = flattening::get_name_for_id(*number);
}

// Only text is mapped back, and to text: a block that was a number before the upgrade returns as a
// legacy name.
void legacy_block_name(types::NbtValue& value, EncodedVersion, EncodedVersion) {
  if (const auto* text = value.get_if<std::string>()) value = flattening::get_old_block_name(*text);
}

void flatten_item(NbtMap& item, EncodedVersion, EncodedVersion) {
  auto id = item.get_string("id");
  if (!id) return;
  // The copy keeps the legacy id at hand after set_string has replaced it; the damage check at the
  // end still asks by the old name.
  const std::string legacy(*id);
  const std::int32_t damage = item.get_i32("Damage").value_or(0);
  // Damage leaves the top level for every item with an id, even one the tables do not rename.
  item.remove("Damage");
  if (auto flat = flattening::flatten_item(legacy, damage)) {
    // An unknown variant still gets a flat name, so the item survives and only the damage value is
    // reported as lost.
    if (!flattening::has_item_variant(legacy, damage))
      loss::report_loss(kVersion, loss::LossKind::ItemFlatteningDamage, true,
                        fmt::format("{} has no variant {}; written as {}", legacy, damage, *flat));
    item.set_string("id", std::string(*flat));
  }
  // For items whose damage is kept as such, the value moves into the tag: Damage 25 becomes
  // tag.Damage 25. Zero is not written, so after the upgrade an undamaged item looks the same as
  // one that never had the field.
  if (damage != 0 && flattening::item_has_damage(legacy)) {
    if (!item.get_map("tag")) item.set_map("tag", NbtMap{});
    item.get_map_mut("tag")->set_i32("Damage", damage);
  }
}

// Damage is sought in a fixed order: the table's pair of id and value, then tag.Damage for items
// that have one, then a Damage already at the top level. Only when all three fail is 0 written and
// the loss reported.
void unflatten_item(NbtMap& item, EncodedVersion, EncodedVersion) {
  auto id = item.get_string("id");
  if (!id) return;
  const std::string name(*id);
  if (auto legacy = flattening::unflatten_item(name)) {
    item.set_string("id", std::string(legacy->first));
    item.insert("Damage", static_cast<std::int16_t>(legacy->second));
    return;
  }
  // Reached only when the tables give no legacy pair, so the name stays as it is and just the
  // value moves up from the tag.
  if (flattening::item_has_damage(name)) {
    if (NbtMap* tag = item.get_map_mut("tag")) {
      if (auto damage = tag->get_i32("Damage")) {
        tag->remove("Damage");
        item.insert("Damage", static_cast<std::int16_t>(*damage));
        return;
      }
    }
  }
  if (item.get_i32("Damage")) return;
  loss::report_loss(
      kVersion, loss::LossKind::ItemFlatteningDamage, true,
      fmt::format("{}: restored legacy Damage=0; any nonzero pre-1.13 Damage value is unrecoverable", name));
  item.insert("Damage", std::int16_t{0});
}

// The egg's type is read from EntityTag.id and becomes part of the item id. EntityTag itself
// stays, and an egg without an entity id keeps the id it had.
void typed_spawn_egg(NbtMap& egg, EncodedVersion, EncodedVersion) {
  const NbtMap* tag = egg.get_map("tag");
  if (!tag || tag->empty()) return;
  const NbtMap* entity = tag->get_map("EntityTag");
  auto id = entity ? entity->get_string("id") : std::nullopt;
  if (id) egg.set_string("id", std::string(flattening::spawn_egg_for_entity(*id)));
}

// Registered for all items, since each typed egg has its own id and no single one could select
// them. Ordinary items therefore come through here too and must leave unchanged and without a
// report.
void typed_spawn_egg_back(NbtMap& egg, EncodedVersion, EncodedVersion) {
  auto id = egg.get_string("id");
  if (!id) return;
  const std::string item(*id);
  auto entity = flattening::entity_for_spawn_egg(item);
  if (!entity) {
    // Only a name that looks like an egg is worth reporting; any other item simply has no entity.
    if (item.ends_with("_spawn_egg"))
      loss::report_loss(
          kVersion, loss::LossKind::UnsupportedInTarget, false,
          fmt::format("spawn egg item '{}' has no pre-1.13 EntityTag mapping; leaving typed id unchanged", item));
    return;
  }
  egg.set_string("id", "minecraft:spawn_egg");
  // Both levels are created when absent, so the references below can be taken without a null
  // check.
  if (!egg.get_map("tag")) egg.set_map("tag", NbtMap{});
  NbtMap& tag = *egg.get_map_mut("tag");
  if (!tag.get_map("EntityTag")) tag.set_map("EntityTag", NbtMap{});
  NbtMap& entity_tag = *tag.get_map_mut("EntityTag");
  // The item id decides over a differing EntityTag.id, and the report names both.
  if (auto existing = entity_tag.get_string("id"); existing && *existing != *entity)
    loss::report_loss(kVersion, loss::LossKind::EntityMergeAmbiguous, false,
                      fmt::format("spawn egg typed id '{}' conflicts with existing EntityTag.id '{}'; using typed id "
                                  "entity '{}'",
                                  item, *existing, *entity));
  entity_tag.set_string("id", std::string(*entity));
}

// Its own inverse, so it serves both directions: colour 1 becomes 14, and 15 - 14 is 1 again.
// Running it twice in one direction would undo it. Missing colours stay missing.
void invert_banner_colours(NbtMap& banner, EncodedVersion, EncodedVersion) {
  if (auto base = banner.get_i32("Base")) banner.set_i32("Base", 15 - *base);
  if (auto* patterns = banner.get_list_mut("Patterns"))
    for (auto& element : *patterns)
      if (NbtMap* pattern = element.as_map())
        if (auto colour = pattern->get_i32("Color")) pattern->set_i32("Color", 15 - *colour);
}

void record_to_item(NbtMap& jukebox, EncodedVersion, EncodedVersion) {
  const std::int32_t record = jukebox.get_i32("Record").value_or(0);
  // Zero, negative and absent numbers mean there is nothing to convert, and the tag is left as
  // found.
  if (record <= 0) return;
  // Removed before the lookup, so a number without a name does not stay behind either.
  jukebox.remove("Record");
  auto legacy = flattening::get_name_from_id(record);
  if (!legacy) {
    loss::report_loss(kVersion, loss::LossKind::Other, false,
                      fmt::format("jukebox Record {} names no item; the record is dropped", record));
    return;
  }
  // A record the item tables do not rename keeps its legacy name, as any other item does; dropping
  // it would lose the player's record.
  const auto flat = flattening::flatten_item(*legacy, 0);
  NbtMap item;
  item.set_string("id", std::string(flat ? *flat : *legacy));
  item.insert("Count", std::int8_t{1});
  jukebox.set_map("RecordItem", std::move(item));
}

void item_to_record(NbtMap& jukebox, EncodedVersion, EncodedVersion) {
  const NbtMap* item = jukebox.get_map("RecordItem");
  auto id = item ? item->get_string("id") : std::nullopt;
  if (!id) return;
  const std::string name(*id);
  // A name the tables do not know is tried as it stands, which matches record_to_item keeping a
  // legacy name when there is no flat one.
  auto legacy = flattening::unflatten_item(name);
  const std::string legacy_name = legacy ? std::string(legacy->first) : name;
  if (auto number = flattening::id_from_item_name(legacy_name)) {
    // RecordItem goes only once a number is found; on failure it stays and the loss is reported.
    jukebox.remove("RecordItem");
    jukebox.set_i32("Record", *number);
    return;
  }
  loss::report_loss(kVersion, loss::LossKind::Other, false,
                    fmt::format("jukebox RecordItem '{}' has no numeric Record id", name));
}

// The number of trade items renamed from `from` to `to`.
int rename_trade_items(NbtMap& villager, std::string_view from, std::string_view to) {
  NbtMap* offers = villager.get_map_mut("Offers");
  if (!offers || offers->empty()) return 0;
  auto* recipes = offers->get_list_mut("Recipes");
  if (!recipes) return 0;
  int renamed = 0;
  for (auto& element : *recipes) {
    NbtMap* recipe = element.as_map();
    if (!recipe || recipe->empty()) continue;
    // Each recipe has up to three items, and each match counts by itself. An item without an id
    // never equals from and is passed over.
    for (std::string_view key : {"buy", "buyB", "sell"}) {
      NbtMap* item = recipe->get_map_mut(key);
      if (item && item->get_string("id") == from) {
        item->set_string("id", std::string(to));
        ++renamed;
      }
    }
  }
  return renamed;
}

// Works on names already flattened, so the carved pumpkins it finds include those flatten_item has
// just written. Nothing is reported, hence the unused count.
void pumpkin_trades(NbtMap& villager, EncodedVersion, EncodedVersion) {
  rename_trade_items(villager, "minecraft:carved_pumpkin", "minecraft:pumpkin");
}

// Reports once per villager, however many items were renamed, and not at all when none were.
void carved_pumpkin_trades(NbtMap& villager, EncodedVersion, EncodedVersion) {
  if (rename_trade_items(villager, "minecraft:pumpkin", "minecraft:carved_pumpkin") > 0)
    loss::report_loss(kVersion, loss::LossKind::Other, true,
                      "villager trade minecraft:pumpkin mapped to carved_pumpkin (pre-1.13 had no uncarved-pumpkin "
                      "item)");
}

}  // namespace

void register_version(Registry& r) {
  auto& t = r.tile_entity;
  auto& e = r.entity;
  t.add_walker(kVersion, 0, "minecraft:trapped_chest", walker::item_lists({"Items"}));
  t.add_converter_for_id("minecraft:piston", kVersion, kPistonStep, flatten_piston);
  // The walker shares the converter's step because blockState exists from this step on.
  t.add_walker(kVersion, kPistonStep, "minecraft:piston", block_state_path("blockState"));

  const int s = kEntityStep;
  e.add_converter_for_id("minecraft:falling_block", kVersion, s, flatten_falling_block);
  e.add_converter_for_id("minecraft:enderman", kVersion, s, flatten_entity_state(kCarriedKeys));
  e.add_converter_for_id("minecraft:arrow", kVersion, s, flatten_entity_state(kArrowKeys));
  e.add_converter_for_id("minecraft:spectral_arrow", kVersion, s, flatten_entity_state(kArrowKeys));
  for (std::string_view minecart : kMinecarts)
    e.add_converter_for_id(minecart, kVersion, s, flatten_entity_state(kDisplayKeys));
  for (std::string_view thrown : kThrown)
    e.add_converter_for_id(thrown, kVersion, s,
                           [](NbtMap& entity, EncodedVersion, EncodedVersion) { entity.remove("inTile"); });

  // One step ahead of flatten_item, which removes the Damage this converter reads.
  r.item_stack.add_converter_for_id("minecraft:filled_map", kVersion, s, map_number_into_tag);

  e.add_walker(kVersion, s, "minecraft:potion", walker::items({"Potion"}));
  e.add_walker(kVersion, s, "minecraft:arrow", block_state_path("inBlockState"));
  e.add_walker(kVersion, s, "minecraft:enderman", block_state_path("carriedBlockState"));
  e.add_walker(kVersion, s, "minecraft:falling_block", block_state_path("BlockState"));
  // A second walker for the same id: the block's state and its tile entity data are converted
  // separately.
  e.add_walker(kVersion, s, "minecraft:falling_block", walker::tile_entities({"TileEntityData"}));
  e.add_walker(kVersion, s, "minecraft:spectral_arrow", block_state_path("inBlockState"));
  e.add_walker(kVersion, s, "minecraft:chest_minecart", block_state_path("DisplayState"));
  e.add_walker(kVersion, s, "minecraft:chest_minecart", walker::item_lists({"Items"}));
  e.add_walker(kVersion, s, "minecraft:commandblock_minecart", block_state_path("DisplayState"));
  e.add_walker(kVersion, s, "minecraft:commandblock_minecart", text_component_path("LastOutput"));
  e.add_walker(kVersion, s, "minecraft:furnace_minecart", block_state_path("DisplayState"));
  e.add_walker(kVersion, s, "minecraft:hopper_minecart", block_state_path("DisplayState"));
  e.add_walker(kVersion, s, "minecraft:hopper_minecart", walker::item_lists({"Items"}));
  e.add_walker(kVersion, s, "minecraft:minecart", block_state_path("DisplayState"));
  e.add_walker(kVersion, s, "minecraft:spawner_minecart", block_state_path("DisplayState"));
  e.add_walker(kVersion, s, "minecraft:spawner_minecart", types::make_walker(spawner_walker));
  e.add_walker(kVersion, s, "minecraft:tnt_minecart", block_state_path("DisplayState"));

  r.block_name.converters.push_back({types::encode(kVersion, kItemStep), flatten_block_name});
  r.item_stack.converters.push_back({types::encode(kVersion, kItemStep), flatten_item});
  // Follows flatten_item, so the typed id is written last and is not put through the item tables
  // in this version.
  r.item_stack.add_converter_for_id("minecraft:spawn_egg", kVersion, kEggStep, typed_spawn_egg);
  t.add_converter_for_id("minecraft:banner", kVersion, kEggStep, invert_banner_colours);
  t.add_converter_for_id("minecraft:jukebox", kVersion, kRecordStep, record_to_item);
  e.add_converter_for_id("minecraft:villager", kVersion, kTradeStep, pumpkin_trades);
  // The trade step reads flattened item ids: the walkers must flatten the trade items (step 4)
  // before it on the way up and unflatten them after it on the way down.
  e.add_breakpoint(kVersion, kTradeStep);

  t.add_reverse_converter_for_id("minecraft:piston", kVersion, kPistonStep, unflatten_piston);
  e.add_reverse_converter_for_id("minecraft:falling_block", kVersion, s, unflatten_falling_block);
  e.add_reverse_converter_for_id("minecraft:enderman", kVersion, s, unflatten_entity_state(kCarriedKeys));
  e.add_reverse_converter_for_id("minecraft:arrow", kVersion, s, unflatten_entity_state(kArrowKeys));
  e.add_reverse_converter_for_id("minecraft:spectral_arrow", kVersion, s, unflatten_entity_state(kArrowKeys));
  for (std::string_view minecart : kMinecarts)
    e.add_reverse_converter_for_id(minecart, kVersion, s, unflatten_entity_state(kDisplayKeys));
  r.item_stack.add_reverse_converter_for_id("minecraft:filled_map", kVersion, s, map_number_back);
  r.block_name.reverse_converters.push_back({types::encode(kVersion, kItemStep), legacy_block_name});
  r.item_stack.reverse_converters.push_back({types::encode(kVersion, kItemStep), unflatten_item});
  // On the way down the typed id has to become "minecraft:spawn_egg" before unflatten_item at step
  // 4 looks the item up.
  r.item_stack.reverse_converters.push_back({types::encode(kVersion, kEggStep), typed_spawn_egg_back});
  t.add_reverse_converter_for_id("minecraft:banner", kVersion, kEggStep, invert_banner_colours);
  t.add_reverse_converter_for_id("minecraft:jukebox", kVersion, kRecordStep, item_to_record);
  e.add_reverse_converter_for_id("minecraft:villager", kVersion, kTradeStep, carved_pumpkin_trades);
}

}  // namespace kelvara::dataconverter::versions::v1451
