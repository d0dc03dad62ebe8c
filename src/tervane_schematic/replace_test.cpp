/*
 * Checks target states, counting and applying on small schematics whose blocks sit in a line along
 * x. The same helpers feed the tests: row builds a mapping row, and line_of puts the given states
 * into one region named a. Counts are given per row where the choice of row matters, and applied
 * results are read back from the region or the schematic.
 */
#include "tervane_schematic/replace.hpp"

#include <gtest/gtest.h>

namespace tervane_schematic::replace {
namespace {

// The properties are listed out of order so that sorting shows in the result.
BlockState oak_stairs() {
  return BlockState("minecraft:oak_stairs")
      .with_property("waterlogged", "false")
      .with_property("facing", "west")
      .with_property("half", "top")
      .with_property("shape", "straight");
}

MappingRow row(std::string from, std::string to, std::vector<std::pair<std::string, std::string>> set = {},
               std::vector<std::pair<std::string, PropertyMatch>> match = {}) {
  return MappingRow{{std::move(from), std::move(match)}, std::move(to), std::move(set)};
}

// State i lands at (i, 0, 0), and the region is as long as the list.
UniversalSchematic line_of(const std::vector<BlockState>& cells) {
  UniversalSchematic schematic("s");
  Region region = Region::try_new("a", {0, 0, 0}, {static_cast<int>(cells.size()), 1, 1}).value();
  for (std::size_t i = 0; i < cells.size(); ++i) region.set_block(static_cast<int>(i), 0, 0, cells[i]);
  schematic.add_region(std::move(region));
  return schematic;
}

TEST(TargetFor, CarriesPropertiesTheCatalogueAcceptsAndSortsThem) {
  BlockCatalog catalog;
  catalog.add_variant("minecraft:spruce_stairs", "facing=west,half=top,shape=straight,waterlogged=false");
  // The row's half replaces the carried top, and extra goes in though the catalogue has no such
  // property.
  const MappingRow r = row("minecraft:oak_stairs", "minecraft:spruce_stairs", {{"half", "bottom"}, {"extra", "1"}});
  EXPECT_EQ(r.target_for(oak_stairs(), &catalog).text(),
            "minecraft:spruce_stairs[extra=1,facing=west,half=bottom,shape=straight,waterlogged=false]");
  // Without a catalogue nothing carries over.
  EXPECT_EQ(r.target_for(oak_stairs(), nullptr).text(), "minecraft:spruce_stairs[extra=1,half=bottom]");
}

TEST(MappingCount, TheFirstApplyingRowDecidesAndUnchangedStatesCountZero) {
  auto schematic = line_of({oak_stairs(), oak_stairs(), BlockState("minecraft:stone"),
                            BlockState("minecraft:lever").with_property("powered", "true")});
  Mapping mapping;
  mapping.rows = {row("minecraft:oak_stairs", "minecraft:stone"), row("minecraft:oak_stairs", "minecraft:dirt"),
                  row("minecraft:stone", "minecraft:stone"),
                  row("minecraft:lever", "minecraft:air", {}, {{"powered", std::string("false")}}),
                  row("minecraft:lever", "minecraft:dirt", {}, {{"face", AnyValue{}}})};
  // Both stairs go to row 0 and never reach row 1. The stone meets row 2 but would stay as it is,
  // so it is not counted. The lever is powered, so it fails row 3, then passes row 4, where any
  // value of face is accepted even though it has none. That makes 2 + 1 = 3.
  auto count = mapping_count(schematic, mapping, nullptr);
  EXPECT_EQ(count.total, 3u);
  EXPECT_EQ(count.per_row, (std::vector<std::uint64_t>{2, 0, 0, 0, 1}));
  // A stored order other than sorted differs from the sorted target, so it is rewritten.
  auto unsorted =
      line_of({BlockState("minecraft:lever").with_property("powered", "true").with_property("face", "wall")});
  Mapping same;
  same.rows = {row("minecraft:lever", "minecraft:lever", {{"powered", "true"}, {"face", "wall"}})};
  EXPECT_EQ(mapping_count(unsorted, same, nullptr).total, 1u);
}

TEST(MappingCount, AStopSetGivesUpAndAClearOneCountsAsWithout) {
  auto schematic = line_of({oak_stairs(), BlockState("minecraft:stone"), oak_stairs()});
  Mapping mapping;
  mapping.rows = {row("minecraft:oak_stairs", "minecraft:stone")};
  std::atomic<bool> stop{false};
  auto counted = mapping_count(schematic, mapping, nullptr, stop);
  ASSERT_TRUE(counted.has_value());
  EXPECT_EQ(counted.value_or(MappingCount{}).per_row, (std::vector<std::uint64_t>{2}));
  // Set before the call, the flag is seen at the first cell, so three cells are enough to test
  // giving up.
  stop = true;
  EXPECT_FALSE(mapping_count(schematic, mapping, nullptr, stop).has_value());
}

TEST(ApplyMapping, KeepsBlockEntitiesOnlyWhenTheNameStays) {
  auto chest = BlockState("minecraft:chest").with_property("facing", "north");
  auto schematic = line_of({chest, chest});
  // This reference is used across both calls, since the mapping writes to the region in place.
  Region& region = schematic.other_regions.at("a");
  for (int x : {0, 1})
    region.block_entities.insert({x, 0, 0}, kelvara::region::BlockEntity("minecraft:chest", {x, 0, 0},
                                                                         std::make_shared<kelvara::nbt::NbtMap>()));
  Mapping turn;
  turn.rows = {row("minecraft:chest", "minecraft:chest", {{"facing", "south"}})};
  // The box takes in only the first chest, so one cell turns while its name, and with it the block
  // entity, stays.
  turn.scope = ScopeBox{{0, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(apply_mapping(schematic, turn, nullptr), 1u);
  EXPECT_NE(region.get_block_entity({0, 0, 0}), nullptr);
  Mapping to_stone;
  to_stone.rows = {row("minecraft:chest", "minecraft:stone")};
  EXPECT_EQ(apply_mapping(schematic, to_stone, nullptr), 2u);
  EXPECT_TRUE(region.block_entities.empty());
}

TEST(ApplyMapping, RowsDoNotChainWithinOneCall) {
  auto schematic = line_of({BlockState("minecraft:a"), BlockState("minecraft:b")});
  Mapping mapping;
  // Were rows to chain, the first cell would end up as c.
  mapping.rows = {row("minecraft:a", "minecraft:b"), row("minecraft:b", "minecraft:c")};
  EXPECT_EQ(apply_mapping(schematic, mapping, nullptr), 2u);
  const Region& region = schematic.other_regions.at("a");
  EXPECT_EQ(region.block_at_cell(region.cell_index(0, 0, 0))->name, "minecraft:b");
  EXPECT_EQ(region.block_at_cell(region.cell_index(1, 0, 0))->name, "minecraft:c");
}

TEST(Scopes, NamedSelectsOneRegionBoxAppliesToEveryRegionPlaceholderNever) {
  UniversalSchematic schematic("s");
  for (auto [name, x] : {std::pair{"a", 0}, std::pair{"b", 10}}) {
    Region region = Region::try_new(name, {x, 0, 0}, {4, 1, 1}).value();
    for (int i = 0; i < 4; ++i) region.set_block(x + i, 0, 0, BlockState("minecraft:stone"));
    schematic.add_region(std::move(region));
  }
  Mapping mapping;
  mapping.rows = {row("minecraft:stone", "minecraft:dirt")};
  mapping.scope = ScopeNamed{"b"};
  EXPECT_EQ(mapping_count(schematic, mapping, nullptr).total, 4u);
  mapping.scope = ScopeNamed{"missing"};
  EXPECT_EQ(mapping_count(schematic, mapping, nullptr).total, 0u);
  // Region a spans x 0 to 3 and b spans 10 to 13, so the box covers 2, 3, 10 and 11.
  mapping.scope = ScopeBox{{2, 0, 0}, {11, 0, 0}};
  EXPECT_EQ(mapping_count(schematic, mapping, nullptr).total, 4u);
  // The default region, with no blocks set, is not among the two.
  EXPECT_EQ(regions_in_scope(schematic, ScopeAll{}).size(), 2u);

  mapping.scope = ScopeNamed{"b"};
  EXPECT_EQ(apply_mapping(schematic, mapping, nullptr), 4u);
  EXPECT_EQ(schematic.get_block(0, 0, 0)->name, "minecraft:stone");
  EXPECT_EQ(schematic.get_block(10, 0, 0)->name, "minecraft:dirt");
}

}  // namespace
}  // namespace tervane_schematic::replace
