// The registrations the registry build makes itself, for the data versions whose modules offer
// callbacks rather than a registration operation of their own.
#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::registry {

namespace {

using helpers::register_block_rename;
using helpers::register_entity_rename;
using helpers::register_value_rename;
using helpers::RenamePair;
using helpers::RenameSpec;
using types::Hook;
using types::ValueHook;

// Old entity ids and the ones that replace them at 705. Adding a namespace and underscores would
// not give the new id in every case: FallingSand becomes minecraft:falling_block, LavaSlime
// minecraft:magma_cube and PigZombie minecraft:zombie_pigman. TippedArrow needs no row, because
// 143 has already turned it into Arrow.
constexpr auto kEntities705 = std::to_array<RenamePair>({
    {"AreaEffectCloud", "minecraft:area_effect_cloud"},
    {"ArmorStand", "minecraft:armor_stand"},
    {"Arrow", "minecraft:arrow"},
    {"Bat", "minecraft:bat"},
    {"Blaze", "minecraft:blaze"},
    {"Boat", "minecraft:boat"},
    {"CaveSpider", "minecraft:cave_spider"},
    {"Chicken", "minecraft:chicken"},
    {"Cow", "minecraft:cow"},
    {"Creeper", "minecraft:creeper"},
    {"Donkey", "minecraft:donkey"},
    {"DragonFireball", "minecraft:dragon_fireball"},
    {"ElderGuardian", "minecraft:elder_guardian"},
    {"EnderCrystal", "minecraft:ender_crystal"},
    {"EnderDragon", "minecraft:ender_dragon"},
    {"Enderman", "minecraft:enderman"},
    {"Endermite", "minecraft:endermite"},
    {"EyeOfEnderSignal", "minecraft:eye_of_ender_signal"},
    {"FallingSand", "minecraft:falling_block"},
    {"Fireball", "minecraft:fireball"},
    {"FireworksRocketEntity", "minecraft:fireworks_rocket"},
    {"Ghast", "minecraft:ghast"},
    {"Giant", "minecraft:giant"},
    {"Guardian", "minecraft:guardian"},
    {"Horse", "minecraft:horse"},
    {"Husk", "minecraft:husk"},
    {"Item", "minecraft:item"},
    {"ItemFrame", "minecraft:item_frame"},
    {"LavaSlime", "minecraft:magma_cube"},
    {"LeashKnot", "minecraft:leash_knot"},
    {"MinecartChest", "minecraft:chest_minecart"},
    {"MinecartCommandBlock", "minecraft:commandblock_minecart"},
    {"MinecartFurnace", "minecraft:furnace_minecart"},
    {"MinecartHopper", "minecraft:hopper_minecart"},
    {"MinecartRideable", "minecraft:minecart"},
    {"MinecartSpawner", "minecraft:spawner_minecart"},
    {"MinecartTNT", "minecraft:tnt_minecart"},
    {"Mule", "minecraft:mule"},
    {"MushroomCow", "minecraft:mooshroom"},
    {"Ozelot", "minecraft:ocelot"},
    {"Painting", "minecraft:painting"},
    {"Pig", "minecraft:pig"},
    {"PigZombie", "minecraft:zombie_pigman"},
    {"PolarBear", "minecraft:polar_bear"},
    {"PrimedTnt", "minecraft:tnt"},
    {"Rabbit", "minecraft:rabbit"},
    {"Sheep", "minecraft:sheep"},
    {"Shulker", "minecraft:shulker"},
    {"ShulkerBullet", "minecraft:shulker_bullet"},
    {"Silverfish", "minecraft:silverfish"},
    {"Skeleton", "minecraft:skeleton"},
    {"SkeletonHorse", "minecraft:skeleton_horse"},
    {"Slime", "minecraft:slime"},
    {"SmallFireball", "minecraft:small_fireball"},
    {"SnowMan", "minecraft:snowman"},
    {"Snowball", "minecraft:snowball"},
    {"SpectralArrow", "minecraft:spectral_arrow"},
    {"Spider", "minecraft:spider"},
    {"Squid", "minecraft:squid"},
    {"Stray", "minecraft:stray"},
    {"ThrownEgg", "minecraft:egg"},
    {"ThrownEnderpearl", "minecraft:ender_pearl"},
    {"ThrownExpBottle", "minecraft:xp_bottle"},
    {"ThrownPotion", "minecraft:potion"},
    {"Villager", "minecraft:villager"},
    {"VillagerGolem", "minecraft:villager_golem"},
    {"Witch", "minecraft:witch"},
    {"WitherBoss", "minecraft:wither"},
    {"WitherSkeleton", "minecraft:wither_skeleton"},
    {"WitherSkull", "minecraft:wither_skull"},
    {"Wolf", "minecraft:wolf"},
    {"XPOrb", "minecraft:xp_orb"},
    {"Zombie", "minecraft:zombie"},
    {"ZombieHorse", "minecraft:zombie_horse"},
    {"ZombieVillager", "minecraft:zombie_villager"},
});

// Four groups of five colours, where each colour stands for one species: blue is tube, pink brain,
// purple bubble, red fire and yellow horn. Swapping the colour word is not enough, since the rest
// of the name changes too: blue_coral becomes tube_coral_block, blue_coral_plant takes the short
// name tube_coral, and blue_dead_coral becomes dead_tube_coral.
constexpr auto kCoral1480 = std::to_array<RenamePair>({
    {"minecraft:blue_coral", "minecraft:tube_coral_block"},
    {"minecraft:pink_coral", "minecraft:brain_coral_block"},
    {"minecraft:purple_coral", "minecraft:bubble_coral_block"},
    {"minecraft:red_coral", "minecraft:fire_coral_block"},
    {"minecraft:yellow_coral", "minecraft:horn_coral_block"},
    {"minecraft:blue_coral_plant", "minecraft:tube_coral"},
    {"minecraft:pink_coral_plant", "minecraft:brain_coral"},
    {"minecraft:purple_coral_plant", "minecraft:bubble_coral"},
    {"minecraft:red_coral_plant", "minecraft:fire_coral"},
    {"minecraft:yellow_coral_plant", "minecraft:horn_coral"},
    {"minecraft:blue_coral_fan", "minecraft:tube_coral_fan"},
    {"minecraft:pink_coral_fan", "minecraft:brain_coral_fan"},
    {"minecraft:purple_coral_fan", "minecraft:bubble_coral_fan"},
    {"minecraft:red_coral_fan", "minecraft:fire_coral_fan"},
    {"minecraft:yellow_coral_fan", "minecraft:horn_coral_fan"},
    {"minecraft:blue_dead_coral", "minecraft:dead_tube_coral"},
    {"minecraft:pink_dead_coral", "minecraft:dead_brain_coral"},
    {"minecraft:purple_dead_coral", "minecraft:dead_bubble_coral"},
    {"minecraft:red_dead_coral", "minecraft:dead_fire_coral"},
    {"minecraft:yellow_dead_coral", "minecraft:dead_horn_coral"},
});

// No new name here is also an old name, so the order of the rows does not matter. Names that look
// alike can part ways: mesa_rock becomes wooded_badlands_plateau but mesa_clear_rock
// badlands_plateau, and redwood_taiga becomes giant_tree_taiga while mutated_redwood_taiga becomes
// giant_spruce_taiga.
constexpr auto kBiomes2553 = std::to_array<RenamePair>({
    {"minecraft:extreme_hills", "minecraft:mountains"},
    {"minecraft:swampland", "minecraft:swamp"},
    {"minecraft:hell", "minecraft:nether_wastes"},
    {"minecraft:sky", "minecraft:the_end"},
    {"minecraft:ice_flats", "minecraft:snowy_tundra"},
    {"minecraft:ice_mountains", "minecraft:snowy_mountains"},
    {"minecraft:mushroom_island", "minecraft:mushroom_fields"},
    {"minecraft:mushroom_island_shore", "minecraft:mushroom_field_shore"},
    {"minecraft:beaches", "minecraft:beach"},
    {"minecraft:forest_hills", "minecraft:wooded_hills"},
    {"minecraft:smaller_extreme_hills", "minecraft:mountain_edge"},
    {"minecraft:stone_beach", "minecraft:stone_shore"},
    {"minecraft:cold_beach", "minecraft:snowy_beach"},
    {"minecraft:roofed_forest", "minecraft:dark_forest"},
    {"minecraft:taiga_cold", "minecraft:snowy_taiga"},
    {"minecraft:taiga_cold_hills", "minecraft:snowy_taiga_hills"},
    {"minecraft:redwood_taiga", "minecraft:giant_tree_taiga"},
    {"minecraft:redwood_taiga_hills", "minecraft:giant_tree_taiga_hills"},
    {"minecraft:extreme_hills_with_trees", "minecraft:wooded_mountains"},
    {"minecraft:savanna_rock", "minecraft:savanna_plateau"},
    {"minecraft:mesa", "minecraft:badlands"},
    {"minecraft:mesa_rock", "minecraft:wooded_badlands_plateau"},
    {"minecraft:mesa_clear_rock", "minecraft:badlands_plateau"},
    {"minecraft:sky_island_low", "minecraft:small_end_islands"},
    {"minecraft:sky_island_medium", "minecraft:end_midlands"},
    {"minecraft:sky_island_high", "minecraft:end_highlands"},
    {"minecraft:sky_island_barren", "minecraft:end_barrens"},
    {"minecraft:void", "minecraft:the_void"},
    {"minecraft:mutated_plains", "minecraft:sunflower_plains"},
    {"minecraft:mutated_desert", "minecraft:desert_lakes"},
    {"minecraft:mutated_extreme_hills", "minecraft:gravelly_mountains"},
    {"minecraft:mutated_forest", "minecraft:flower_forest"},
    {"minecraft:mutated_taiga", "minecraft:taiga_mountains"},
    {"minecraft:mutated_swampland", "minecraft:swamp_hills"},
    {"minecraft:mutated_ice_flats", "minecraft:ice_spikes"},
    {"minecraft:mutated_jungle", "minecraft:modified_jungle"},
    {"minecraft:mutated_jungle_edge", "minecraft:modified_jungle_edge"},
    {"minecraft:mutated_birch_forest", "minecraft:tall_birch_forest"},
    {"minecraft:mutated_birch_forest_hills", "minecraft:tall_birch_hills"},
    {"minecraft:mutated_roofed_forest", "minecraft:dark_forest_hills"},
    {"minecraft:mutated_taiga_cold", "minecraft:snowy_taiga_mountains"},
    {"minecraft:mutated_redwood_taiga", "minecraft:giant_spruce_taiga"},
    {"minecraft:mutated_redwood_taiga_hills", "minecraft:giant_spruce_taiga_hills"},
    {"minecraft:mutated_extreme_hills_with_trees", "minecraft:modified_gravelly_mountains"},
    {"minecraft:mutated_savanna", "minecraft:shattered_savanna"},
    {"minecraft:mutated_savanna_rock", "minecraft:shattered_savanna_plateau"},
    {"minecraft:mutated_mesa", "minecraft:eroded_badlands"},
    {"minecraft:mutated_mesa_rock", "minecraft:modified_wooded_badlands_plateau"},
    {"minecraft:mutated_mesa_clear_rock", "minecraft:modified_badlands_plateau"},
    {"minecraft:warm_deep_ocean", "minecraft:deep_warm_ocean"},
    {"minecraft:lukewarm_deep_ocean", "minecraft:deep_lukewarm_ocean"},
    {"minecraft:cold_deep_ocean", "minecraft:deep_cold_ocean"},
    {"minecraft:frozen_deep_ocean", "minecraft:deep_frozen_ocean"},
});

// Some names are both old and new: weathered_copper_block becomes oxidized_copper_block, and
// semi_weathered_copper_block becomes weathered_copper_block. A name must therefore go through the
// table once only; a second lookup would take semi_weathered_copper_block on to
// oxidized_copper_block. The full-block waxed rows have no _block suffix, while the unwaxed ones
// keep it until 2691.
constexpr auto kCopper2690 = std::to_array<RenamePair>({
    {"minecraft:weathered_copper_block", "minecraft:oxidized_copper_block"},
    {"minecraft:semi_weathered_copper_block", "minecraft:weathered_copper_block"},
    {"minecraft:lightly_weathered_copper_block", "minecraft:exposed_copper_block"},
    {"minecraft:weathered_cut_copper", "minecraft:oxidized_cut_copper"},
    {"minecraft:semi_weathered_cut_copper", "minecraft:weathered_cut_copper"},
    {"minecraft:lightly_weathered_cut_copper", "minecraft:exposed_cut_copper"},
    {"minecraft:weathered_cut_copper_stairs", "minecraft:oxidized_cut_copper_stairs"},
    {"minecraft:semi_weathered_cut_copper_stairs", "minecraft:weathered_cut_copper_stairs"},
    {"minecraft:lightly_weathered_cut_copper_stairs", "minecraft:exposed_cut_copper_stairs"},
    {"minecraft:weathered_cut_copper_slab", "minecraft:oxidized_cut_copper_slab"},
    {"minecraft:semi_weathered_cut_copper_slab", "minecraft:weathered_cut_copper_slab"},
    {"minecraft:lightly_weathered_cut_copper_slab", "minecraft:exposed_cut_copper_slab"},
    {"minecraft:waxed_semi_weathered_copper", "minecraft:waxed_weathered_copper"},
    {"minecraft:waxed_lightly_weathered_copper", "minecraft:waxed_exposed_copper"},
    {"minecraft:waxed_semi_weathered_cut_copper", "minecraft:waxed_weathered_cut_copper"},
    {"minecraft:waxed_lightly_weathered_cut_copper", "minecraft:waxed_exposed_cut_copper"},
    {"minecraft:waxed_semi_weathered_cut_copper_stairs", "minecraft:waxed_weathered_cut_copper_stairs"},
    {"minecraft:waxed_lightly_weathered_cut_copper_stairs", "minecraft:waxed_exposed_cut_copper_stairs"},
    {"minecraft:waxed_semi_weathered_cut_copper_slab", "minecraft:waxed_weathered_cut_copper_slab"},
    {"minecraft:waxed_lightly_weathered_cut_copper_slab", "minecraft:waxed_exposed_cut_copper_slab"},
});

// Not a plain swap of grimstone for deepslate: the slab, stairs and wall of bare grimstone become
// cobbled_deepslate ones, while grimstone itself becomes deepslate. In the polished, tile, brick
// and chiseled rows only the one word changes.
constexpr auto kDeepslate2696 = std::to_array<RenamePair>({
    {"minecraft:grimstone", "minecraft:deepslate"},
    {"minecraft:grimstone_slab", "minecraft:cobbled_deepslate_slab"},
    {"minecraft:grimstone_stairs", "minecraft:cobbled_deepslate_stairs"},
    {"minecraft:grimstone_wall", "minecraft:cobbled_deepslate_wall"},
    {"minecraft:polished_grimstone", "minecraft:polished_deepslate"},
    {"minecraft:polished_grimstone_slab", "minecraft:polished_deepslate_slab"},
    {"minecraft:polished_grimstone_stairs", "minecraft:polished_deepslate_stairs"},
    {"minecraft:polished_grimstone_wall", "minecraft:polished_deepslate_wall"},
    {"minecraft:grimstone_tiles", "minecraft:deepslate_tiles"},
    {"minecraft:grimstone_tile_slab", "minecraft:deepslate_tile_slab"},
    {"minecraft:grimstone_tile_stairs", "minecraft:deepslate_tile_stairs"},
    {"minecraft:grimstone_tile_wall", "minecraft:deepslate_tile_wall"},
    {"minecraft:grimstone_bricks", "minecraft:deepslate_bricks"},
    {"minecraft:grimstone_brick_slab", "minecraft:deepslate_brick_slab"},
    {"minecraft:grimstone_brick_stairs", "minecraft:deepslate_brick_stairs"},
    {"minecraft:grimstone_brick_wall", "minecraft:deepslate_brick_wall"},
    {"minecraft:chiseled_grimstone", "minecraft:chiseled_deepslate"},
});

// Only the motif is stored; `register_3447` builds the old and the new item id from it. The array
// size is written out, so adding a motif means raising the number as well.
constexpr std::array<std::string_view, 20> kPotterySherds = {
    "angler",     "archer", "arms_up", "blade",   "brewer", "burn",  "danger", "explorer", "friend", "heart",
    "heartbreak", "howl",   "miner",   "mourner", "plenty", "prize", "sheaf",  "shelter",  "skull",  "snort"};

// The registrations of one data version, with that version's module callbacks at hand.
class Rows {
 public:
  // Both references are kept without a copy, so the registry and the modules must outlive this
  // object. `register_by_build` makes one on its stack for each call.
  Rows(Registry& registry, std::int32_t version, const VersionModules& modules)
      : r(registry), version_(version), modules_(modules) {}

