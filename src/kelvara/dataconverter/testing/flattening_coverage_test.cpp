// A generated 1.12 schematic holding one block of every legacy state of the flattening tables,
// taken to releases across the game's history and back, checked against each release's block list.
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "kelvara/dataconverter/flattening.hpp"
#include "kelvara/dataconverter/testing/litematic_fixture.hpp"
#include "kelvara/dataconverter/version_blocks.hpp"
#include "kelvara/universal_schematic.hpp"

namespace kelvara::dataconverter::testing {
namespace {

using block_state::BlockState;
using universal_schematic::UniversalSchematic;

BlockState block_of(const flattening::FlatState& state) {
  BlockState block{std::string(state.name)};
  for (const auto& [key, value] : state.properties) block = std::move(block).with_property(key, value);
  return block;
}

// Every legacy state of every row, one cell each, in row order; `rows[i]` is the row of cell i.
UniversalSchematic every_legacy_state(std::vector<const flattening::BlockRow*>& rows) {
  UniversalSchematic schematic("legacy");
  schematic.metadata.data_version = 1343;
  std::int32_t i = 0;
  for (const flattening::BlockRow& row : flattening::block_rows()) {
    for (const flattening::FlatState& legacy : row.legacy) {
      schematic.set_block(i % 128, 1 + (i / 128) % 64, i / (128 * 64), block_of(legacy));
      rows.push_back(&row);
      ++i;
    }
  }
  return schematic;
}

// The block names, properties and values of the palette that the release's list lacks.
std::vector<std::string> unknown_to(const UniversalSchematic& schematic, std::int32_t data_version) {
  const auto& list = version_blocks::for_data_version(data_version);
  std::vector<std::string> unknown;
  for (const BlockState& state : schematic.default_region.palette) {
    if (!list.has_block(state.name)) {
      unknown.push_back(state.name);
      continue;
    }
    for (const auto& [key, value] : state.properties) {
      const auto values = list.property(state.name, key);
      if (!values || !list.allows(*values, value)) unknown.push_back(fmt::format("{}[{}={}]", state.name, key, value));
    }
  }
  return unknown;
}

TEST(FlatteningCoverage, EveryLegacyStateUpgradesToBlocksEachReleaseKnows) {
  std::vector<const flattening::BlockRow*> rows;
  const UniversalSchematic legacy = every_legacy_state(rows);
  ASSERT_EQ(rows.size(), 5485u);
  EXPECT_TRUE(unknown_to(legacy, 1343).empty());
  for (const std::int32_t target : {1519, 2586, 3839, 4790}) {  // 1.13, 1.16.5, 1.20.6, the newest
    UniversalSchematic schematic = legacy;
    const auto losses = schematic.convert_to_data_version(target);
    EXPECT_TRUE(losses.empty()) << target << ": " << losses.front().path << ": " << losses.front().message;
    EXPECT_EQ(unknown_to(schematic, target), std::vector<std::string>{}) << target;
  }
}

// Upgraded to 1.13 and brought back, each cell holds the first legacy state of the first row whose
// flattened state it has.
TEST(FlatteningCoverage, EveryFlattenedStateDowngradesToItsRowsFirstLegacyState) {
  std::vector<const flattening::BlockRow*> rows;
  UniversalSchematic schematic = every_legacy_state(rows);
  std::map<std::string, const flattening::BlockRow*> first_row;
  for (const flattening::BlockRow& row : flattening::block_rows())
    if (!row.legacy.empty()) first_row.emplace(flattening::canon_key(row.flat.name, row.flat.properties), &row);
  ASSERT_TRUE(schematic.convert_to_data_version(1519).empty());
  // Only approximations are reported: still and flowing fluids share their 1.13 names.
  for (const auto& loss : schematic.convert_to_data_version(1343))
    if (!loss.approximated) ADD_FAILURE() << loss.path << ": " << loss.message;
  std::size_t same = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto at = static_cast<std::int32_t>(i);
    const BlockState* got = schematic.get_block(at % 128, 1 + (at / 128) % 64, at / (128 * 64));
    ASSERT_NE(got, nullptr);
    const auto* row = first_row.at(flattening::canon_key(rows[i]->flat.name, rows[i]->flat.properties));
    const BlockState want = block_of(row->legacy.front());
    EXPECT_EQ(*got, want) << "row " << rows[i]->id / 16 << ":" << rows[i]->id % 16 << " gave " << got->name;
    same += *got == want ? 1 : 0;
  }
  EXPECT_EQ(same, rows.size());
}

// A chest of 1.8 holding a potion of each legacy id (0 to 127) and a splash potion of each.
TEST(FlatteningCoverage, EveryLegacyPotionIdUpgradesToItsNamedPotion) {
  UniversalSchematic schematic("potions");
  schematic.metadata.data_version = 99;
  schematic.set_block(0, 0, 0, BlockState("minecraft:chest"));
  std::string items;
  for (int id = 0; id < 256; ++id)
    items += fmt::format("{}{{Slot:{}b,id:373s,Count:1b,Damage:{}s}}", id == 0 ? "" : ",", id % 128,
                         id < 128 ? id : id - 128 + 16384);
  put_block_entity(schematic, "Chest", {0, 0, 0}, "{Items:[" + items + "]}");
  const auto losses = schematic.convert_to_data_version(1343);
  std::map<std::int32_t, std::string_view> named(flattening::potion_ids().begin(), flattening::potion_ids().end());
  ASSERT_EQ(named.size(), 110u);
  const auto* chest = schematic.default_region.get_block_entity({0, 0, 0});
  ASSERT_NE(chest, nullptr);
  const auto* list = chest->nbt->get_list("Items");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 256u);
  for (int i = 0; i < 256; ++i) {
    const nbt::NbtMap& item = *(*list)[static_cast<std::size_t>(i)].as_map();
    const int id = i % 128;
    EXPECT_EQ(item.get_string("id"), i < 128 ? "minecraft:potion" : "minecraft:splash_potion") << i;
    const auto potion = item.get_map("tag")->get_string("Potion");
    if (named.contains(id))
      EXPECT_EQ(potion, named.at(id)) << id;
    else
      EXPECT_EQ(potion, "minecraft:water") << id;
  }
  // The 18 ids that name no potion, twice each, are said to have become water.
  const auto unnamed = std::ranges::count_if(
      losses, [](const loss::LossEntry& entry) { return entry.message.find("names no potion") != std::string::npos; });
  EXPECT_EQ(unnamed, 2 * (128 - 110));
}

}  // namespace
}  // namespace kelvara::dataconverter::testing
