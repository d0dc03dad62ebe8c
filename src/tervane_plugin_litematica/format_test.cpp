/*
 * Checks the schematic reader on files built in memory: the packing of palette indexes, the
 * handling of damaged regions and the merging of counts, and also the wording of stack counts.
 * Most cases go through count, which builds bytes, parses them and asks for the materials. Where
 * the builder cannot produce the wanted file, a test edits the tag tree and writes it out again
 * before parsing.
 */
#include "tervane_plugin_litematica/format.hpp"

#include <gtest/gtest.h>

#include "tervane_plugin_litematica/testing/schematic.hpp"
#include "tervane_plugin_litematica/text.hpp"

namespace tervane_plugin_litematica::format {
namespace {

using testing::RegionSpec;
using testing::Tag;

// An error from parsing and one from counting come back the same way, so a test can compare the
// message without knowing which step failed.
std::expected<Materials, std::string> count(const std::vector<RegionSpec>& regions) {
  auto parsed = parse(testing::schematic(regions));
  if (!parsed) return std::unexpected(parsed.error());
  return parsed->materials();
}

std::vector<std::string> palette(std::size_t entries) {
  std::vector<std::string> out;
  // Index 0 is "minecraft:b100", index 5 is "minecraft:b105".
  for (std::size_t i = 0; i < entries; ++i) out.push_back("minecraft:b" + std::to_string(100 + i));
  return out;
}

TEST(LitematicFormat, PalettesPackAtTheirWidthAndValuesSpanLongs) {
  EXPECT_EQ(bits_for(1), 2U);
  EXPECT_EQ(bits_for(2), 2U);
  EXPECT_EQ(bits_for(4), 2U);
  EXPECT_EQ(bits_for(5), 3U);
  EXPECT_EQ(bits_for(17), 5U);
  for (const std::size_t entries : {2U, 5U, 17U}) {
    // 30 values so some straddle the first long at every width.
    std::vector<std::uint32_t> blocks;
    for (std::uint32_t i = 0; i < 30; ++i) blocks.push_back(i % entries);
    auto counted = count({{"R", {3, 2, 5}, palette(entries), blocks}});
    ASSERT_TRUE(counted) << counted.error();
    std::uint64_t total = 0;
    for (const auto& [id, n] : *counted) total += n;
    EXPECT_EQ(total, 30U) << entries;
    // Index 0 occurs ⌈30 / entries⌉ times: 15 for 2 entries, 6 for 5, and 2 for 17, at positions 0
    // and 17.
    EXPECT_EQ(counted->at("minecraft:b100"), (30 + entries - 1) / entries) << entries;
  }
}

TEST(LitematicFormat, TheTwentySecondValueAtThreeBitsJoinsTwoLongs) {
  // Value 21 sits at bits 63..65: its low bit from the top of long 0, two bits from long 1.
  Tag::LongArray states{static_cast<std::int64_t>(std::uint64_t{1} << 63), 0b10};
  // Six entries need 3 bits, so 22 values take 66 bits and therefore two longs.
  auto tag = testing::schematic_tag({{"R", {22, 1, 1}, palette(6), {}}});
  auto& region = std::get<Tag::Compound>(std::get<Tag::Compound>(std::get<Tag::Compound>(tag.value())["Regions"].value())["R"].value());
  // Replaces what the builder wrote with the hand-made longs.
  region["BlockStates"] = Tag(states);
  auto parsed = parse(tervane_nbt::to_bytes(tag));
  ASSERT_TRUE(parsed);
  auto counted = parsed->materials();
  ASSERT_TRUE(counted) << counted.error();
  EXPECT_EQ(counted->at("minecraft:b100"), 21U);
  EXPECT_EQ(counted->at("minecraft:b105"), 1U);  // 0b101
}

TEST(LitematicFormat, SizesAndStatesAreChecked) {
  // Negative sizes count by magnitude: 3 × 2 × 4 = 24 blocks.
  auto negative = count({{"R", {-3, 2, -4}, {"minecraft:stone"}, std::vector<std::uint32_t>(24, 0)}});
  ASSERT_TRUE(negative);
  EXPECT_EQ(negative->at("minecraft:stone"), 24U);
  auto small = count({{"R", {2, 1, 2}, {"minecraft:stone"}, {0, 0, 0, 0}}});
  EXPECT_EQ(small->at("minecraft:stone"), 4U);
  // Four values of 2 bits need one long, and the array has none.
  EXPECT_EQ(count({{"R", {2, 1, 2}, {"minecraft:stone"}, {}}}).error(), "block states are too short");
  // 2^16 × 2^10 × 2 = 2^27, twice the limit. The volume is checked before the block states, so
  // none have to be supplied.
  EXPECT_EQ(count({{"R", {65'536, 1'024, 2}, {"minecraft:stone"}, {}}}).error(), "region is too large");
  // A palette of one is still packed at 2 bits, so a 3 can be stored although only index 0 exists.
  EXPECT_EQ(count({{"R", {2, 1, 1}, {"minecraft:stone"}, {0, 3}}}).error(), "block index outside the palette");

  auto tag = testing::schematic_tag({{"R", {1, 1, 1}, {"minecraft:stone"}, {0}}});
  auto& regions = std::get<Tag::Compound>(std::get<Tag::Compound>(tag.value())["Regions"].value());
  // Without "z" the file still parses; materials reports an error and region_size gives nullopt.
  std::get<Tag::Compound>(std::get<Tag::Compound>(regions["R"].value())["Size"].value()).erase("z");
  auto parsed = parse(tervane_nbt::to_bytes(tag));
  EXPECT_EQ(parsed->materials().error(), "missing region size");
  EXPECT_FALSE(parsed->region_size("R"));
  EXPECT_EQ(parse(tervane_nbt::to_bytes(Tag(Tag::Compound{{"Regions", Tag(Tag::Compound{})}}))).error(),
            "missing Metadata");
}

TEST(LitematicFormat, AirIsLeftOutAndStatesOfOneBlockAddUp) {
  auto counted = count({{"R",
                         {6, 1, 1},
                         {"minecraft:air", "minecraft:oak_stairs", "minecraft:cave_air", "minecraft:oak_stairs",
                          "minecraft:void_air"},
                         {0, 1, 2, 3, 4, 3}}});
  ASSERT_TRUE(counted);
  // The stairs fill indexes 1 and 3, used once and twice, so they add up to 3. Comparing the whole
  // map also proves that no air id is left in it with a zero.
  EXPECT_EQ(*counted, (Materials{{"minecraft:oak_stairs", 3}}));
}

TEST(LitematicText, StacksInBothLanguages) {
  // A stack is 64: 130 is 2 × 64 + 2, and at an exact multiple the "+" part is dropped.
  const std::tuple<std::uint64_t, std::string_view, std::string_view> cases[] = {
      {63, "63", "63"},
      {64, "1 stack", "1 组"},
      {65, "1 stack + 1", "1 组 + 1"},
      {128, "2 stacks", "2 组"},
      {130, "2 stacks + 2", "2 组 + 2"},
  };
  for (const auto& [count, english, chinese] : cases) {
    EXPECT_EQ(text::stacks("en-GB", count), english);
    EXPECT_EQ(text::stacks("zh-CN", count), chinese);
  }
  // A tag cut short or empty must be refused without being taken for English.
  EXPECT_FALSE(text::is_english("e"));
  EXPECT_FALSE(text::is_english(""));
  EXPECT_TRUE(text::is_english("en"));
}

}  // namespace
}  // namespace tervane_plugin_litematica::format