  // Registers nothing, and reports nothing, when the modules hold no callback under this version,
  // type and id. That lets a registry be built from a few modules; it also means that an id spelt
  // differently here and in the module leaves the converter out without an error.
  void forward(DataType& type, std::string_view id) {
    if (const auto* fn = find(modules_.forward, type, id)) type.add_converter_for_id(id, version_, 0, *fn);
  }
  void reverse(DataType& type, std::string_view id) {
    if (const auto* fn = find(modules_.reverse, type, id)) type.add_reverse_converter_for_id(id, version_, 0, *fn);
  }
  // The two directions are looked up separately, so a module may offer just one of them.
  void pair(DataType& type, std::string_view id) {
    forward(type, id);
    reverse(type, id);
  }
  // Pushes straight onto the type's converter list, with no id to filter on. The callback is found
  // under an empty id, and its position is step 0 of the version.
  void unfiltered_forward(DataType& type) {
    if (const auto* fn = find(modules_.forward, type, "")) type.converters.push_back({types::encode(version_, 0), *fn});
  }
  // A block-state reverse converter that runs only on states of the given "Name".
  void reverse_for_name(DataType& type, std::string_view name) {
    // `name` serves twice: as the id in the callback's key and as the value that the filter
    // compares with.
    if (const auto* fn = find(modules_.reverse, type, name))
      type.reverse_converters.push_back({types::encode(version_, 0), engine::filter_by_key("Name", name, *fn)});
  }
  // The generic walkers, such as `items` and `block_names`, come in through here. They need no
  // lookup in the modules, so they are registered even when the modules are empty.
  void walker(DataType& type, std::string_view id, const types::Walker& walker) {
    type.add_walker(version_, 0, id, walker);
  }
  // A walker of the version's own module.
  void own_walker(DataType& type, std::string_view id) {
    // May stand beside a generic walker for the same id, as for the commandblock minecart at 705.
    if (const auto* fn = find(modules_.walkers, type, id)) walker(type, id, types::make_walker(*fn));
  }
  // There is no id, so the key holds an empty one. The step is a parameter because 4290 registers
  // at step 1, where the other callback rows of this class use step 0.
  void own_structure_walker(DataType& type, std::int32_t step) {
    if (const auto* fn = find(modules_.walkers, type, ""))
      type.add_structure_walker(version_, step, types::make_walker(*fn));
  }
  // Block and entity renames are given the whole registry, while item and biome renames get only
  // their own value type, at step 0.
  void block_rename(const RenameSpec& rule) { register_block_rename(r, version_, rule); }
  void entity_rename(const RenameSpec& rule) { register_entity_rename(r, version_, rule); }
  void item_rename(const RenameSpec& rule) { register_value_rename(r.item_name, version_, 0, rule); }
  void biome_rename(const RenameSpec& rule) { register_value_rename(r.biome, version_, 0, rule); }
  // The same table renames both the block and its item.
  void block_and_item_rename(const RenameSpec& rule) {
    // Fits only where the block and its item change in the same way. Where they differ, as with
    // melon at 1490 or the wall sign at 1802, the version calls the two renames with separate
    // tables.
    item_rename(rule);
    block_rename(rule);
  }

