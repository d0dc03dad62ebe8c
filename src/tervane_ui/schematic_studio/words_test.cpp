/*
 * Checks the word functions and, further down, two viewport functions: the parser for block states
 * and the choice of focus. Tests that depend on messages or the display language share a fixture
 * that sets English first; the others compare plain values and need no language. Most cases sit in
 * tables, with the input streamed into the failure message so that a failing row can be told
 * apart.
 */
#include "tervane_ui/schematic_studio/words.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/schematic_studio/viewport.hpp"

namespace tervane_ui::schematic_studio {
namespace {

class WordsTest : public ::testing::Test {
 protected:
  void SetUp() override { i18n::apply_language(i18n::Language::English, {}); }
  // The language is shared state that outlasts a test, so it is set to Chinese again here, also
  // after a test that switched it midway.
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese, {}); }
};

TEST_F(WordsTest, StacksCountWholeStacksAndTheRest) {
  // The rows sit on both sides of each change of form: 63 is still a bare number, 64 is the first
  // whole stack, 65 the first with a rest, and 128 needs the plural.
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "0"},           {63, "63"}, {64, "1 stack"}, {65, "1 stack + 1"}, {128, "2 stacks"}, {200, "3 stacks + 8"},
      {4096, "64 stacks"},
  };
  for (const auto& [count, expected] : cases) EXPECT_EQ(words::stacks(count), expected) << count;
}

TEST_F(WordsTest, PropertyWordsUseCataloguedWordsElseThePair) {
  struct Case {
    std::string key, value;
    std::optional<std::string> word;
    std::string line;
  };
  // The first row shows where the two functions part: a false property has no word but still has a
  // line. The row foo=bar has no messages, so both key and value appear raw.
  const std::vector<Case> cases = {
      {"waterlogged", "false", std::nullopt, "Waterlogged no"},
      {"powered", "true", "Powered", "Powered"},
      {"facing", "north", "Facing north", "Facing north"},
      {"age", "3", "Age 3", "Age 3"},
      {"north", "true", "Joined north", "Joined north"},
      {"north", "none", "Nothing north", "Nothing north"},
      {"foo", "bar", "foo bar", "foo bar"},
      {"powered", "TRUE", "Powered TRUE", "Powered TRUE"},  // exact comparison
  };
  for (const auto& c : cases) {
    EXPECT_EQ(words::property_word(c.key, c.value), c.word) << c.key << "=" << c.value;
    EXPECT_EQ(words::property_line(c.key, c.value), c.line) << c.key << "=" << c.value;
  }
  // The false property drops out and the remaining words keep their input order.
  EXPECT_EQ(words::property_words({{"facing", "east"}, {"waterlogged", "false"}, {"lit", "true"}}),
            (std::vector<std::string>{"Facing east", "Lit"}));
}

TEST_F(WordsTest, BlockNamesComeFromTheTableOnceItArrives) {
  tervane_block_assets::BlockNames names;
  // With an empty table the id itself is the name, so callers can show something before the names
  // arrive.
  EXPECT_EQ(words::block_name(names, "minecraft:stone"), "minecraft:stone");
  names.add("en_us", {{"block.minecraft.stone", "Stone"}, {"block.minecraft.dirt", "Dirt"}});
  names.add("zh_cn", {{"block.minecraft.stone", "石头"}});
  EXPECT_EQ(words::block_name(names, "minecraft:stone"), "Stone");
  i18n::apply_language(i18n::Language::SimplifiedChinese, {});
  EXPECT_EQ(words::block_name(names, "minecraft:stone"), "石头");
  // The Chinese table has no entry for dirt, so the lookup inside `BlockNames` falls back to the
  // English one, not to the id.
  EXPECT_EQ(words::block_name(names, "minecraft:dirt"), "Dirt");
  EXPECT_EQ(words::stacks(65), "1 组 + 1");
}

TEST(Words, StateStringKeepsThePropertyOrder) {
  EXPECT_EQ(words::state_string("minecraft:stone", {}), "minecraft:stone");
  EXPECT_EQ(words::state_string("minecraft:oak_stairs", {{"half", "bottom"}, {"facing", "east"}}),
            "minecraft:oak_stairs[half=bottom,facing=east]");
}

TEST(SplitState, ParsesIdsAndPropertiesLeniently) {
  using P = std::vector<std::pair<std::string, std::string>>;
  // Malformed input is trimmed or skipped, not rejected. In "a[b=c,,d,e=f]" the empty part and the
  // "d" without an equals sign are dropped; "b=x=y" splits at its first equals sign; surplus
  // closing brackets vanish, and a missing one is tolerated.
  const std::vector<std::pair<std::string, viewport::BlockState>> cases = {
      {"minecraft:stone", {"minecraft:stone", {}}},
      {"  minecraft:stone \t", {"minecraft:stone", {}}},
      {"minecraft:oak_stairs[facing=north, half = bottom]",
       {"minecraft:oak_stairs", P{{"facing", "north"}, {"half", "bottom"}}}},
      {"a[b=c,,d,e=f]", {"a", P{{"b", "c"}, {"e", "f"}}}},
      {"a[]", {"a", {}}},
      {"a[b=c]]]", {"a", P{{"b", "c"}}}},
      {"a[b=x=y]", {"a", P{{"b", "x=y"}}}},
      {" a [b=c", {"a", P{{"b", "c"}}}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(viewport::split_state(text), expected) << text;
}

TEST(Focus, OnlyChosenHidesElseHoveredThenChosenFade) {
  using M = viewport::Focus::Mode;
  // The arguments are the chosen id, the hovered id and the flag for hiding. Without the flag the
  // hovered "b" wins over the chosen "a"; with it the hovered id is ignored, and with nothing
  // chosen the result is the default focus.
  EXPECT_EQ(viewport::focus_for("a", "b", false), (viewport::Focus{M::Fade, "b"}));
  EXPECT_EQ(viewport::focus_for("a", "b", true), (viewport::Focus{M::Hide, "a"}));
  EXPECT_EQ(viewport::focus_for("a", std::nullopt, false), (viewport::Focus{M::Fade, "a"}));
  EXPECT_EQ(viewport::focus_for(std::nullopt, std::nullopt, true), viewport::Focus{});
}

}  // namespace
}  // namespace tervane_ui::schematic_studio
