// Data version 3438 (1.20): suspicious sand becomes the brushable block with its loot keys in upper
// camel case, and four pottery shards take their later word order.
#include <array>
#include <cstdint>
#include <string_view>

#include "kelvara/dataconverter/helpers.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v3438 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

constexpr std::int32_t kVersion = 3438;
constexpr std::string_view kSuspiciousSand = "minecraft:suspicious_sand";
constexpr std::string_view kBrushableBlock = "minecraft:brushable_block";

// Names are paired one to one, so the table can be read in either direction without loss and needs
// no report.
constexpr auto kShards = std::to_array<helpers::RenamePair>({
    {"minecraft:pottery_shard_archer", "minecraft:archer_pottery_shard"},
    {"minecraft:pottery_shard_prize", "minecraft:prize_pottery_shard"},
    {"minecraft:pottery_shard_arms_up", "minecraft:arms_up_pottery_shard"},
    {"minecraft:pottery_shard_skull", "minecraft:skull_pottery_shard"},
});

// Acts on an exact match alone: a block with another id, or without one, is left as it is.
void rename_id(NbtMap& block, std::string_view from, std::string_view to) {
  if (block.get_string("id") == from) block.set_string("id", std::string(to));
}

// Renames the two loot keys in the direction asked for, and leaves the values under them alone.
void move_loot_keys(NbtMap& block, bool upgrade) {
  block.rename_key(upgrade ? "loot_table" : "LootTable", upgrade ? "LootTable" : "loot_table");
  block.rename_key(upgrade ? "loot_table_seed" : "LootTableSeed", upgrade ? "LootTableSeed" : "loot_table_seed");
}

}  // namespace

void register_version(types::Registry& r) {
  helpers::register_value_rename(r.item_name, kVersion, 0, helpers::RenameSpec(kShards));
  // Walkers are registered by id, so without the copy the item in the block would go unwalked once
  // its id has changed.
  r.tile_entity.copy_walkers(kVersion, 0, kSuspiciousSand, kBrushableBlock);
  const auto at = types::encode(kVersion, 0);
  // The id change is registered for all tile entities and picks its blocks by comparing the id.
  r.tile_entity.converters.push_back(
      {at, [](NbtMap& block, EncodedVersion, EncodedVersion) { rename_id(block, kSuspiciousSand, kBrushableBlock); }});
  r.tile_entity.reverse_converters.push_back(
      {at, [](NbtMap& block, EncodedVersion, EncodedVersion) { rename_id(block, kBrushableBlock, kSuspiciousSand); }});
  // Tied to the new id in both directions. On the way up the id must therefore be changed before
  // this runs, and on the way down the keys must move back before the id does; otherwise the loot
  // keys keep the wrong spelling.
  r.tile_entity.add_converter_for_id(
      kBrushableBlock, kVersion, 0, [](NbtMap& block, EncodedVersion, EncodedVersion) { move_loot_keys(block, true); });
  r.tile_entity.add_reverse_converter_for_id(
      kBrushableBlock, kVersion, 0,
      [](NbtMap& block, EncodedVersion, EncodedVersion) { move_loot_keys(block, false); });
}

}  // namespace kelvara::dataconverter::versions::v3438