  // Public because `register_705` reaches the data types through it.
  Registry& r;

 private:
  // Gives a pointer into the module map, or null when the key is absent or its function is empty,
  // so callers need one test for both. For the "Sign" row of 101 the key is {101, "TileEntity",
  // "Sign"}. The pointer is good as long as the map entry is, and the callers use it at once.
  template <class Fn>
  const Fn* find(const std::map<CallbackKey, Fn>& map, const DataType& type, std::string_view id) const {
    auto it = map.find(CallbackKey{version_, std::string(type.name), std::string(id)});
    return it == map.end() || !it->second ? nullptr : &it->second;
  }

  // Goes into each callback key and is also the version that each registration is made at.
  std::int32_t version_;
  const VersionModules& modules_;
};

// Moves entities to namespaced ids and says where their nested data lies. The walkers are
// registered under the new ids, such as minecraft:arrow, and so fit data that has been through the
// rename. Each kind of nested data has its own kind of walker: block names, single items, item
// lists and block entities.
void register_705(Rows& rows) {
  using walker::block_names;
  using walker::item_lists;
  using walker::items;
  using walker::tile_entities;
  Registry& r = rows.r;
  rows.entity_rename(RenameSpec(kEntities705));
  // The "id" field of an entity and an entity name that stands alone as a value belong to two
  // different types of the registry, so each needs its own hook.
  r.entity.add_structure_hook(705, 0, Hook{helpers::enforce_namespaced_id_hook("id"), nullptr});
  r.entity_name.add_structure_hook(705, 0, ValueHook{helpers::enforce_namespaced_value_hook(), nullptr});
  auto& e = r.entity;
  // An `own_walker` row takes its callback from the modules and is skipped when they have none,
  // while the other rows need nothing but the field names given here.
  rows.own_walker(e, "minecraft:area_effect_cloud");
  rows.walker(e, "minecraft:arrow", block_names({"inTile"}));
  // An id may have more than one row: the chest minecart has a block name in DisplayTile and a
  // list of items in Items.
  rows.walker(e, "minecraft:chest_minecart", block_names({"DisplayTile"}));
  rows.walker(e, "minecraft:chest_minecart", item_lists({"Items"}));
  rows.walker(e, "minecraft:commandblock_minecart", block_names({"DisplayTile"}));
  rows.own_walker(e, "minecraft:commandblock_minecart");
  rows.walker(e, "minecraft:donkey", item_lists({"Items"}));
  // SaddleItem is a single item and Items a list, hence `items` here and `item_lists` in the row
  // above.
  rows.walker(e, "minecraft:donkey", items({"SaddleItem"}));
  rows.walker(e, "minecraft:egg", block_names({"inTile"}));
  rows.walker(e, "minecraft:enderman", block_names({"carried"}));
  rows.walker(e, "minecraft:ender_pearl", block_names({"inTile"}));
  rows.walker(e, "minecraft:falling_block", block_names({"Block"}));
  // Besides the block name in Block, a falling block can carry the data of a block entity, which
  // needs the walker for that type.
  rows.walker(e, "minecraft:falling_block", tile_entities({"TileEntityData"}));
  rows.walker(e, "minecraft:fireball", block_names({"inTile"}));
  rows.walker(e, "minecraft:fireworks_rocket", items({"FireworksItem"}));
  rows.walker(e, "minecraft:furnace_minecart", block_names({"DisplayTile"}));
  rows.walker(e, "minecraft:hopper_minecart", block_names({"DisplayTile"}));
  rows.walker(e, "minecraft:hopper_minecart", item_lists({"Items"}));
  // One walker can cover several fields of the same kind; both of these hold a single item.
  rows.walker(e, "minecraft:horse", items({"ArmorItem", "SaddleItem"}));
  rows.walker(e, "minecraft:item", items({"Item"}));
  rows.walker(e, "minecraft:item_frame", items({"Item"}));
  rows.walker(e, "minecraft:minecart", block_names({"DisplayTile"}));
  rows.walker(e, "minecraft:mule", item_lists({"Items"}));
  rows.walker(e, "minecraft:mule", items({"SaddleItem"}));
  rows.walker(e, "minecraft:potion", items({"Potion"}));
  rows.walker(e, "minecraft:potion", block_names({"inTile"}));
  rows.walker(e, "minecraft:skeleton_horse", items({"SaddleItem"}));
  rows.walker(e, "minecraft:small_fireball", block_names({"inTile"}));
  rows.walker(e, "minecraft:snowball", block_names({"inTile"}));
  rows.walker(e, "minecraft:spawner_minecart", block_names({"DisplayTile"}));
  rows.own_walker(e, "minecraft:spawner_minecart");
  rows.walker(e, "minecraft:spectral_arrow", block_names({"inTile"}));
  rows.walker(e, "minecraft:tnt_minecart", block_names({"DisplayTile"}));
  rows.own_walker(e, "minecraft:villager");
  rows.walker(e, "minecraft:wither_skull", block_names({"inTile"}));
  rows.walker(e, "minecraft:xp_bottle", block_names({"inTile"}));
  rows.walker(e, "minecraft:zombie_horse", items({"SaddleItem"}));
  rows.own_walker(e, "minecraft:zombie_villager");
  // The llama has no row in kEntities705, so it appears here under its namespaced id only.
  rows.walker(e, "minecraft:llama", item_lists({"Items"}));
  rows.walker(e, "minecraft:llama", items({"SaddleItem", "DecorItem"}));
}

// Expands the motifs into twenty pairs of old and new item ids and registers them as item renames;
// no block name changes at this version.
void register_3447(Rows& rows) {
  // Built once per process; the registry's renamers keep their own maps, so the table may go.
  std::vector<std::string> names;
  names.reserve(kPotterySherds.size() * 2);
  for (std::string_view motif : kPotterySherds) {
    // For angler the two names are minecraft:angler_pottery_shard and
    // minecraft:angler_pottery_sherd. They differ in one letter, and the old one must be pushed
    // first.
    names.push_back(fmt::format("minecraft:{}_pottery_shard", motif));
    names.push_back(fmt::format("minecraft:{}_pottery_sherd", motif));
  }
  std::vector<RenamePair> table;
  // Waits until `names` is complete, because the pairs may refer to its strings and a growing
  // vector would move them. Even places hold the old ids and odd places the new ones: i = 2 pairs
  // the two archer names.
  for (std::size_t i = 0; i < names.size(); i += 2) table.emplace_back(names[i], names[i + 1]);
  rows.item_rename(RenameSpec::borrowing(table));
}

}  // namespace

