/*
 * Drives block strings from text to stored block: bare names, names with properties, refusals with
 * their exact messages, and block entities built from the braces. error_of gives each string its
 * own schematic, so no case sees another's blocks. The block entity test does the opposite and
 * reuses one schematic, because overwriting and sharing are what it checks.
 */
#include <gtest/gtest.h>

#include "kelvara/universal_schematic.hpp"

namespace kelvara::universal_schematic {
namespace {

std::string error_of(std::string_view text) {
  UniversalSchematic s("b");
  auto result = s.try_set_block_str(0, 0, 0, text);
  return result ? std::string("ok") : result.error();
}

TEST(BlockString, FastPathMovesAndGrowsTheDefaultRegion) {
  UniversalSchematic s("b");
  EXPECT_TRUE(s.set_block_str(10, 0, 0, "minecraft:stone"));
  // The first block moves the still unused region to x=10; the next one, at x=20, makes it grow.
  EXPECT_EQ(s.default_region.position, (IVec3{10, 0, 0}));
  EXPECT_TRUE(s.set_block_str(20, 0, 0, "minecraft:stone"));
  EXPECT_TRUE(s.default_region.bounding_box.contains(20, 0, 0));
  // Growing adds only air: two blocks count, not the cells between them.
  EXPECT_EQ(s.default_region.non_air_count, 2u);
  // Without brackets the text is taken as it stands, spaces included.
  EXPECT_TRUE(s.set_block_str(30, 0, 0, " spaced "));
  EXPECT_EQ(s.get_block(30, 0, 0)->name, " spaced ");
}

TEST(BlockString, PropertiesAndNames) {
  auto parsed = UniversalSchematic::parse_block_string("stone [a=b]");
  // The space sits before the bracket, inside the trimmed part, so it stays in the name.
  EXPECT_EQ(parsed->first.name, "stone ");
  parsed = UniversalSchematic::parse_block_string("stone[b=1,a='north']");
  EXPECT_EQ(parsed->first.text(), "stone[a=north,b=1]");
  // The quoted ']' is ignored by the nesting check; the last ']' closes the list, and stripping
  // the quotes leaves ] as the value.
  EXPECT_EQ(UniversalSchematic::parse_block_string("minecraft:chest[facing=\"]\"]")->first.text(),
            "minecraft:chest[facing=]]");
  // The parser accepts an empty name.
  EXPECT_EQ(UniversalSchematic::parse_block_string("{}")->first.name, "");
}

TEST(BlockString, RefusalsChangeNothing) {
  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {"minecraft:stone[", "Unclosed delimiter in block string"},
      {"minecraft:chest[]", "Missing property key or value"},
      {"minecraft:chest[a=b,]", "Missing property key or value"},
      {"minecraft:chest[a=]", "Malformed block property"},
      {"minecraft:chest[=b]", "Malformed block property"},
      {"minecraft:chest[facing=north]x", "Missing properties closing bracket"},
      {"minecraft:chest]x[", "Unmatched or misordered ']' in block string"},
      {"minecraft:chest{", "Unclosed delimiter in block string"},
      {"minecraft:chest{}x", "Missing block entity closing brace"},
      {"minecraft:chest{'a}", "Unterminated quoted string in block string"},
      {"minecraft:chest{simulate=true}",
       "simulation tags need the tick engine \xE2\x80\x94 build with the `bridge` and `mc-tick` features (both part of "
       "`bridge-full`)"},
      {"minecraft:chest{simulate=true,signal=1}",
       "simulate must be the only tag in the braces \xE2\x80\x94 set other NBT in a separate call"},
      {"minecraft:chest{ simulate=true}", "Unknown block entity shorthand 'simulate='"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
  UniversalSchematic s("b");
  EXPECT_FALSE(s.set_block_str(5, 0, 0, "minecraft:stone["));
  // The region still sits at the origin, which shows that the refusal came before it could be
  // moved to x=5.
  EXPECT_EQ(s.default_region.position, (IVec3{0, 0, 0}));
  EXPECT_TRUE(s.block_string_cache.empty());
}

TEST(BlockString, BlockEntitiesFromTheNbtPart) {
  UniversalSchematic s("b");
  ASSERT_TRUE(s.set_block_str(0, 0, 0, "minecraft:chest{signal=2}"));
  const auto* chest = s.get_block_entity({0, 0, 0});
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(chest->id, "minecraft:chest");
  // Signal 2 is met with two item stacks.
  EXPECT_EQ(chest->nbt->get_list("Items")->size(), 2u);
  // Same position as before: the empty braces must clear the earlier chest's data.
  ASSERT_TRUE(s.set_block_str(0, 0, 0, "minecraft:chest{}"));
  EXPECT_EQ(s.get_block_entity({0, 0, 0}), nullptr);
  ASSERT_TRUE(s.set_block_str(1, 0, 0, "minecraft:chest{signal=0}"));
  // Signal 0 needs no items, so there is no data and no block entity.
  EXPECT_EQ(s.get_block_entity({1, 0, 0}), nullptr);

  ASSERT_TRUE(s.set_block_str(2, 0, 0, "minecraft:jukebox{signal=5}"));
  EXPECT_EQ(s.get_block(2, 0, 0)->get_property("has_record"), "true");
  EXPECT_EQ(s.get_block_entity({2, 0, 0})->nbt->get_map("RecordItem")->get_string("id"), "minecraft:music_disc_far");
  // Without the namespace the name does not match the jukebox rule, so has_record is never added.
  ASSERT_TRUE(s.set_block_str(3, 0, 0, "jukebox{signal=5}"));
  EXPECT_FALSE(s.get_block(3, 0, 0)->get_property("has_record"));
  ASSERT_TRUE(s.set_block_str(4, 0, 0, "minecraft:jukebox[has_record=true]{signal=0}"));
  // The data holds no RecordItem, which outweighs the true written in the text.
  EXPECT_EQ(s.get_block(4, 0, 0)->get_property("has_record"), "false");

  ASSERT_TRUE(s.set_block_str(5, 0, 0, "minecraft:chest{signal=3}"));
  ASSERT_TRUE(s.set_block_str(6, 0, 0, "minecraft:chest{signal=3}"));
  // Compares pointers, not contents: both chests must share the one map kept in the cache.
  EXPECT_EQ(s.get_block_entity({5, 0, 0})->nbt, s.get_block_entity({6, 0, 0})->nbt);

  // A bare name over a block entity removes it.
  ASSERT_TRUE(s.set_block_str(5, 0, 0, "minecraft:stone"));
  EXPECT_EQ(s.get_block_entity({5, 0, 0}), nullptr);
}

}  // namespace
}  // namespace kelvara::universal_schematic
