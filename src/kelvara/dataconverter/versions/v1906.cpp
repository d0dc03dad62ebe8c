// Data versions 1906 to 1917 (1.14): the new containers and the lectern are walked, the jigsaw's
// final state is a block state, the blacksmith's chest loot is the weaponsmith's, and the cat type
// 9 moves to 10.
#include <cstdint>
#include <string_view>

#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"
#include "kelvara/dataconverter/walker.hpp"

namespace kelvara::dataconverter::versions::v1906 {

namespace {

// Lets the stacks held by the new containers and the lectern's book be converted along with the
// block entity, and holds small paired edits for chests and cats. register_version adds the
// walkers for those block entities only; the jigsaw walker and the loot table and cat edits are
// plain functions of the shape the registry takes. Each edit acts on one exact value and leaves
// others alone, so an update and its revert mirror each other.
constexpr std::int32_t kVersion = 1906;
constexpr std::string_view kBlacksmith = "minecraft:chests/village_blacksmith";
constexpr std::string_view kWeaponsmith = "minecraft:chests/village/village_weaponsmith";

}  // namespace

// Both walkers go under the same id and version: one comes from v1458, the other covers the stacks
// in `Items`.
void register_named_inventory(types::Registry& r, std::string_view id) {
  r.tile_entity.add_walker(kVersion, 0, id, v1458::named());
  r.tile_entity.add_walker(kVersion, 0, id, walker::item_lists({"Items"}));
}

void register_version(types::Registry& r) {
  for (std::string_view id : {"minecraft:barrel", "minecraft:smoker", "minecraft:blast_furnace"})
    register_named_inventory(r, id);
  r.tile_entity.add_walker(kVersion, 0, "minecraft:lectern", walker::items({"Book"}));
}

void jigsaw_walker(const types::Registry& r, types::NbtMap& jigsaw, types::EncodedVersion from,
                   types::EncodedVersion to) {
  walker::convert_value(r.flat_block_state, jigsaw, "final_state", from, to);
}

void update_loot_table(types::NbtMap& chest, types::EncodedVersion, types::EncodedVersion) {
  // An absent `LootTable` compares unequal, so a chest without one gains no key.
  if (chest.get_string("LootTable") == kBlacksmith) chest.set_string("LootTable", std::string(kWeaponsmith));
}

void revert_loot_table(types::NbtMap& chest, types::EncodedVersion, types::EncodedVersion) {
  if (chest.get_string("LootTable") == kWeaponsmith) chest.set_string("LootTable", std::string(kBlacksmith));
}

void update_cat_type(types::NbtMap& cat, types::EncodedVersion, types::EncodedVersion) {
  if (cat.get_i32("CatType") == 9) cat.set_i32("CatType", 10);
}

void revert_cat_type(types::NbtMap& cat, types::EncodedVersion, types::EncodedVersion) {
  if (cat.get_i32("CatType") == 10) cat.set_i32("CatType", 9);
}

}  // namespace kelvara::dataconverter::versions::v1906