// Runs the case of one version. The ids in a case are those in use around that version: "Sign" at
// 101 but "minecraft:sign" at 3097. Rows that use a callback take effect only when the modules
// hold it, whereas table renames, hooks and generic walkers are registered with any modules.
void register_by_build(Registry& registry, std::int32_t version, const VersionModules& modules) {
  using walker::item_lists;
  using walker::items;
  Rows rows(registry, version, modules);
  Registry& r = registry;
  switch (version) {
    case 101:
      rows.pair(r.tile_entity, "Sign");
      rows.pair(r.entity, "Villager");
      break;
    // Item ids carry a namespace from 99 on, while entity ids stay bare until 705, which is why
    // both styles appear in these early cases.
    case 105: rows.pair(r.item_stack, "minecraft:spawn_egg"); break;
    case 110: rows.pair(r.entity, "EntityHorse"); break;
    case 111:
      rows.pair(r.entity, "Painting");
      rows.pair(r.entity, "ItemFrame");
      break;
    // Forward only: no reverse callback is looked up for this version.
    case 113: rows.unfiltered_forward(r.entity); break;
    case 143:
      // The rename comes from the module as a function, not as a table, and a small set of modules
      // may leave it unset, so it is tested before use.
      if (modules.entity_rename_143) register_entity_rename(r, 143, modules.entity_rename_143);
      break;
    case 147: rows.pair(r.entity, "ArmorStand"); break;
    case 165:
      // The two directions differ in reach: an upgrade hands every item to the callback, a
      // downgrade only written books.
      rows.unfiltered_forward(r.item_stack);
      rows.reverse(r.item_stack, "minecraft:written_book");
      break;
    case 502:
      rows.item_rename({{"minecraft:cooked_fished", "minecraft:cooked_fish"}});
      rows.pair(r.entity, "Zombie");
      break;
    case 700:
      // An upgrade starts from Guardian alone. Above 700 an entity may be an ElderGuardian or a
      // Guardian, so a downgrade needs a callback for each of the two ids.
      rows.forward(r.entity, "Guardian");
      rows.reverse(r.entity, "ElderGuardian");
      rows.reverse(r.entity, "Guardian");
      break;
    case 701:
      // The same shape as 700, with three ids to handle on the way down: WitherSkeleton, Stray and
      // Skeleton.
      rows.forward(r.entity, "Skeleton");
      rows.reverse(r.entity, "WitherSkeleton");
      rows.reverse(r.entity, "Stray");
      rows.reverse(r.entity, "Skeleton");
      break;
    case 705: register_705(rows); break;
    case 804: rows.pair(r.item_stack, "minecraft:banner"); break;
    case 820: rows.item_rename({{"minecraft:totem", "minecraft:totem_of_undying"}}); break;
    case 1125:
      rows.pair(r.item_stack, "minecraft:bed");
      // Set on the type directly, because `Rows` has no method for hooks. It does not depend on
      // the modules, unlike the bed rows above.
      r.biome.add_structure_hook(1125, 0, ValueHook{helpers::enforce_namespaced_value_hook(), nullptr});
      break;
    case 1456: rows.pair(r.entity, "minecraft:item_frame"); break;
    case 1460: rows.pair(r.entity, "minecraft:painting"); break;
    case 1474:
      rows.pair(r.entity, "minecraft:shulker");
      // The colour drops out of the name for the block and the item alike.
      rows.block_and_item_rename({{"minecraft:purple_shulker_box", "minecraft:shulker_box"}});
      break;
    // The fan rows lead on to a later step: the block blue_coral_fan becomes tube_coral_fan here
    // and tube_coral_wall_fan at 1515, while the item stays tube_coral_fan.
    case 1480: rows.block_and_item_rename(RenameSpec(kCoral1480)); break;
    case 1483:
      // Walkers are registered by entity id, so those of the old id are copied to the new one;
      // otherwise the renamed entity would have no walkers of its own for its nested data. The
      // spawn egg is an item name and needs a rename of its own.
      r.entity.copy_walkers(1483, 0, "minecraft:puffer_fish", "minecraft:pufferfish");
      rows.entity_rename({{"minecraft:puffer_fish", "minecraft:pufferfish"}});
      rows.item_rename({{"minecraft:puffer_fish_spawn_egg", "minecraft:pufferfish_spawn_egg"}});
      break;
    case 1484:
      rows.block_and_item_rename(
          {{"minecraft:sea_grass", "minecraft:seagrass"}, {"minecraft:tall_sea_grass", "minecraft:tall_seagrass"}});
      break;
    case 1486:
      // As at 1483, the walkers have to follow both ids. Later cases use the new names, such as
      // minecraft:salmon at 4081.
      r.entity.copy_walkers(1486, 0, "minecraft:cod_mob", "minecraft:cod");
      r.entity.copy_walkers(1486, 0, "minecraft:salmon_mob", "minecraft:salmon");
      rows.entity_rename({{"minecraft:salmon_mob", "minecraft:salmon"}, {"minecraft:cod_mob", "minecraft:cod"}});
      rows.item_rename({{"minecraft:salmon_mob_spawn_egg", "minecraft:salmon_spawn_egg"},
                        {"minecraft:cod_mob_spawn_egg", "minecraft:cod_spawn_egg"}});
      break;
    case 1487:
      rows.block_and_item_rename({{"minecraft:prismarine_bricks_slab", "minecraft:prismarine_brick_slab"},
                                  {"minecraft:prismarine_bricks_stairs", "minecraft:prismarine_brick_stairs"}});
      break;
    case 1490:
      // Block and item need separate tables: minecraft:melon is the new name of the block, but as
      // an item it is the old name of the slice.
      rows.block_rename({{"minecraft:melon_block", "minecraft:melon"}});
      // A name must be looked up once only. The item melon_block becomes melon and has to stop
      // there, although melon is also an old name, whose own row leads to melon_slice.
      rows.item_rename({{"minecraft:melon_block", "minecraft:melon"},
                        {"minecraft:melon", "minecraft:melon_slice"},
                        {"minecraft:speckled_melon", "minecraft:glistering_melon_slice"}});
      break;
    case 1500: rows.pair(r.tile_entity, "DUMMY"); break;
    case 1515:
      // Blocks only: the items keep the names without "wall".
      rows.block_rename({{"minecraft:tube_coral_fan", "minecraft:tube_coral_wall_fan"},
                         {"minecraft:brain_coral_fan", "minecraft:brain_coral_wall_fan"},
                         {"minecraft:bubble_coral_fan", "minecraft:bubble_coral_wall_fan"},
                         {"minecraft:fire_coral_fan", "minecraft:fire_coral_wall_fan"},
                         {"minecraft:horn_coral_fan", "minecraft:horn_coral_wall_fan"}});
      break;
    case 1800:
      // These dyes are renamed as items only, so no block table goes with them.
      rows.item_rename({{"minecraft:cactus_green", "minecraft:green_dye"},
                        {"minecraft:rose_red", "minecraft:red_dye"},
                        {"minecraft:dandelion_yellow", "minecraft:yellow_dye"}});
      rows.walker(r.entity, "minecraft:pillager", item_lists({"Inventory"}));
      break;
    case 1802:
      // The wall sign is listed as a block only, so the item table below has one row fewer.
      rows.block_rename({{"minecraft:stone_slab", "minecraft:smooth_stone_slab"},
                         {"minecraft:sign", "minecraft:oak_sign"},
                         {"minecraft:wall_sign", "minecraft:oak_wall_sign"}});
      rows.item_rename(
          {{"minecraft:stone_slab", "minecraft:smooth_stone_slab"}, {"minecraft:sign", "minecraft:oak_sign"}});
      break;
    case 1904:
      // One old id against two new ones again: upgrades look for the ocelot, downgrades for the
      // cat and the ocelot.
      rows.forward(r.entity, "minecraft:ocelot");
      rows.reverse(r.entity, "minecraft:cat");
      rows.reverse(r.entity, "minecraft:ocelot");
      break;
    case 1909: rows.own_walker(r.tile_entity, "minecraft:jigsaw"); break;
    case 1914: rows.pair(r.tile_entity, "minecraft:chest"); break;
    case 1917: rows.pair(r.entity, "minecraft:cat"); break;
    case 1918:
    case 2516:
    case 4763:
      // Three versions share these rows but not the callbacks. The version is part of the key, so
      // 1918, 2516 and 4763 each look up four callbacks of their own, two ids in two directions.
      rows.pair(r.entity, "minecraft:villager");
      rows.pair(r.entity, "minecraft:zombie_villager");
      break;
    case 1920: rows.walker(r.tile_entity, "minecraft:campfire", item_lists({"Items"})); break;
    case 1928:
      rows.entity_rename({{"minecraft:illager_beast", "minecraft:ravager"}});
      rows.item_rename({{"minecraft:illager_beast_spawn_egg", "minecraft:ravager_spawn_egg"}});
      break;
    // At 804 the banner item was keyed as minecraft:banner; here the key is the id of the white
    // one.
    case 1948: rows.pair(r.item_stack, "minecraft:white_banner"); break;
    case 1953: rows.pair(r.tile_entity, "minecraft:banner"); break;
    case 1955:
      // Unlike 1918, this version looks up forward callbacks only.
      rows.forward(r.entity, "minecraft:villager");
      rows.forward(r.entity, "minecraft:zombie_villager");
      break;
    case 1963:
    // Runs for 1963 and 2533, each with its own callbacks. The zombie villager has no row in
    // either.
    case 2533: rows.pair(r.entity, "minecraft:villager"); break;
    case 2100: rows.own_walker(r.tile_entity, "minecraft:beehive"); break;
    case 2209: rows.block_and_item_rename({{"minecraft:bee_hive", "minecraft:beehive"}}); break;
    case 2508:
      rows.block_and_item_rename({{"minecraft:warped_fungi", "minecraft:warped_fungus"},
                                  {"minecraft:crimson_fungi", "minecraft:crimson_fungus"}});
      break;
    case 2509:
      // Changes the item name of the egg; the entity's own id is changed by the separate rename
      // below.
      rows.item_rename({{"minecraft:zombie_pigman_spawn_egg", "minecraft:zombified_piglin_spawn_egg"}});
      rows.entity_rename({{"minecraft:zombie_pigman", "minecraft:zombified_piglin"}});
      break;
    case 2528:
      rows.item_rename({{"minecraft:soul_fire_torch", "minecraft:soul_torch"},
                        {"minecraft:soul_fire_lantern", "minecraft:soul_lantern"}});
      // The wall torch is a block name without an item of its own in the table above, so this one
      // has three rows against two.
      rows.block_rename({{"minecraft:soul_fire_torch", "minecraft:soul_torch"},
                         {"minecraft:soul_fire_wall_torch", "minecraft:soul_wall_torch"},
                         {"minecraft:soul_fire_lantern", "minecraft:soul_lantern"}});
      break;
    case 2529: rows.forward(r.entity, "minecraft:strider"); break;
    case 2535: rows.pair(r.entity, "minecraft:shulker"); break;
    // minecraft:hell reaches the same new name one version later, through kBiomes2553. A biome
    // renamed here passes that table unchanged, since nether_wastes is not an old name in it.
    case 2552: rows.biome_rename({{"minecraft:nether", "minecraft:nether_wastes"}}); break;
    case 2553: rows.biome_rename(RenameSpec(kBiomes2553)); break;
    case 2679:
      // Block states are told apart by "Name" instead of an id. The forward callback gets every
      // state and has to pick out its own, while the reverse one is called for
      // minecraft:water_cauldron only.
      rows.unfiltered_forward(r.block_state);
      rows.reverse_for_name(r.block_state, "minecraft:water_cauldron");
      break;
    case 2680: rows.block_and_item_rename({{"minecraft:grass_path", "minecraft:dirt_path"}}); break;
    case 2684: rows.own_walker(r.tile_entity, "minecraft:sculk_sensor"); break;
    case 2688: rows.walker(r.entity, "minecraft:glow_item_frame", items({"Item"})); break;
    case 2690: rows.block_and_item_rename(RenameSpec(kCopper2690)); break;
    case 2691:
      // Second step for three names that 2690 produced: weathered_copper_block becomes
      // oxidized_copper_block there and oxidized_copper here. The two versions cannot be merged
      // into one table, because weathered_copper_block means one block before 2690 and another
      // after it, and data stored at 2690 already holds the names in between.
      rows.block_and_item_rename({{"minecraft:waxed_copper", "minecraft:waxed_copper_block"},
                                  {"minecraft:oxidized_copper_block", "minecraft:oxidized_copper"},
                                  {"minecraft:weathered_copper_block", "minecraft:weathered_copper"},
                                  {"minecraft:exposed_copper_block", "minecraft:exposed_copper"}});
      break;
    case 2696: rows.block_and_item_rename(RenameSpec(kDeepslate2696)); break;
    case 2700:
      // The head takes the plain name and the body gets the _plant suffix. Only block names
      // change.
      rows.block_rename({{"minecraft:cave_vines_head", "minecraft:cave_vines"},
                         {"minecraft:cave_vines_body", "minecraft:cave_vines_plant"}});
      break;
    case 2702:
      rows.pair(r.entity, "minecraft:arrow");
      rows.pair(r.entity, "minecraft:spectral_arrow");
      rows.pair(r.entity, "minecraft:trident");
      break;
    case 2717:
      rows.block_and_item_rename({{"minecraft:azalea_leaves_flowers", "minecraft:flowering_azalea_leaves"}});
      break;
    case 3078: rows.own_walker(r.tile_entity, "minecraft:sculk_shrieker"); break;
    case 3081: rows.own_walker(r.entity, "minecraft:warden"); break;
    case 3082: rows.walker(r.entity, "minecraft:chest_boat", item_lists({"Items"})); break;
    case 3086: rows.pair(r.entity, "minecraft:cat"); break;
    case 3087: rows.pair(r.entity, "minecraft:frog"); break;
    case 3090: rows.pair(r.entity, "minecraft:painting"); break;
    case 3093: rows.pair(r.entity, "minecraft:goat"); break;
    case 3094: rows.pair(r.item_stack, "minecraft:goat_horn"); break;
    case 3097:
      // Books and signs are looked up for upgrades only; of the four ids here, just the cat also
      // has a reverse row.
      rows.forward(r.item_stack, "minecraft:writable_book");
      rows.forward(r.item_stack, "minecraft:written_book");
      rows.forward(r.tile_entity, "minecraft:sign");
      rows.pair(r.entity, "minecraft:cat");
      break;
    case 3204: rows.walker(r.tile_entity, "minecraft:chiseled_bookshelf", item_lists({"Items"})); break;
    case 3325:
      // The item display holds its item in one field, so a generic walker is enough. The block and
      // text displays depend on walkers from the modules.
      rows.walker(r.entity, "minecraft:item_display", items({"item"}));
      rows.own_walker(r.entity, "minecraft:block_display");
      rows.own_walker(r.entity, "minecraft:text_display");
      break;
    case 3447: register_3447(rows); break;
    case 3564:
      // Both sign ids get both directions, as two calls of `pair` would give.
      rows.forward(r.tile_entity, "minecraft:sign");
      rows.forward(r.tile_entity, "minecraft:hanging_sign");
      rows.reverse(r.tile_entity, "minecraft:sign");
      rows.reverse(r.tile_entity, "minecraft:hanging_sign");
      break;
    case 3689: rows.own_walker(r.tile_entity, "minecraft:trial_spawner"); break;
    case 3692: rows.block_and_item_rename({{"minecraft:grass", "minecraft:short_grass"}}); break;
    case 3800: rows.item_rename({{"minecraft:scute", "minecraft:turtle_scute"}}); break;
    case 3807: rows.own_walker(r.tile_entity, "minecraft:vault"); break;
    case 3812: rows.pair(r.entity, "minecraft:wolf"); break;
    // Trades have no id to filter on here, so the callback is keyed by an empty id and gets every
    // trade.
    case 3828: rows.unfiltered_forward(r.villager_trade); break;
    case 3833: rows.forward(r.tile_entity, "minecraft:brushable_block"); break;
    case 4054:
      // The block entity has one id for all banners, while the item id names a colour; the white
      // banner is the one item with a row here.
      rows.pair(r.tile_entity, "minecraft:banner");
      rows.pair(r.item_stack, "minecraft:white_banner");
      break;
    case 4061: rows.pair(r.tile_entity, "minecraft:trial_spawner"); break;
    // The row of 3082 names minecraft:chest_boat only, so this id needs a walker of its own for
    // the same field.
    case 4070: rows.walker(r.entity, "minecraft:pale_oak_chest_boat", item_lists({"Items"})); break;
    case 4081: rows.forward(r.entity, "minecraft:salmon"); break;
    case 4181:
      // Each of the three ids has its own key, so the module must offer its callbacks under every
      // one of them, even if they are the same function.
      rows.pair(r.tile_entity, "minecraft:furnace");
      rows.pair(r.tile_entity, "minecraft:smoker");
      rows.pair(r.tile_entity, "minecraft:blast_furnace");
      break;
    // Uses step 1, the same position as the breakpoint encode(4290, 1) that `build` lists, so a
    // change to one calls for a look at the other.
    case 4290: rows.own_structure_walker(r.text_component, 1); break;
    case 4296: rows.pair(r.entity, "minecraft:area_effect_cloud"); break;
    case 4533: rows.walker(r.tile_entity, "minecraft:shelf", item_lists({"Items"})); break;
    case 4535: rows.pair(r.entity, "minecraft:copper_golem"); break;
    case 4541: rows.block_and_item_rename({{"minecraft:chain", "minecraft:iron_chain"}}); break;
    // Reached without an error for a version that has no case, so a forgotten case shows only as
    // registrations that are absent.
    default: break;
  }
}

}  // namespace kelvara::dataconverter::registry
