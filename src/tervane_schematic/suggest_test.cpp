/*
 * Checks the proposal rules at two levels. A table runs `suggest` on small hand-made candidate
 * lists, and a short test pins the edge cases of `split` and `words`. The last test goes the whole
 * way: it bakes a tiny target catalog, converts a schematic down to it, turns the reported missing
 * blocks into a replacement mapping, applies that, and converts again to see what is still lost.
 */
#include "tervane_schematic/suggest.hpp"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_block_assets/bake/baker.hpp"
#include "tervane_block_assets/catalog.hpp"
#include "tervane_block_assets/testing/fixtures.hpp"
#include "tervane_schematic/convert.hpp"
#include "tervane_schematic/replace.hpp"

namespace tervane_schematic::suggest {
namespace {

using kelvara::block_state::BlockState;
using kelvara::universal_schematic::UniversalSchematic;

// Each row isolates one rule or tie-break, with candidates that would win if that rule were
// dropped or reordered.
TEST(Suggest, ProposesByNamespaceVariantShapeAndWords) {
  struct Case {
    // Printed when the row fails, as the only label that tells the rows apart.
    const char* what;
    std::string block;
    std::vector<std::string> candidates;
    std::optional<std::string> expected;
  };
  // Two rows worked through. For "red_tile_stairs" the three candidates share one word each and
  // are all vanilla, so length decides: "minecraft:tile_stairs" has 21 characters against 30 and
  // 33. For "blue_glazed_block", "blue_glazed_tile" shares two words and scores 2, while
  // "blue_ice_block" also shares two but ends in the same word and scores 3.
  const Case cases[] = {
      {"a modded id with a vanilla path",
       "mod:oak_planks",
       {"mod:birch_planks", "minecraft:oak_planks"},
       "minecraft:oak_planks"},
      {"a modded variant found in its own namespace", "mod:waxed_ruby_block", {"mod:ruby_block"}, "mod:ruby_block"},
      {"prefixes stripped one at a time",
       "minecraft:waxed_exposed_copper_door",
       {"minecraft:copper_door", "minecraft:oak_door"},
       "minecraft:copper_door"},
      {"the first prefix that lands wins",
       "minecraft:waxed_weathered_cut_copper_stairs",
       {"minecraft:copper_stairs", "minecraft:cut_copper_stairs"},
       "minecraft:cut_copper_stairs"},
      {"material rank among stems sharing no word",
       "minecraft:cherry_planks",
       {"minecraft:birch_planks", "minecraft:oak_planks", "minecraft:stone", "minecraft:acacia_planks"},
       "minecraft:oak_planks"},
      {"stone before cobblestone before stone bricks",
       "minecraft:tuff_stairs",
       {"minecraft:stone_brick_stairs", "minecraft:cobblestone_stairs", "minecraft:stone_stairs"},
       "minecraft:stone_stairs"},
      {"stairs: most shared words",
       "minecraft:blue_brick_wide_stairs",
       {"minecraft:brick_stairs", "minecraft:blue_brick_stairs", "minecraft:oak_stairs"},
       "minecraft:blue_brick_stairs"},
      {"stairs: at equal words the shorter id",
       "minecraft:red_tile_stairs",
       {"minecraft:red_nether_brick_stairs", "minecraft:red_sandstone_stairs", "minecraft:tile_stairs"},
       "minecraft:tile_stairs"},
      {"stairs: at equal length the bytewise smaller",
       "minecraft:red_tile_stairs",
       {"minecraft:red_b_stairs", "minecraft:red_a_stairs"},
       "minecraft:red_a_stairs"},
      {"vanilla before another namespace",
       "mod:red_tile_stairs",
       {"mod:red_stairs", "minecraft:red_stairs"},
       "minecraft:red_stairs"},
      {"a wall hanging sign wants its own shape",
       "minecraft:cherry_wall_hanging_sign",
       {"minecraft:cherry_sign", "minecraft:cherry_hanging_sign", "minecraft:oak_wall_hanging_sign"},
       "minecraft:oak_wall_hanging_sign"},
      {"a wall hanging sign and no such shape",
       "minecraft:cherry_wall_hanging_sign",
       {"minecraft:cherry_sign", "minecraft:cherry_hanging_sign", "minecraft:cherry_wall_sign"},
       std::nullopt},
      {"no shape and no shared word", "minecraft:sculk_vein", {"minecraft:stone", "minecraft:oak_log"}, std::nullopt},
      {"the last word counts one more",
       "minecraft:blue_glazed_block",
       {"minecraft:blue_glazed_tile", "minecraft:blue_ice_block"},
       "minecraft:blue_ice_block"},
      {"the block itself is never proposed", "minecraft:sculk_vein", {"minecraft:sculk_vein"}, std::nullopt},
      {"nothing to choose from", "minecraft:stone", {}, std::nullopt},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
  for (const auto& c : cases) EXPECT_EQ(suggest(c.block, c.candidates), c.expected) << c.what;
}

TEST(Suggest, SplitsAndWords) {
  // The second colon stays in the path.
  EXPECT_EQ(split("mod:a:b"), (std::pair<std::string_view, std::string_view>{"mod", "a:b"}));
  EXPECT_EQ(split("stone"), (std::pair<std::string_view, std::string_view>{"minecraft", "stone"}));
  // Leading, trailing and doubled underscores make empty pieces, which are dropped, and the
  // repeated "a" is kept once.
  EXPECT_EQ(words("_a__b_a_"), (std::set<std::string_view, std::less<>>{"a", "b"}));
  EXPECT_TRUE(words("").empty());
}

// A client archive whose blockstates name every block of the target version.
tervane_block_assets::BlockCatalog target_catalog(const std::vector<std::string>& blocks) {
  namespace testing = tervane_block_assets::testing;
  // Every blockstate added below points to the one stone model, so the blocks of this catalog
  // differ in name only.
  std::vector<testing::ZipEntry> entries{
      {"version.json", R"({"id":"1.21.4","world_version":4189})"},
      {"assets/minecraft/models/block/cube_all.json",
       R"({"elements":[{"from":[0,0,0],"to":[16,16,16],"faces":{"up":{"texture":"#all"}}}]})"},
      {"assets/minecraft/models/block/stone.json", R"({"parent":"block/cube_all","textures":{"all":"block/stone"}})"},
      {"assets/minecraft/textures/block/stone.png", testing::png(testing::solid(16, 16, 1))},
  };
  // Names come without a namespace here because they become file names under assets/minecraft.
  for (const auto& block : blocks) {
    entries.push_back(
        {"assets/minecraft/blockstates/" + block + ".json", R"({"variants":{"":{"model":"block/stone"}}})"});
  }
  std::vector<tervane_block_assets::source::AssetSource> sources{
      tervane_block_assets::source::AssetSource::archive_bytes(testing::make_zip(entries))};
  auto pack = tervane_block_assets::bake::bake_over(nullptr, sources);
  // The streamed message is evaluated only when the check fails, so `error()` is not read on a
  // good result.
  EXPECT_TRUE(pack) << pack.error().message();
  return tervane_block_assets::BlockCatalog::from_blockstates(pack->assets.blockstates);
}

TEST(Suggest, EveryMissingBlockOfADowngradeGetsAProposalTheReplacementAccepts) {
  // Holds just enough for each rule to have a target: an exact path, a stripped variant, and
  // rivals for shape and material.
  const auto catalog = target_catalog(
      {"stone", "oak_planks", "birch_planks", "copper_door", "oak_stairs", "stone_stairs", "oak_wall_hanging_sign"});
  std::vector<std::string> names;
  // The candidates come from the same catalog that later validates the mapping, so a proposal
  // cannot name a block the catalog lacks.
  for (const auto& [name, properties] : catalog.blocks()) names.push_back(name);

  UniversalSchematic schematic("s");
  // One above the 4189 converted to below, which makes the conversion a downgrade.
  schematic.metadata.data_version = 4190;
  int x = 0;
  // Each id is placed once, at its own x, so every mapping row should count exactly one block.
  // Only stone is in the target catalog under its own id; the other six are missing.
  for (const auto* block : {"minecraft:stone", "minecraft:cherry_planks", "minecraft:waxed_exposed_copper_door",
                            "minecraft:mud_brick_stairs", "minecraft:pale_oak_wall_hanging_sign",
                            "minecraft:sculk_vein", "mod:oak_planks"}) {
    schematic.set_block(x++, 0, 0, BlockState(block));
  }
  const auto conversion = convert::convert(schematic, 4189, convert::Catalogs{nullptr, catalog});

  std::vector<std::pair<std::string, std::optional<std::string>>> proposals;
  replace::Mapping mapping;
  std::uint64_t missing = 0;
  for (const auto& loss : conversion.losses) {
    // Other kinds of loss are passed over; for this kind, `location` holds the block id, which is
    // what `suggest` and the mapping row take.
    if (loss.kind != "missing_block") continue;
    auto proposal = suggest(loss.location, names);
    proposals.emplace_back(loss.location, proposal);
    // A block without a proposal is still recorded above, but gets no row and stays out of
    // `missing`, which must equal what the mapping replaces.
    if (!proposal) continue;
    missing += loss.count;
    mapping.rows.push_back({{loss.location, {}}, *proposal, {}});
  }
  // Sorted so that the comparison does not depend on the order in which losses are reported.
  std::ranges::sort(proposals);
  // "mud_brick" shares no word with either stairs stem, so material rank picks oak (4) over stone
  // (3). "pale_oak" finds its sign through the shared word "oak", and "sculk_vein" shares nothing
  // with any candidate.
  EXPECT_EQ(proposals, (std::vector<std::pair<std::string, std::optional<std::string>>>{
                           {"minecraft:cherry_planks", "minecraft:oak_planks"},
                           {"minecraft:mud_brick_stairs", "minecraft:oak_stairs"},
                           {"minecraft:pale_oak_wall_hanging_sign", "minecraft:oak_wall_hanging_sign"},
                           {"minecraft:sculk_vein", std::nullopt},
                           {"minecraft:waxed_exposed_copper_door", "minecraft:copper_door"},
                           {"mod:oak_planks", "minecraft:oak_planks"},
                       }));
  // Counted before applying, because applying replaces the very blocks being counted. The count
  // and the later application must agree on the same total, here five.
  const auto counted = replace::mapping_count(schematic, mapping, &catalog);
  EXPECT_EQ(counted.total, missing);
  for (const auto per_row : counted.per_row) EXPECT_EQ(per_row, 1u);
  EXPECT_EQ(replace::apply_mapping(schematic, mapping, &catalog), missing);
  // Only the block without a proposal is still missing.
  schematic.metadata.data_version = 4190;
  const auto again = convert::convert(schematic, 4189, convert::Catalogs{nullptr, catalog});
  // ASSERT, because `front()` on an empty list would be undefined.
  ASSERT_EQ(again.losses.size(), 1u);
  EXPECT_EQ(again.losses.front().location, "minecraft:sculk_vein");
}

}  // namespace
}  // namespace tervane_schematic::suggest
