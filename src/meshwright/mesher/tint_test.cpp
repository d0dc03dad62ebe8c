/*
 * Checks how tint colours are chosen for blocks, how the rule table and its patterns are read, and
 * which source of grass colour wins in a mesher. The first test sends block and index pairs
 * through a default provider, the second calls the parsing functions directly, and the third
 * builds packs and meshers to compare sampled colours with biome colours.
 */
#include "meshwright/mesher/tint.hpp"

#include <gtest/gtest.h>

#include "meshwright/mesher/config.hpp"
#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::mesher::tint {
namespace {

using types::InputBlock;

// The tolerance absorbs float rounding in colours written as n / 255; the label tells which table
// row failed.
void expect_color(const Color& got, const Color& want, const std::string& label) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << label << " channel " << i;
}

TEST(Tint, TheEmbeddedTableDecidesWhichBlocksAreTinted) {
  TintProvider tints = TintProvider::make();
  const auto& c = tints.colors;
  // ASSERT stops here if the table failed to parse, since it would then be empty and the colour
  // rows below would mislead.
  ASSERT_EQ(table().rules.size(), 12u);
  struct Case {
    InputBlock block;
    std::int32_t index;
    Color expected;
  } cases[] = {
      {InputBlock::make("minecraft:grass_block"), -1, kWhite},
      {InputBlock::make("grass_block"), 0, c.grass},
      {InputBlock::make("minecraft:pink_petals"), 0, kWhite},
      {InputBlock::make("minecraft:pink_petals"), 1, c.grass},
      {InputBlock::make("minecraft:grass"), 0, c.grass},
      {InputBlock::make("minecraft:redstone_wire").with_property("power", "15"), 0, {1, 0.2f, 0, 1}},
      {InputBlock::make("minecraft:redstone_wire").with_property("power", "20"), 0, {1, 0.2f, 0, 1}},
      {InputBlock::make("minecraft:redstone_wire").with_property("power", "x"), 0, {0.3f, 0, 0, 1}},
      {InputBlock::make("minecraft:redstone_wire"), 0, {0.3f, 0, 0, 1}},
      {InputBlock::make("minecraft:melon_stem").with_property("age", "7"),
       0,
       {224 / 255.f, 199 / 255.f, 28 / 255.f, 1}},
      {InputBlock::make("minecraft:attached_melon_stem").with_property("age", "1"),
       0,
       {0xE0 / 255.f, 0xC7 / 255.f, 0x1C / 255.f, 1}},
      {InputBlock::make("minecraft:spruce_leaves"), 0, {0x61 / 255.f, 0x99 / 255.f, 0x61 / 255.f, 1}},
      {InputBlock::make("minecraft:cherry_leaves"), 0, kWhite},
  };
  for (const auto& k : cases) expect_color(tints.get_tint(k.block, k.index), k.expected, k.block.name);
  // With f = 13/15, 0.6f + 0.4 is 0.92 and 0.7f² - 0.5 is 0.025778.
  expect_color(c.redstone[13], {0.92f, 0.025778f, 0, 1}, "power 13");
}

TEST(Tint, TableReadingAndPatterns) {
  EXPECT_TRUE(pattern_matches("minecraft:*_leaves", "minecraft:oak_leaves"));
  EXPECT_FALSE(pattern_matches("minecraft:*_leaves", "minecraft:leaves"));
  // Just the first asterisk is a wildcard: the second is literal, so the id has to end in "b*".
  EXPECT_TRUE(pattern_matches("a*b*", "axb*"));
  EXPECT_FALSE(pattern_matches("a*b*", "axbc"));
  EXPECT_TRUE(fixed_color("#e0c71c"));
  EXPECT_FALSE(fixed_color("#E0C71"));
  // Seven characters, the right length, but without the leading '#'.
  EXPECT_FALSE(fixed_color("E0C71C0"));
  // One unreadable colour rejects the whole document, not just its rule.
  EXPECT_FALSE(parse_table(R"({"rules":[{"blocks":["a"],"tint":{"fixed":"red"}}]})"));
  EXPECT_FALSE(parse_table(R"({"rules":[{"tint":"grass"}]})"));
  EXPECT_TRUE(parse_table(R"({"rules":[],"about":"x"})"));
}

TEST(Tint, BiomesAndColormaps) {
  auto swamp = TintColors::for_biome("minecraft:swamp");
  expect_color(swamp.water, TintColors::for_biome("swamp").water, "swamp");
  expect_color(swamp.water, {0.38f, 0.48f, 0.27f, 1}, "swamp water");
  // Biome names are case-sensitive; an unknown one keeps the defaults.
  expect_color(TintColors::for_biome("Swamp").water, TintColors::make_default().water, "Swamp");

  auto baked = testing::tiny_baked_pack();
  baked.assets.tint_samples["grass"] = {255, 0, 0};
  auto pack = resource_pack::ResourcePack::from_baked(baked);
  auto sampled = Mesher::with_config(pack, MesherConfig::make_default());
  expect_color(sampled.config.tint_provider.colors.grass, {1, 0, 0, 1}, "sampled");
  // A named biome beats the pack's sample: the same pack gave red grass above.
  auto biome = Mesher::with_config(pack, MesherConfig::make_default().with_biome("desert"));
  expect_color(biome.config.tint_provider.colors.grass, {0.75f, 0.72f, 0.45f, 1}, "desert");
}

}  // namespace
}  // namespace meshwright::mesher::tint
