/*
 * Checks what the inspector reports for block entities, stored texts and SNBT, using values built
 * in memory. Whole block entities go through inspected, which places the data in a schematic and
 * reads it back with block_entity, so the cell lookup is covered too. The text and SNBT writers
 * are called directly on single values.
 */
#include "tervane_schematic/inspect.hpp"

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

namespace tervane_schematic::inspect {
namespace {

using kelvara::block_entity::generic::BlockEntity;
using kelvara::block_state::BlockState;
using kelvara::nbt::NbtMap;

NbtMap compound(std::vector<std::pair<std::string, NbtValue>> entries) {
  NbtMap out;
  for (auto& [key, value] : entries) out.insert(key, std::move(value));
  return out;
}

// A slot or count that is not given leaves its key out instead of storing zero. Both take an
// NbtValue so that a case can choose the tag type, such as a float count.
NbtValue item(const std::string& id, std::optional<NbtValue> slot, std::optional<NbtValue> count = std::nullopt) {
  NbtMap out;
  out.set_string("id", id);
  if (slot) out.insert("Slot", std::move(*slot));
  if (count) out.insert("Count", std::move(*count));
  return out;
}

// A schematic holding one block entity at (1, 2, 3).
std::optional<Contents> inspected(const std::string& id, NbtMap data) {
  UniversalSchematic schematic("s");
  schematic.set_block(1, 2, 3, BlockState("minecraft:chest"));
  // The position and id are written after the caller's entries, into the same compound; the
  // command case below relies on none of them turning up in the data lines.
  data.set_i32("x", 1);
  data.set_i32("y", 2);
  data.set_i32("z", 3);
  data.set_string("id", id);
  schematic.default_region.block_entities.insert(
      {1, 2, 3}, BlockEntity(id, {1, 2, 3}, std::make_shared<const NbtMap>(std::move(data))));
  return block_entity(schematic, {1, 2, 3});
}

TEST(Inspect, BlockEntitiesAreDescribed) {
  struct Case {
    const char* what;
    std::string id;
    NbtMap data;
    std::optional<Grid> grid;
    std::optional<std::vector<Stack>> items;
  };
  NbtValue::List ten;
  for (int i = 0; i < 10; ++i) ten.push_back(item("minecraft:stick", std::nullopt));
  const std::vector<Stack> ten_sticks(10, Stack{"minecraft:stick", std::nullopt, 1});
  // The grid grows in whole rows: slot 40 needs 41 cells, so the chest gets five rows of nine, 45
  // slots, and ten stacks without slots get 18. In the hopper a count of -1 becomes 0, the float
  // 2.5 yields 1, and `count` 5 wins over `Count` 3. The bare string and the compound with a
  // numeric id are dropped; the rest is ordered by slot, b at 1, a at 3, then c without one. The
  // barrel's id is returned as stored.
  const Case cases[] = {
      {"slot 13 of a chest", "minecraft:chest",
       compound({{"Items", NbtValue::List{item("minecraft:dirt", std::int8_t{13}, std::int8_t{5})}}}), Grid{9, 27},
       std::vector<Stack>{{"minecraft:dirt", 13, 5}}},
      {"an empty chest", "minecraft:chest", compound({{"Items", NbtValue::List{}}}), Grid{9, 27}, std::vector<Stack>{}},
      {"slot 40 of a chest", "minecraft:chest",
       compound({{"Items", NbtValue::List{item("minecraft:dirt", std::int8_t{40})}}}), Grid{9, 45},
       std::vector<Stack>{{"minecraft:dirt", 40, 1}}},
      {"a jukebox record", "minecraft:jukebox",
       compound({{"RecordItem", item("minecraft:music_disc_cat", std::nullopt)}}), Grid{1, 1},
       std::vector<Stack>{{"minecraft:music_disc_cat", std::nullopt, 1}}},
      {"ten unslotted stacks of an unknown kind", "mod:crate", compound({{"Items", ten}}), Grid{9, 18}, ten_sticks},
      {"an upper-case barrel", "MINECRAFT:Barrel",
       compound({{"Items", NbtValue::List{item("minecraft:dirt", std::int8_t{0})}}}), Grid{9, 27},
       std::vector<Stack>{{"minecraft:dirt", 0, 1}}},
      {"counts and ids of every kind", "minecraft:hopper",
       compound({{"Items",
                  NbtValue::List{
                      item("minecraft:a", std::int8_t{3}, std::int8_t{-1}), item("minecraft:b", std::int8_t{1}, 2.5F),
                      NbtValue("not a stack"), compound({{"id", std::int32_t{5}}, {"Slot", std::int8_t{0}}}),
                      compound({{"id", "minecraft:c"}, {"count", std::int32_t{5}}, {"Count", std::int8_t{3}}})}}}),
       Grid{5, 5}, std::vector<Stack>{{"minecraft:b", 1, 1}, {"minecraft:a", 3, 0}, {"minecraft:c", std::nullopt, 5}}},
      {"no items at all", "minecraft:sign", NbtMap{}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto shown = inspected(c.id, c.data);
    ASSERT_TRUE(shown) << c.what;
    EXPECT_EQ(shown->id, c.id) << c.what;
    EXPECT_EQ(shown->grid, c.grid) << c.what;
    EXPECT_EQ(shown->items, c.items) << c.what;
  }
  UniversalSchematic empty("s");
  EXPECT_EQ(block_entity(empty, {0, 0, 0}), std::nullopt);
}

TEST(Inspect, TextsNamesAndCommandsArePlain) {
  // Blank texts give no line: the empty component, `null` and both back messages, one of them a
  // space, vanish. What is not JSON is kept as stored, and the list in Text2 is joined into one
  // line.
  const auto sign =
      inspected("minecraft:sign",
                compound({{"front_text", compound({{"messages", NbtValue::List{R"({"text":"hello"})", R"({"text":""})",
                                                                               "not { json", "null"}}})},
                          {"back_text", compound({{"messages", NbtValue::List{R"("")", R"(" ")"}}})},
                          {"Text2", R"(["", {"text":"old"}])"}}));
  ASSERT_TRUE(sign);
  EXPECT_EQ(sign->lines, (std::vector<std::string>{"hello", "not { json", "old"}));

  const auto named =
      inspected("minecraft:chest",
                compound({{"CustomName", R"({"text":"Box","extra":[{"text":"1"}]})"}, {"Items", NbtValue::List{}}}));
  EXPECT_EQ(named->name, "Box1");
  // An empty name counts as no name, but a single space is kept, unlike a blank sign line.
  EXPECT_EQ(inspected("minecraft:chest", compound({{"CustomName", R"("")"}}))->name, std::nullopt);
  EXPECT_EQ(inspected("minecraft:chest", compound({{"CustomName", R"(" ")"}}))->name, " ");

  const auto command =
      inspected("minecraft:command_block",
                compound({{"Command", "say {\"text\":1}"}, {"auto", std::int8_t{1}}, {"Pos", "kept out"}}));
  // The command is plain in the lines and quoted with escapes in the data, where Pos is left out.
  EXPECT_EQ(command->lines, std::vector<std::string>{"say {\"text\":1}"});
  EXPECT_EQ(command->data, "Command: \"say {\\\"text\\\":1}\"\nauto: 1b");

  // A text nested past the JSON reader's depth shows as it is stored.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  EXPECT_EQ(text(NbtValue(deep)), deep);
  EXPECT_EQ(text(NbtValue(std::int32_t{7})), "7");
}

TEST(Inspect, SnbtFollowsTheGameSpelling) {
  // Numbers are written without an exponent, so 1.5e-7 becomes 0.00000015d, and a float keeps its
  // own short form, 0.1f. Empty arrays keep their type prefix, while an empty list is just
  // brackets.
  const std::pair<NbtValue, std::string> cases[] = {
      {compound({{"b", std::int8_t{1}}, {"a", "x"}}), R"({a: "x", b: 1b})"},
      {std::int8_t{-3}, "-3b"},
      {std::int16_t{4}, "4s"},
      {std::int64_t{-5}, "-5L"},
      {1.0F, "1f"},
      {0.1F, "0.1f"},
      {1e20F, "100000000000000000000f"},
      {1e20, "100000000000000000000d"},
      {0.1, "0.1d"},
      {1.5e-7, "0.00000015d"},
      {-2.25, "-2.25d"},
      {std::numeric_limits<double>::quiet_NaN(), "NaNd"},
      {std::numeric_limits<float>::infinity(), "inff"},
      {-std::numeric_limits<double>::infinity(), "-infd"},
      {NbtValue::ByteArray{1, -2}, "[B; 1b, -2b]"},
      {NbtValue::ByteArray{}, "[B; ]"},
      {NbtValue::IntArray{1, 2}, "[I; 1, 2]"},
      {NbtValue::LongArray{3}, "[L; 3L]"},
      {NbtValue::List{}, "[]"},
      {NbtValue::List{std::int32_t{1}, std::int32_t{2}}, "[1, 2]"},
      {NbtMap{}, "{}"},
      {compound({{"a:b", std::int32_t{1}}, {"", std::int32_t{2}}}), R"({"": 2, "a:b": 1})"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(snbt(value), expected);

  EXPECT_EQ(snbt_key("Items"), "Items");
  // These marks may stand in a bare key; a colon forces quotes.
  EXPECT_EQ(snbt_key("a-b.c+d_9"), "a-b.c+d_9");
  EXPECT_EQ(snbt_key("minecraft:id"), R"("minecraft:id")");
  EXPECT_EQ(quoted("\\\""), R"("\\\"")");
  EXPECT_EQ(quoted("a'b\n"), "\"a'b\n\"");
}

}  // namespace
}  // namespace tervane_schematic::inspect
