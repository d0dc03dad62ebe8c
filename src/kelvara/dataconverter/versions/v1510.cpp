// Data version 1510 (1.13): the last renames of the flattening's blocks, items and entity ids; a
// renamed entity keeps its walkers, and the bred-animal prefix of old ids goes where the rest is
// a renamed id.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v1510 {

namespace {

using helpers::RenamePair;

// Renames blocks, items and entities through three tables of old and new ids. Blocks and items
// pass their tables straight to RenameSpec, while entities go through rename_entity and
// entity_back, because the bred prefix needs handling that a plain table lookup does not give. The
// walkers of each renamed entity are then copied to its new id.
constexpr std::int32_t kVersion = 1510;

constexpr auto kBlocks = std::to_array<RenamePair>({
    {"minecraft:portal", "minecraft:nether_portal"},
    {"minecraft:oak_bark", "minecraft:oak_wood"},
    {"minecraft:spruce_bark", "minecraft:spruce_wood"},
    {"minecraft:birch_bark", "minecraft:birch_wood"},
    {"minecraft:jungle_bark", "minecraft:jungle_wood"},
    {"minecraft:acacia_bark", "minecraft:acacia_wood"},
    {"minecraft:dark_oak_bark", "minecraft:dark_oak_wood"},
    {"minecraft:stripped_oak_bark", "minecraft:stripped_oak_wood"},
    {"minecraft:stripped_spruce_bark", "minecraft:stripped_spruce_wood"},
    {"minecraft:stripped_birch_bark", "minecraft:stripped_birch_wood"},
    {"minecraft:stripped_jungle_bark", "minecraft:stripped_jungle_wood"},
    {"minecraft:stripped_acacia_bark", "minecraft:stripped_acacia_wood"},
    {"minecraft:stripped_dark_oak_bark", "minecraft:stripped_dark_oak_wood"},
    {"minecraft:mob_spawner", "minecraft:spawner"},
});

// Repeats all the block pairs, because item names are renamed through a registration of their own;
// a block rename added above needs its pair here too if the block has an item. The last four pairs
// exist for items alone.
constexpr auto kItems = std::to_array<RenamePair>({
    {"minecraft:portal", "minecraft:nether_portal"},
    {"minecraft:oak_bark", "minecraft:oak_wood"},
    {"minecraft:spruce_bark", "minecraft:spruce_wood"},
    {"minecraft:birch_bark", "minecraft:birch_wood"},
    {"minecraft:jungle_bark", "minecraft:jungle_wood"},
    {"minecraft:acacia_bark", "minecraft:acacia_wood"},
    {"minecraft:dark_oak_bark", "minecraft:dark_oak_wood"},
    {"minecraft:stripped_oak_bark", "minecraft:stripped_oak_wood"},
    {"minecraft:stripped_spruce_bark", "minecraft:stripped_spruce_wood"},
    {"minecraft:stripped_birch_bark", "minecraft:stripped_birch_wood"},
    {"minecraft:stripped_jungle_bark", "minecraft:stripped_jungle_wood"},
    {"minecraft:stripped_acacia_bark", "minecraft:stripped_acacia_wood"},
    {"minecraft:stripped_dark_oak_bark", "minecraft:stripped_dark_oak_wood"},
    {"minecraft:mob_spawner", "minecraft:spawner"},
    {"minecraft:clownfish", "minecraft:tropical_fish"},
    {"minecraft:chorus_fruit_popped", "minecraft:popped_chorus_fruit"},
    {"minecraft:evocation_illager_spawn_egg", "minecraft:evoker_spawn_egg"},
    {"minecraft:vindication_illager_spawn_egg", "minecraft:vindicator_spawn_egg"},
});

// New ids must stay unique, since entity_back searches by them and takes the first match.
constexpr auto kEntities = std::to_array<RenamePair>({
    {"minecraft:commandblock_minecart", "minecraft:command_block_minecart"},
    {"minecraft:ender_crystal", "minecraft:end_crystal"},
    {"minecraft:snowman", "minecraft:snow_golem"},
    {"minecraft:evocation_illager", "minecraft:evoker"},
    {"minecraft:evocation_fangs", "minecraft:evoker_fangs"},
    {"minecraft:illusion_illager", "minecraft:illusioner"},
    {"minecraft:vindication_illager", "minecraft:vindicator"},
    {"minecraft:villager_golem", "minecraft:iron_golem"},
    {"minecraft:xp_orb", "minecraft:experience_orb"},
    {"minecraft:xp_bottle", "minecraft:experience_bottle"},
    {"minecraft:eye_of_ender_signal", "minecraft:eye_of_ender"},
    {"minecraft:fireworks_rocket", "minecraft:firework_rocket"},
});

constexpr std::string_view kBred = "minecraft:bred_";

// The prefix is dropped only for the lookup: minecraft:bred_snowman is looked up as
// minecraft:snowman and becomes minecraft:snow_golem. With minecraft:bred_cow the rest is not in
// the table, so no new name is returned and the prefix is not stripped here.
std::optional<std::string> rename_entity(std::string_view id) {
  const std::string plain = id.starts_with(kBred) ? fmt::format("minecraft:{}", id.substr(kBred.size())) : std::string(id);
  for (const auto& [old_id, new_id] : kEntities)
    if (old_id == plain) return std::string(new_id);
  return std::nullopt;
}

// The bred prefix is not rebuilt: minecraft:snow_golem goes back to minecraft:snowman, whichever
// of the two forms it came from.
std::optional<std::string> entity_back(std::string_view id) {
  for (const auto& [old_id, new_id] : kEntities)
    if (new_id == id) return std::string(old_id);
  return std::nullopt;
}

}  // namespace

void register_version(types::Registry& r) {
  helpers::register_block_rename(r, kVersion, helpers::RenameSpec(kBlocks));
  helpers::register_value_rename(r.item_name, kVersion, 0, helpers::RenameSpec(kItems));
  // Uses the two functions instead of kEntities itself; the bare table has no entries with the
  // bred prefix, so those ids would miss their rename.
  helpers::register_entity_rename(
      r, kVersion, helpers::RenameSpec(types::make_renamer(rename_entity), types::make_renamer(entity_back)));
  // Walkers are registered by entity id, so without the copy an entity under its new id would lose
  // those added for the old one, and its nested data would no longer be converted. Walkers for an
  // old id therefore have to be registered before this runs.
  for (const auto& [old_id, new_id] : kEntities) r.entity.copy_walkers(kVersion, 0, old_id, new_id);
}

}  // namespace kelvara::dataconverter::versions::v1510
