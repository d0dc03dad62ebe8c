/*
 * Checks the block-entity shorthands from input text to finished NBT, mostly by running whole
 * strings through parse_enhanced_nbt and reading the map back. Successful parses go through a
 * helper that flattens the Items list into tuples, so that a whole container compares in one step.
 * Refused input goes through another helper that reduces the result to its message, which a table
 * then compares word for word. The tests share no state, and the last one looks straight into the
 * container table the parser's tests depend on.
 */
#include "kelvara/utils/enhanced_nbt_parser.hpp"

#include <gtest/gtest.h>

#include "kelvara/utils/container_spec.hpp"

namespace kelvara::utils::enhanced_nbt_parser {
namespace {

// A successful parse comes back as "ok", so a case that should have been refused shows up as an
// ordinary mismatch and the error of a good result is never read.
std::string error_of(std::string_view block, std::string_view text) {
  auto parsed = parse_enhanced_nbt(block, text);
  return parsed ? std::string("ok") : parsed.error();
}

// (id, count, Slot) of every stack under "Items".
std::vector<std::tuple<std::string, std::int32_t, std::int32_t>> stacks(const nbt::NbtMap& map) {
  // The list, each map, the id and the count are dereferenced unchecked, so call this only on maps
  // that must have them. A stack without a Slot reads as -1, which no expected row contains.
  std::vector<std::tuple<std::string, std::int32_t, std::int32_t>> out;
  for (const auto& item : *map.get_list("Items")) {
    const nbt::NbtMap& m = *item.as_map();
    out.emplace_back(std::string(*m.get_string("id")), *m.get_i32("count"), m.get_i32("Slot").value_or(-1));
  }
  return out;
}

// A chest has 27 slots, or 1728 items when full, and each signal step above 1 takes a fourteenth
// of that, about 123.4. Signal 2 therefore needs 124 items: one full stack of 64 in slot 0 and 60
// in slot 1.
TEST(EnhancedNbt, SignalFillsContainersAndPicksDiscs) {
  auto chest = parse_enhanced_nbt("minecraft:chest", "signal=2");
  ASSERT_TRUE(chest) << chest.error();
  EXPECT_EQ(stacks(*chest),
            (decltype(stacks(*chest)){{"minecraft:redstone_block", 64, 0}, {"minecraft:redstone_block", 60, 1}}));
  // Signal 0 means nothing to store, so the map has no Items key at all, unlike items=[] which
  // gives an empty list.
  EXPECT_TRUE(parse_enhanced_nbt("minecraft:chest", "signal=0")->empty());
  // A plus sign, a leading zero and a missing namespace make no difference to the result.
  EXPECT_EQ(stacks(*parse_enhanced_nbt("minecraft:chest", "signal=+3")),
            stacks(*parse_enhanced_nbt("chest", "signal=03")));
  auto hopper = parse_enhanced_nbt("minecraft:hopper", "signal=15,item=diamond");
  ASSERT_TRUE(hopper);
  // Signal 15 is reached only by a completely full container, so all five hopper slots must be
  // used.
  EXPECT_EQ(stacks(*hopper).size(), 5u);
  EXPECT_EQ(std::get<0>(stacks(*hopper)[4]), "minecraft:diamond");
  for (const char* name : {"minecraft:jukebox", "jukebox"}) {
    auto jukebox = parse_enhanced_nbt(name, "signal=5");
    ASSERT_TRUE(jukebox);
    EXPECT_EQ(jukebox->get_map("RecordItem")->get_string("id"), "minecraft:music_disc_far");
    EXPECT_EQ(jukebox->get_map("RecordItem")->get_i32("count"), 1);
  }
  EXPECT_TRUE(parse_enhanced_nbt("jukebox", "signal=0")->empty());

  std::vector<std::uint32_t> totals;
  for (std::uint8_t s = 1; s <= 15; ++s) {
    std::uint32_t total = 0;
    for (const auto& stack : create_container_items_nbt(9, s, std::nullopt))
      total += static_cast<std::uint32_t>(*stack.get_i32("count"));
    totals.push_back(total);
  }
  // Nine slots hold 576 items, so the totals are (s - 1) * 576 / 14 rounded up: signal 2 gives
  // 41.14 and so 42, signal 8 gives exactly 288, signal 9 gives 329.14 and so 330. Signal 1 would
  // come to 0 but needs one item, since an empty container reads 0.
  EXPECT_EQ(totals,
            (std::vector<std::uint32_t>{1, 42, 83, 124, 165, 206, 247, 288, 330, 371, 412, 453, 494, 535, 576}));
}

TEST(EnhancedNbt, ItemsAndRecords) {
  // The space after the comma is trimmed, a missing count means 1, and slots follow the position
  // in the list.
  EXPECT_EQ(stacks(*parse_enhanced_nbt("minecraft:chest", "items=[diamond*3, stone]")),
            (decltype(stacks({})){{"minecraft:diamond", 3, 0}, {"minecraft:stone", 1, 1}}));
  EXPECT_TRUE(parse_enhanced_nbt("minecraft:chest", "items=[]")->get_list("Items")->empty());
  // A bare record name gains both the namespace and the music_disc_ prefix, while an id that
  // already has a namespace is kept as written, even a foreign one.
  EXPECT_EQ(parse_enhanced_nbt("jukebox", "record=cat")->get_map("RecordItem")->get_string("id"),
            "minecraft:music_disc_cat");
  EXPECT_EQ(parse_enhanced_nbt("jukebox", "record=minecraft:music_disc_13")->get_map("RecordItem")->get_string("id"),
            "minecraft:music_disc_13");
  EXPECT_EQ(parse_enhanced_nbt("jukebox", "record=othermod:disc")->get_map("RecordItem")->get_string("id"),
            "othermod:disc");
  for (int colour = 0; colour < 1; ++colour) {
    EXPECT_TRUE(parse_enhanced_nbt("minecraft:light_blue_shulker_box", "items=[stone]"));
  }
}

TEST(EnhancedNbt, RawFieldsAndLegacyCounts) {
  // The old Count byte must come out as an Int under the lower-case name with the old key gone,
  // while Slot stays a Byte. The '=' inside the quotes must not turn CustomName into a shorthand.
  auto raw = parse_enhanced_nbt("minecraft:chest", "Items:[{id:\"minecraft:stone\",Count:5b,Slot:3}],CustomName:'a=b'");
  ASSERT_TRUE(raw) << raw.error();
  const nbt::NbtMap& item = *raw->get_list("Items")->front().as_map();
  EXPECT_EQ(item.get("count")->kind(), nbt::NbtValue::Kind::Int);
  EXPECT_EQ(item.get_i32("count"), 5);
  EXPECT_FALSE(item.has_key("Count"));
  EXPECT_EQ(item.get("Slot")->kind(), nbt::NbtValue::Kind::Byte);
  EXPECT_EQ(raw->get_string("CustomName"), "a=b");
  // A legacy count may also be a string with a type suffix, in either case: "7B" reads as 7.
  EXPECT_EQ(
      parse_enhanced_nbt("chest", "Items:[{Count:\"7B\"}]")->get_list("Items")->front().as_map()->get_i32("count"), 7);
  // Raw tags win over signal= without an error, even when the raw list is empty. This differs from
  // record= and items=, which are refused beside their raw counterparts.
  auto raw_disc = parse_enhanced_nbt("jukebox", "signal=5,RecordItem:{id:\"x:y\"}");
  EXPECT_EQ(raw_disc->get_map("RecordItem")->get_string("id"), "x:y");
  auto raw_items = parse_enhanced_nbt("chest", "signal=5,Items:[]");
  EXPECT_TRUE(raw_items->get_list("Items")->empty());
  EXPECT_TRUE(parse_enhanced_nbt("chest", " , ,")->empty());
  EXPECT_TRUE(parse_enhanced_nbt("chest", "")->empty());
}

TEST(EnhancedNbt, RefusalsNameTheFault) {
  struct Case {
    const char* block;
    const char* text;
    std::string error;
  };
  // Near neighbours in this table pin down which check answers. A count of 65 parses and then
  // fails the range, but 300 already fails as a number; likewise signal 16 is out of range while
  // -1 is not accepted as a number. The empty entry in [stone,,dirt] is an error, although blank
  // top-level fields are dropped.
  const Case cases[] = {
      {"minecraft:chest", "signal=16", "Signal strength must be between 0 and 15"},
      {"minecraft:chest", "signal=-1", "Invalid signal strength '-1'"},
      {"minecraft:chest", "signal=", "Invalid signal strength ''"},
      {"minecraft:hopper", "items=[a,b,c,d,e,f]",
       "Hopper (1 row of 5 slots) has 5 slots, but items= contains 6 entries"},
      {"minecraft:chest", "items=[diamond*65]", "Item count must be between 1 and 64 in 'diamond*65'"},
      {"minecraft:chest", "items=[diamond*300]", "Invalid item count in 'diamond*300'"},
      {"minecraft:chest", "items=[diamond*]", "Invalid item count in 'diamond*'"},
      {"minecraft:chest", "items=[stone,,dirt]", "Item id must not be empty or contain whitespace"},
      {"minecraft:chest", "items=[Stone]", "Invalid item id 'Stone'"},
      {"minecraft:chest", "items=stone", "items= shorthand must use [item*count,...]"},
      {"minecraft:chest", "record=cat", "record= shorthand requires a jukebox"},
      {"minecraft:chest", "item=diamond", "item= shorthand requires signal="},
      {"minecraft:chest", "signal=1,signal=2", "Duplicate signal= shorthand"},
      {"minecraft:chest", "foo=1", "Unknown block entity shorthand 'foo='"},
      {"minecraft:chest", "Items:[{Slot:200}]", "Invalid Slot value: 200"},
      {"minecraft:chest", "Items:5", "Items must be an NBT list"},
      {"minecraft:chest", "items=[stone],Items:[]", "Use either items= or raw Items: NBT, not both"},
      {"minecraft:chest", "items=[stone],signal=1", "Use either items= or signal= for a container, not both"},
      {"minecraft:crafter", "items=[stone]", "items= shorthand requires a supported container block"},
      {"minecraft:stone", "signal=1", "signal= shorthand requires a supported container or jukebox"},
      {"jukebox", "signal=1,item=diamond", "item= shorthand is not supported for jukeboxes"},
      {"jukebox", "signal=1,record=cat", "Use either record= or signal= for a jukebox, not both"},
      {"jukebox", "record=cat,RecordItem:{}", "Use either record= or raw RecordItem: NBT, not both"},
      {"minecraft:chest", "a:]", "Unmatched closing ']' in block entity data"},
      {"minecraft:chest", "a:'x", "Unterminated quoted string in block entity data"},
      {"minecraft:chest", "a:{", "Unbalanced brackets or braces in block entity data"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.block, c.text), c.error) << c.text;
  // Only the prefix is compared, which leaves the wording of the detail after it free.
  EXPECT_TRUE(error_of("chest", "a:").starts_with("Invalid raw NBT: "));
  std::string many = "items=[";
  // 257 entries are also far more than a chest has slots, so this message shows that the entry
  // limit is checked before the slot count.
  for (int i = 0; i < 257; ++i) many += i == 0 ? "stone" : ",stone";
  EXPECT_EQ(error_of("chest", many + "]"), "Too many item entries");
}

TEST(ContainerSpec, TableLookup) {
  EXPECT_EQ(container_spec::get_container_spec("minecraft:hopper")->slots, 5u);
  // A coloured shulker box resolves to the entry shared by all colours, so the id returned is not
  // the name asked for.
  EXPECT_EQ(container_spec::get_container_spec("black_shulker_box")->id, "shulker_box");
  // A known name under another namespace must not match, and the crafter is left out, which is why
  // items= on it is refused above.
  EXPECT_FALSE(container_spec::get_container_spec("other:chest"));
  EXPECT_FALSE(container_spec::get_container_spec("minecraft:crafter"));
}

}  // namespace
}  // namespace kelvara::utils::enhanced_nbt_parser
