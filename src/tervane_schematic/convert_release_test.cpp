// Real-shaped schematics of 1.16 to 1.21 (a house and its terrain, generated here from each
// release's committed block list) taken down to 1.12 and up again, and a 1.21 build downgraded to
// the releases before its blocks, with and without block catalogues.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "kelvara/dataconverter/flattening.hpp"
#include "kelvara/dataconverter/version_blocks.hpp"
#include "tervane_schematic/convert.hpp"

namespace tervane_schematic::convert {
namespace {

using kelvara::block_state::BlockState;
using kelvara::universal_schematic::UniversalSchematic;
using tervane_block_assets::BlockCatalog;
namespace version_blocks = kelvara::dataconverter::version_blocks;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The state as the release's list has it: given pairs the block lacks are left out, missing keys
// take "false" or the list's first value. Nothing when the release has no such block.
std::optional<BlockState> release_state(const version_blocks::BlockList& list, const std::string& name,
                                        const Pairs& given) {
  // A block the release's list lacks gives no state at all, so a caller has to test the result
  // before placing it.
  if (!list.has_block(name)) return std::nullopt;
  BlockState state(name);
  // The loop walks the release's own properties, not the given pairs. That is what drops a pair
  // whose key the block lacks and gives every key the block does have a value.
  for (const auto& property : list.properties(name)) {
    std::string value(property.values.front());
    for (const auto& [key, wanted] : given)
      if (key == property.key) value = wanted;
    // Only keys that were not given fall back to "false". For glass_pane with east and west given
    // as "true", those two stay, while another true/false key of the pane becomes "false" in
    // whatever order the list holds its values.
    if (std::ranges::find(property.values, "false") != property.values.end() &&
        std::ranges::none_of(given, [&](const auto& pair) { return pair.first == property.key; }))
      value = "false";
    // with_property hands back the changed state, so the result must be assigned; the moved-from
    // state is filled again at once.
    state = std::move(state).with_property(property.key, value);
  }
  return state;
}

// The position of an entry sets how many cells it fills in house(), so inserting or moving one
// changes the counts of the entries after it. Names of different releases stand side by side, such
// as grass_path and dirt_path, and house() leaves out those its release does not list.
const std::vector<std::pair<std::string, Pairs>>& house_and_terrain() {
  static const std::vector<std::pair<std::string, Pairs>> blocks = {
      {"minecraft:stone_bricks", {}},
      {"minecraft:oak_planks", {}},
      {"minecraft:oak_log", {{"axis", "y"}}},
      {"minecraft:spruce_log", {{"axis", "x"}}},
      {"minecraft:oak_stairs", {{"facing", "north"}, {"half", "bottom"}, {"shape", "straight"}}},
      {"minecraft:oak_stairs", {{"facing", "east"}, {"half", "top"}, {"shape", "inner_left"}}},
      {"minecraft:glass_pane", {{"east", "true"}, {"west", "true"}}},
      {"minecraft:oak_door", {{"facing", "south"}, {"half", "lower"}, {"hinge", "left"}}},
      {"minecraft:oak_door", {{"facing", "south"}, {"half", "upper"}, {"hinge", "left"}}},
      {"minecraft:oak_door", {{"facing", "west"}, {"half", "upper"}, {"hinge", "right"}, {"open", "true"}}},
      {"minecraft:torch", {}},
      {"minecraft:wall_torch", {{"facing", "north"}}},
      {"minecraft:lantern", {{"hanging", "true"}}},
      {"minecraft:grass_block", {{"snowy", "false"}}},
      {"minecraft:grass_block", {{"snowy", "true"}}},
      {"minecraft:snow", {{"layers", "1"}}},
      {"minecraft:dirt", {}},
      {"minecraft:water", {{"level", "0"}}},
      {"minecraft:oak_leaves", {{"distance", "1"}, {"persistent", "true"}}},
      {"minecraft:birch_leaves", {{"distance", "7"}, {"persistent", "false"}}},
      {"minecraft:chest", {{"facing", "north"}, {"type", "single"}}},
      {"minecraft:oak_fence", {{"east", "true"}, {"west", "true"}}},
      {"minecraft:white_bed", {{"facing", "north"}, {"part", "head"}}},
      {"minecraft:white_bed", {{"facing", "north"}, {"part", "foot"}}},
      {"minecraft:bookshelf", {}},
      {"minecraft:crafting_table", {}},
      {"minecraft:furnace", {{"facing", "south"}}},
      {"minecraft:red_wool", {}},
      {"minecraft:white_concrete", {}},
      {"minecraft:cobblestone_wall", {{"up", "true"}}},
      {"minecraft:flower_pot", {}},
      {"minecraft:potted_poppy", {}},
      {"minecraft:oak_sign", {{"rotation", "4"}}},
      {"minecraft:oak_wall_sign", {{"facing", "west"}}},
      {"minecraft:oak_slab", {{"type", "bottom"}}},
      {"minecraft:smooth_stone_slab", {{"type", "double"}}},
      {"minecraft:ladder", {{"facing", "north"}}},
      {"minecraft:lever", {{"face", "wall"}, {"facing", "east"}}},
      {"minecraft:redstone_wire", {{"east", "side"}, {"west", "side"}, {"north", "none"}, {"south", "none"}}},
      {"minecraft:rail", {{"shape", "north_south"}}},
      {"minecraft:grass_path", {}},
      {"minecraft:dirt_path", {}},
      {"minecraft:barrel", {{"facing", "up"}}},
      {"minecraft:campfire", {{"facing", "north"}, {"lit", "true"}}},
      {"minecraft:copper_block", {}},
      {"minecraft:deepslate", {{"axis", "y"}}},
      {"minecraft:cherry_planks", {}},
      {"minecraft:tuff_bricks", {}},
      {"minecraft:stone", {}},
      {"minecraft:granite", {}},
      {"minecraft:andesite", {}},
      {"minecraft:gravel", {}},
      {"minecraft:sand", {}},
      {"minecraft:coal_ore", {}},
      {"minecraft:iron_ore", {}},
      {"minecraft:deepslate_iron_ore", {}},
      {"minecraft:tall_grass", {{"half", "lower"}}},
      {"minecraft:tall_grass", {{"half", "upper"}}},
      {"minecraft:poppy", {}},
      {"minecraft:sunflower", {{"half", "lower"}}},
  };
  return blocks;
}

// The house of release `data_version`: block i of the list fills i + 1 cells, so every state has
// a count of its own.
UniversalSchematic house(std::int32_t data_version) {
  const auto& list = version_blocks::for_data_version(data_version);
  UniversalSchematic schematic("house");
  schematic.metadata.data_version = data_version;
  int x = 0;
  int kind = 0;
  for (const auto& [name, given] : house_and_terrain()) {
    // Counted before the skip, so an entry keeps its number even where earlier blocks are left
    // out: lantern, the thirteenth, fills 13 cells in each release that has it.
    ++kind;
    const auto state = release_state(list, name, given);
    if (!state) continue;
    // x runs on across the entries and wraps into rows of 32 along y: cell 31 lies at (31, 0, 0)
    // and cell 32 at (0, 1, 0). No cell is written twice, so the counts hold.
    for (int i = 0; i < kind; ++i, ++x) schematic.default_region.set_block(x % 32, x / 32, 0, *state);
  }
  return schematic;
}

// The block names the release gives the states of the flattening rows: the blocks a 1.12 world
// can hold, as this release names them.
std::set<std::string> names_with_rows(std::int32_t data_version) {
  // The converter itself supplies the names: each legacy state of the rows gets one cell, the
  // whole region is taken up to the release, and the names are read from the converted palette.
  // Renames up to that release are therefore already in the result.
  UniversalSchematic legacy("legacy");
  legacy.metadata.data_version = 1343;
  int x = 0;
  for (const auto& row : kelvara::dataconverter::flattening::block_rows())
    for (const auto& state : row.legacy) {
      BlockState block{std::string(state.name)};
      for (const auto& [key, value] : state.properties) block = std::move(block).with_property(key, value);
      legacy.default_region.set_block(x % 128, x / 128, 0, block);
      ++x;
    }
  legacy.convert_to_data_version(data_version);
  // A set, because several legacy states can end up under one name and only membership is asked
  // for.
  std::set<std::string> names;
  for (const auto& state : legacy.default_region.palette) names.insert(state.name);
  return names;
}

TEST(ReleaseRoundTrip, HousesOfEachReleaseKeepEveryBlockWithARowAndReportTheRestOncePerState) {
  for (const std::int32_t release : {2586, 2975, 3839, 3953}) {  // 1.16.5, 1.18.2, 1.20.6, 1.21
    SCOPED_TRACE(release);
    // Stays unconverted, as the source of the palette, the cells and the counts that everything
    // below is compared with.
    const UniversalSchematic original = house(release);
    const auto with_rows = names_with_rows(release);
    UniversalSchematic schematic = original;
    const Conversion down = convert(schematic, 1343, std::nullopt);
    // Taken between the two conversions: convert works in place, so the way up overwrites the 1.12
    // names that the missing_block check needs.
    const UniversalSchematic legacy = schematic;
    convert(schematic, release, std::nullopt);
    const auto& before = original.default_region;
    std::map<std::string, std::uint64_t> cells_of_block;
    for (std::size_t i = 0; i < before.palette.size(); ++i) {
      const BlockState& state = before.palette[i];
      const auto cells = static_cast<std::uint64_t>(std::ranges::count(before.blocks, i));
      // An entry without cells has nothing to compare, and the search for its first cell would run
      // to the end of the blocks.
      if (cells == 0) continue;
      // The first cell that uses this entry, as an index into the flat cell array. The same index
      // is looked up in the 1.12 copy and in the round-tripped schematic, so the check relies on
      // conversion keeping the cell layout.
      const auto at = std::ranges::find(before.blocks, i) - before.blocks.begin();
      // A block without a row is named in the 1.12 file as the reverse converters left it.
      if (!with_rows.contains(state.name))
        cells_of_block[legacy.default_region.block_at_cell(static_cast<std::uint64_t>(at))->name] += cells;
      const BlockState* now = schematic.default_region.block_at_cell(static_cast<std::uint64_t>(at));
      ASSERT_NE(now, nullptr);
      // Reports name a state by its palette slot before the conversion. The slot tells apart two
      // states of one block, such as the two oak_stairs entries, and the closing bracket keeps
      // palette[1] from matching palette[10].
      const std::string segment = fmt::format("palette[{}] {}", i, state.name);
      const auto unknown = std::ranges::count_if(down.losses, [&](const Loss& loss) {
        return loss.kind == "flattening_unknown_block" && loss.location.starts_with(segment);
      });
      if (with_rows.contains(state.name)) {
        EXPECT_EQ(now->name, state.name) << state.name << " has a row";
        EXPECT_EQ(unknown, 0) << state.name;
      } else {
        // Kept as it was, and reported once with the cells it stands for.
        EXPECT_EQ(now->name, state.name);
        // Has to stop the test on failure: with no such line, the search below would return the
        // end iterator, which is then dereferenced.
        ASSERT_EQ(unknown, 1) << state.name;
        const auto line = std::ranges::find_if(down.losses, [&](const Loss& loss) {
          return loss.kind == "flattening_unknown_block" && loss.location.starts_with(segment);
        });
        EXPECT_EQ(line->count, cells) << state.name;
      }
    }
    // A missing_block line stands for a block name, not for a state, so the cells of all states
    // that share a 1.12 name were added up first. Two such states of 13 and 44 cells would need
    // one line with 57.
    for (const auto& [name, cells] : cells_of_block) {
      const auto missing = std::ranges::find_if(
          down.losses, [&](const Loss& loss) { return loss.kind == "missing_block" && loss.location == name; });
      ASSERT_NE(missing, down.losses.end()) << name;
      EXPECT_EQ(missing->count, cells) << name;
    }
  }
}

// x belongs to the caller and moves on with each cell, so successive calls lay their groups end to
// end: after groups of 4 and 3 cells the next one starts at x = 7.
void put_cells(UniversalSchematic& schematic, int& x, int count, const BlockState& state) {
  for (int i = 0; i < count; ++i) schematic.default_region.set_block(x++, 0, 0, state);
}

// Builds the catalogue from the same block list that is used when no catalogue is given, so both
// ways of checking can be held to the same expected losses.
BlockCatalog catalogue_of(std::int32_t data_version) {
  BlockCatalog catalog;
  const auto& list = version_blocks::for_data_version(data_version);
  // The first call runs for every block, which also enters those without properties. Each value
  // then becomes a variant of its own, so the catalogue holds single key and value pairs, not
  // their combinations.
  for (const auto name : list.block_names()) {
    catalog.add_variant(name, "");
    for (const auto& property : list.properties(name))
      for (const auto value : property.values) catalog.add_variant(name, fmt::format("{}={}", property.key, value));
  }
  return catalog;
}

// Copper, lanterns and waterlogged leaves of 1.21 taken to releases before them.
TEST(ReleaseRoundTrip, ADowngradeOfA121BuildReportsEveryMissingBlockAndPropertyWithAndWithoutACatalogue) {
  UniversalSchematic build("build");
  build.metadata.data_version = 3953;
  int x = 0;
  put_cells(build, x, 4, BlockState("minecraft:copper_block"));
  put_cells(build, x, 3, BlockState("minecraft:copper_ore"));
  put_cells(build, x, 2, BlockState("minecraft:lantern").with_property("hanging", "false").with_property("waterlogged", "false"));
  put_cells(build, x, 5, BlockState("minecraft:oak_leaves")
                        .with_property("distance", "7")
                        .with_property("persistent", "true")
                        .with_property("waterlogged", "true"));
  // Stone is listed in none of the expectations, so a check that reported known blocks too would
  // fail here.
  put_cells(build, x, 1, BlockState("minecraft:stone"));
  const BlockCatalog source = catalogue_of(3953);
  struct Want {
    std::int32_t target;
    std::vector<std::string> missing;     // "missing_block" locations
    std::vector<std::string> properties;  // "unknown_property" locations
  };
  // The expected lists must be written in sorted order, because the results are sorted before the
  // comparison. For 1343 the property list is empty: the lost waterlogged key shows up as an
  // engine entry instead, checked at the end of the loop.
  const Want wants[] = {
      {1343, {"minecraft:copper_block", "minecraft:copper_ore", "minecraft:lantern"}, {}},
      {1631,
       {"minecraft:copper_block", "minecraft:copper_ore", "minecraft:lantern"},
       {"minecraft:oak_leaves[waterlogged=true]"}},
      // Lanterns take water from 1.16.2 on.
      {2586, {"minecraft:copper_block", "minecraft:copper_ore"}, {"minecraft:oak_leaves[waterlogged=true]"}},
  };
  for (const Want& want : wants) {
    // Catalogs keeps a reference to the target catalogue, so it has to live at least as long as
    // the calls below.
    const BlockCatalog target = catalogue_of(want.target);
    for (const bool with_catalogue : {false, true}) {
      SCOPED_TRACE(fmt::format("{} {}", want.target, with_catalogue ? "with a catalogue" : "without"));
      // convert changes its argument, so each run with or without a catalogue starts from a fresh
      // copy of the 1.21 build.
      UniversalSchematic copy = build;
      const Conversion result =
          with_catalogue ? convert(copy, want.target, Catalogs{&source, target}) : convert(copy, want.target, std::nullopt);
      std::vector<std::string> missing, properties;
      for (const Loss& loss : result.losses) {
        if (loss.kind == "missing_block") missing.push_back(loss.location);
        if (loss.kind == "unknown_property") properties.push_back(loss.location);
      }
      std::ranges::sort(missing);
      std::ranges::sort(properties);
      EXPECT_EQ(missing, want.missing);
      EXPECT_EQ(properties, want.properties);
      if (want.target == 1343) {
        // Before the flattening the leaves are legacy leaves: the engine names the dropped key.
        EXPECT_TRUE(std::ranges::any_of(result.losses, [](const Loss& loss) {
          return loss.kind == "flattening_ambiguous" && loss.message.find("waterlogged") != std::string::npos &&
                 loss.count == 5;
        }));
      }
    }
  }
}

}  // namespace
}  // namespace tervane_schematic::convert
