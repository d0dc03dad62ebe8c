/*
 * Builds the table that ties data versions to the converter code of the version modules. A module
 * either has a registration function filed under its version in registers, or single callbacks
 * filed in forward, reverse or walkers under a version, a type name and an id. make_modules fills
 * the table and installed_modules hands out one constant instance of it. Nothing is converted or
 * registered here, since the table only stores functions for its reader to call.
 */
#include <utility>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::registry {

namespace {

// The lines run in version order for the reader's sake only: each key is assigned once, so moving
// a line does not change the table. Assigning a key a second time would silently replace the first
// callback, so look for an existing entry before adding one. The version in the key is what
// counts, and it need not match the namespace the callback comes from.
VersionModules make_modules() {
  namespace v = versions;
  VersionModules m;
  m.registers[99] = v::v99::register_version;
  m.registers[100] = v::v100::register_version;

  // An upgrade and its downgrade are two separate entries under the same version. Adding only the
  // first leaves this table with no callback for the way back.
  m.forward[{101, "TileEntity", "Sign"}] = v::v101::update_sign;
  m.reverse[{101, "TileEntity", "Sign"}] = v::v101::revert_sign;
  m.forward[{101, "Entity", "Villager"}] = v::v101::update_villager;
  m.reverse[{101, "Entity", "Villager"}] = v::v101::revert_villager;
  m.registers[102] = v::v102::register_version;
  m.forward[{105, "ItemStack", "minecraft:spawn_egg"}] = v::v105::update_spawn_egg;
  m.reverse[{105, "ItemStack", "minecraft:spawn_egg"}] = v::v105::revert_spawn_egg;
  m.registers[106] = v::v106::register_version;
  m.registers[107] = v::v107::register_version;
  m.registers[108] = v::v108::register_version;
  m.registers[109] = v::v109::register_version;
  m.forward[{110, "Entity", "EntityHorse"}] = v::v110::update_horse;
  m.reverse[{110, "Entity", "EntityHorse"}] = v::v110::revert_horse;
  // Both hanging entities share one pair of callbacks. The loop variable points at string
  // literals, so the key text stays valid after the loop.
  for (const char* hanging : {"Painting", "ItemFrame"}) {
    m.forward[{111, "Entity", hanging}] = v::v111::entity_rotation_fix;
    m.reverse[{111, "Entity", hanging}] = v::v111::entity_rotation_fix_reverse;
  }
  // Forward only: this table has no reverse callback for 113.
  m.forward[{113, "Entity", ""}] = v::v113::drop_default_chances;
  m.registers[135] = v::v135::register_version;
  // The parentheses matter: the function is called now and the rename it returns is stored, unlike
  // the other entries, which store the function itself. It has a member of its own rather than a
  // keyed entry.
  m.entity_rename_143 = v::v143::tipped_arrow_rename();
  m.forward[{147, "Entity", "ArmorStand"}] = v::v147::update_armor_stand;
  m.reverse[{147, "Entity", "ArmorStand"}] = v::v147::revert_armor_stand;
  // The two directions use different ids here, so a change to one key does not carry over to the
  // other.
  m.forward[{165, "ItemStack", ""}] = v::v165::update_pages;
  m.reverse[{165, "ItemStack", "minecraft:written_book"}] = v::v165::revert_pages;
  m.forward[{502, "Entity", "Zombie"}] = v::v502::update_zombie;
  m.reverse[{502, "Entity", "Zombie"}] = v::v502::revert_zombie;
  // One old id becomes two, so the downgrade needs an entry for each: data being reverted is found
  // under its newer id, ElderGuardian or Guardian.
  m.forward[{700, "Entity", "Guardian"}] = v::v700::split_guardian;
  m.reverse[{700, "Entity", "ElderGuardian"}] = v::v700::revert_elder_guardian;
  m.reverse[{700, "Entity", "Guardian"}] = v::v700::revert_guardian;
  // The same pattern with three results: Skeleton, WitherSkeleton and Stray each have their own
  // way back to the single old id.
  m.forward[{701, "Entity", "Skeleton"}] = v::v701::split_skeleton;
  m.reverse[{701, "Entity", "WitherSkeleton"}] = v::v701::revert_wither_skeleton;
  m.reverse[{701, "Entity", "Stray"}] = v::v701::revert_stray;
  m.reverse[{701, "Entity", "Skeleton"}] = v::v701::revert_skeleton;
  m.registers[702] = v::v702::register_version;
  m.registers[703] = v::v703::register_version;
  m.registers[704] = v::v704::register_version;
  // Walkers use the same three-part key as the converters but have no reverse counterpart. From
  // here on entity ids carry the minecraft: prefix, while the entries up to 701 use the older
  // plain names; a key with the wrong spelling would compile and simply never match.
  m.walkers[{705, "Entity", "minecraft:area_effect_cloud"}] = v::v705::area_effect_cloud_walker;
  m.walkers[{705, "Entity", "minecraft:commandblock_minecart"}] = v::v705::command_block_minecart_walker;
  m.walkers[{705, "Entity", "minecraft:spawner_minecart"}] = v::v705::spawner_minecart_walker;
  m.walkers[{705, "Entity", "minecraft:villager"}] = v::v705::villager_walker;
  m.walkers[{705, "Entity", "minecraft:zombie_villager"}] = v::v705::zombie_villager_walker;
  m.forward[{804, "ItemStack", "minecraft:banner"}] = v::v804::update_banner;
  m.reverse[{804, "ItemStack", "minecraft:banner"}] = v::v804::revert_banner;
  m.registers[806] = v::v806::register_version;
  m.registers[808] = v::v808::register_version;
  m.registers[813] = v::v813::register_version;
  m.forward[{1125, "ItemStack", "minecraft:bed"}] = v::v1125::update_bed;
  m.reverse[{1125, "ItemStack", "minecraft:bed"}] = v::v1125::revert_bed;
  m.registers[1450] = v::v1450::register_version;
  m.registers[1451] = v::v1451::register_version;
  m.forward[{1456, "Entity", "minecraft:item_frame"}] = v::v1456::update_item_frame;
  m.reverse[{1456, "Entity", "minecraft:item_frame"}] = v::v1456::revert_item_frame;
  m.registers[1458] = v::v1458::register_version;
  m.forward[{1460, "Entity", "minecraft:painting"}] = v::v1460::update_painting;
  m.reverse[{1460, "Entity", "minecraft:painting"}] = v::v1460::revert_painting;
  m.registers[1470] = v::v1470::register_version;
  m.forward[{1474, "Entity", "minecraft:shulker"}] = v::v1474::update_shulker;
  m.reverse[{1474, "Entity", "minecraft:shulker"}] = v::v1474::revert_shulker;
  m.registers[1475] = v::v1475::register_version;
  m.registers[1488] = v::v1488::register_version;
  m.registers[1494] = v::v1494::register_version;
  // DUMMY is spelled without a namespace even at this version, unlike the tile entity ids that
  // follow.
  m.forward[{1500, "TileEntity", "DUMMY"}] = v::v1500::update_dummy;
  m.reverse[{1500, "TileEntity", "DUMMY"}] = v::v1500::revert_dummy;
  m.registers[1510] = v::v1510::register_version;
  m.registers[1803] = v::v1803::register_version;
  // Ocelots split into ocelots and cats, so the single forward entry is answered by two reverse
  // ones, keyed by the ids found after the split.
  m.forward[{1904, "Entity", "minecraft:ocelot"}] = v::v1904::split_cat;
  m.reverse[{1904, "Entity", "minecraft:cat"}] = v::v1904::revert_cat;
  m.reverse[{1904, "Entity", "minecraft:ocelot"}] = v::v1904::revert_ocelot;
  m.registers[1906] = v::v1906::register_version;
  // The callback comes from the v1906 module but is filed under 1909. The next entries do the same
  // for 1914 and 1917, so a change inside that module can affect several data versions.
  m.walkers[{1909, "TileEntity", "minecraft:jigsaw"}] = v::v1906::jigsaw_walker;
  m.forward[{1914, "TileEntity", "minecraft:chest"}] = v::v1906::update_loot_table;
  m.reverse[{1914, "TileEntity", "minecraft:chest"}] = v::v1906::revert_loot_table;
  m.forward[{1917, "Entity", "minecraft:cat"}] = v::v1906::update_cat_type;
  m.reverse[{1917, "Entity", "minecraft:cat"}] = v::v1906::revert_cat_type;
  // Villagers and zombie villagers take the same conversion, giving four entries in all.
  for (const char* villager : {"minecraft:villager", "minecraft:zombie_villager"}) {
    m.forward[{1918, "Entity", villager}] = v::v1918::convert_villager;
    m.reverse[{1918, "Entity", villager}] = v::v1918::revert_villager;
  }
  m.registers[1929] = v::v1929::register_version;
  // The v1929 module also supplies the callbacks for 1948, 1953, 1955 and 1963. The banner is an
  // item at 1948 and a tile entity at 1953, and each has its own pair of functions.
  m.forward[{1948, "ItemStack", "minecraft:white_banner"}] = v::v1929::ominous_banner_item;
  m.reverse[{1948, "ItemStack", "minecraft:white_banner"}] = v::v1929::illager_banner_item;
  m.forward[{1953, "TileEntity", "minecraft:banner"}] = v::v1929::ominous_banner;
  m.reverse[{1953, "TileEntity", "minecraft:banner"}] = v::v1929::illager_banner;
  // Unlike at 1918, the two villager kinds have separate callbacks here, and neither has a reverse
  // entry.
  m.forward[{1955, "Entity", "minecraft:villager"}] = v::v1929::villager_experience;
  m.forward[{1955, "Entity", "minecraft:zombie_villager"}] = v::v1929::zombie_villager_experience;
  m.forward[{1963, "Entity", "minecraft:villager"}] = v::v1929::forget_golem_gossip;
  m.reverse[{1963, "Entity", "minecraft:villager"}] = v::v1929::golem_gossip_lost;
  m.walkers[{2100, "TileEntity", "minecraft:beehive"}] = v::v2100::beehive_walker;
  m.registers[2501] = v::v2501::register_version;
  m.registers[2503] = v::v2503::register_version;
  m.registers[2505] = v::v2505::register_version;
  m.registers[2511] = v::v2511::register_version;
  m.registers[2514] = v::v2514::register_version;
  // Another four entries from one pair of callbacks, at a later version than the 1918 ones, so the
  // keys do not collide.
  for (const char* villager : {"minecraft:villager", "minecraft:zombie_villager"}) {
    m.forward[{2516, "Entity", villager}] = v::v2516::convert_gossips;
    m.reverse[{2516, "Entity", villager}] = v::v2516::restore_gossips;
  }
  m.registers[2518] = v::v2518::register_version;
  m.registers[2523] = v::v2523::register_version;
  // Comes from the v2531 module although it is filed under 2529, ahead of that module's own
  // registration. The entries for 2533 and 2535 also borrow from it.
  m.forward[{2529, "Entity", "minecraft:strider"}] = v::v2531::update_strider;
  m.registers[2531] = v::v2531::register_version;
  m.forward[{2533, "Entity", "minecraft:villager"}] = v::v2531::update_follow_range;
  m.reverse[{2533, "Entity", "minecraft:villager"}] = v::v2531::revert_follow_range;
  m.forward[{2535, "Entity", "minecraft:shulker"}] = v::v2531::update_shulker;
  m.reverse[{2535, "Entity", "minecraft:shulker"}] = v::v2531::revert_shulker;
  // The type name is BlockState, so this works on block states and not on entities or items. The
  // way back is keyed by minecraft:water_cauldron, an id that belongs to the newer side.
  m.forward[{2679, "BlockState", ""}] = v::v2679::split_cauldron;
  m.reverse[{2679, "BlockState", "minecraft:water_cauldron"}] = v::v2679::merge_cauldron;
  // This walker is used again at 3081 for the warden, under Entity instead of TileEntity. A change
  // to it affects both.
  m.walkers[{2684, "TileEntity", "minecraft:sculk_sensor"}] = v::v2679::listener_walker;
  // Three projectile ids share one pair of callbacks, which makes six entries.
  for (const char* arrow : {"minecraft:arrow", "minecraft:spectral_arrow", "minecraft:trident"}) {
    m.forward[{2702, "Entity", arrow}] = v::v2702::convert_arrow;
    m.reverse[{2702, "Entity", arrow}] = v::v2702::revert_arrow;
  }
  m.registers[2831] = v::v2831::register_version;
  m.registers[2838] = v::v2838::register_version;
  // A module may offer more than one registration function. This one and the one for 3084 come
  // from a neighbouring version's module, so the function name carries the version.
  m.registers[2843] = v::v2838::register_2843;
  // The shrieker uses a different walker from the sensor and the warden, although the names are
  // close; they are not interchangeable entries.
  m.walkers[{3078, "TileEntity", "minecraft:sculk_shrieker"}] = v::v3083::listener_value_walker;
  m.walkers[{3081, "Entity", "minecraft:warden"}] = v::v2679::listener_walker;
  m.registers[3083] = v::v3083::register_version;
  m.registers[3084] = v::v3083::register_3084;
  // The cat is converted at 3086 and again at 3097. The version is part of the key, so both stay
  // in the table.
  m.forward[{3086, "Entity", "minecraft:cat"}] = v::v3086::update_cat;
  m.reverse[{3086, "Entity", "minecraft:cat"}] = v::v3086::revert_cat;
  m.forward[{3087, "Entity", "minecraft:frog"}] = v::v3086::update_frog;
  m.reverse[{3087, "Entity", "minecraft:frog"}] = v::v3086::revert_frog;
  m.forward[{3090, "Entity", "minecraft:painting"}] = v::v3086::update_painting;
  m.reverse[{3090, "Entity", "minecraft:painting"}] = v::v3086::revert_painting;
  m.forward[{3093, "Entity", "minecraft:goat"}] = v::v3086::update_goat;
  m.reverse[{3093, "Entity", "minecraft:goat"}] = v::v3086::revert_goat;
  m.forward[{3094, "ItemStack", "minecraft:goat_horn"}] = v::v3086::update_goat_horn;
  m.reverse[{3094, "ItemStack", "minecraft:goat_horn"}] = v::v3086::revert_goat_horn;
  // One callback serves both kinds of book, and the sign has its own. These three drop entries are
  // forward only, while the cat at the same version also has a way back.
  m.forward[{3097, "ItemStack", "minecraft:writable_book"}] = v::v3086::drop_filtered_book;
  m.forward[{3097, "ItemStack", "minecraft:written_book"}] = v::v3086::drop_filtered_book;
  m.forward[{3097, "TileEntity", "minecraft:sign"}] = v::v3086::drop_filtered_sign;
  m.forward[{3097, "Entity", "minecraft:cat"}] = v::v3086::update_british;
  m.reverse[{3097, "Entity", "minecraft:cat"}] = v::v3086::revert_british;

  // ---- Data versions 3209 to 3814. ----
  m.registers[3209] = v::v3209::register_version;
  m.registers[3322] = v::v3322::register_version;
  m.walkers[{3325, "Entity", "minecraft:block_display"}] = v::v3325::block_display_walker;
  m.walkers[{3325, "Entity", "minecraft:text_display"}] = v::v3325::text_display_walker;
  m.registers[3327] = v::v3327::register_version;
  m.registers[3438] = v::v3438::register_version;
  m.registers[3439] = v::v3439::register_version;
  m.registers[3448] = v::v3448::register_version;
  // Both sign ids get the same pair. Another kind of sign would need its id in this list to be
  // converted.
  for (const char* sign : {"minecraft:sign", "minecraft:hanging_sign"}) {
    m.forward[{3564, "TileEntity", sign}] = v::v3564::convert_sign;
    m.reverse[{3564, "TileEntity", sign}] = v::v3564::reverse_sign;
  }
  m.registers[3568] = v::v3568::register_version;
  m.registers[3682] = v::v3682::register_version;
  m.registers[3683] = v::v3683::register_version;
  m.registers[3685] = v::v3685::register_version;
  m.walkers[{3689, "TileEntity", "minecraft:trial_spawner"}] = v::v3689::trial_spawner_walker;
  m.registers[3803] = v::v3803::register_version;
  m.walkers[{3807, "TileEntity", "minecraft:vault"}] = v::v3807::vault_walker;
  m.registers[3808] = v::v3808::register_version;
  m.registers[3809] = v::v3809::register_version;
  m.forward[{3812, "Entity", "minecraft:wolf"}] = v::v3812::update_wolf;
  m.reverse[{3812, "Entity", "minecraft:wolf"}] = v::v3812::revert_wolf;
  m.registers[3813] = v::v3813::register_version;
  m.registers[3814] = v::v3814::register_version;

  // ---- Data versions 3818 to 4061. ----
  m.registers[3818] = v::v3818::register_version;
  m.registers[3820] = v::v3820::register_version;
  m.registers[3825] = v::v3825::register_version;
  // Filed under VillagerTrade, a type of its own, and forward only, like the brushable block entry
  // after it.
  m.forward[{3828, "VillagerTrade", ""}] = v::v3828::drop_empty_second_price;
  m.forward[{3833, "TileEntity", "minecraft:brushable_block"}] = v::v3833::drop_empty_item;
  // The function itself is stored, not called, in a member of its own beside the keyed tables.
  // Contrast entity_rename_143, which holds the result of a call.
  m.register_arrow_3938 = v::v3938::register_arrow;
  m.registers[3945] = v::v3945::register_version;
  // The type name changes along with the id here, so the loop runs over pairs. Only the first
  // element spells out std::pair, and the second takes its type from it. The banner tile entity
  // and the white banner item end up with the same two callbacks.
  for (const auto& [type, id] :
       {std::pair{"TileEntity", "minecraft:banner"}, {"ItemStack", "minecraft:white_banner"}}) {
    m.forward[{4054, type, id}] = v::v4054::convert_components;
    m.reverse[{4054, type, id}] = v::v4054::reverse_convert_components;
  }
  m.registers[4055] = v::v4055::register_version;
  m.registers[4059] = v::v4059::register_version;
  m.forward[{4061, "TileEntity", "minecraft:trial_spawner"}] = v::v4061::references_from_presets;
  m.reverse[{4061, "TileEntity", "minecraft:trial_spawner"}] = v::v4061::presets_from_references;

  // ---- Data versions 4064 to 4763. ----
  m.registers[4064] = v::v4064::register_version;
  m.registers[4067] = v::v4067::register_version;
  m.registers[4068] = v::v4068::register_version;
  // Forward only, unlike the furnace entries at 4181.
  m.forward[{4081, "Entity", "minecraft:salmon"}] = v::v4081::update_salmon;
  m.registers[4173] = v::v4173::register_version;
  m.registers[4175] = v::v4175::register_version;
  m.registers[4176] = v::v4176::register_version;
  // Three furnace kinds, one pair of callbacks, six entries.
  for (const char* furnace : {"minecraft:furnace", "minecraft:smoker", "minecraft:blast_furnace"}) {
    m.forward[{4181, "TileEntity", furnace}] = v::v4181::update_furnace;
    m.reverse[{4181, "TileEntity", furnace}] = v::v4181::revert_furnace;
  }
  m.registers[4187] = v::v4187::register_version;
  // Text components are a type of their own, so this walker is not tied to an entity, tile entity
  // or item id.
  m.walkers[{4290, "TextComponent", ""}] = v::v4290::text_component_walker;
  m.registers[4291] = v::v4291::register_version;
  m.registers[4292] = v::v4292::register_version;
  m.registers[4293] = v::v4293::register_version;
  m.registers[4294] = v::v4294::register_version;
  m.forward[{4296, "Entity", "minecraft:area_effect_cloud"}] = v::v4296::update_cloud;
  m.reverse[{4296, "Entity", "minecraft:area_effect_cloud"}] = v::v4296::revert_cloud;
  m.registers[4299] = v::v4299::register_version;
  m.registers[4300] = v::v4300::register_version;
  m.registers[4301] = v::v4301::register_version;
  m.registers[4302] = v::v4302::register_version;
  m.registers[4303] = v::v4303::register_version;
  m.registers[4305] = v::v4305::register_version;
  m.registers[4306] = v::v4306::register_version;
  m.registers[4307] = v::v4307::register_version;
  m.registers[4314] = v::v4314::register_version;
  m.registers[4420] = v::v4420::register_version;
  m.registers[4424] = v::v4424::register_version;
  m.registers[4439] = v::v4439::register_version;
  m.forward[{4535, "Entity", "minecraft:copper_golem"}] = v::v4535::update_golem;
  m.reverse[{4535, "Entity", "minecraft:copper_golem"}] = v::v4535::revert_golem;
  m.registers[4649] = v::v4649::register_version;
  // The third villager loop, after 1918 and 2516. The version sets these keys apart, and the
  // callbacks come from a different module each time.
  for (const char* villager : {"minecraft:villager", "minecraft:zombie_villager"}) {
    m.forward[{4763, "Entity", villager}] = v::v4763::finalize_villager;
    m.reverse[{4763, "Entity", villager}] = v::v4763::revert_villager;
  }
  return m;
}

}  // namespace

// The per-version converter modules of this program enter here: each module's registration
// operation under its data version, and the callbacks the build registers for the versions
// without a module.
const VersionModules& installed_modules() {
  // Built on the first call and kept until the program ends, so the returned reference can be
  // held. The language makes this first build safe across threads, and the table is const
  // afterwards, so new entries belong in make_modules.
  static const VersionModules modules = make_modules();
  return modules;
}

}  // namespace kelvara::dataconverter::registry
