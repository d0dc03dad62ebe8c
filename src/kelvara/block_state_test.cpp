/*
 * Pins down how block states order, repeat and drop property pairs, as seen through text,
 * equality, hashing and a round trip through NBT.
 */
#include "kelvara/block_state.hpp"

#include <gtest/gtest.h>

namespace kelvara::block_state {
namespace {

using tervane_nbt::Tag;

TEST(BlockState, PropertiesKeepListOrderUntilSorted) {
  EXPECT_EQ(BlockState("minecraft:stone").text(), "minecraft:stone");
  BlockState stairs = BlockState("minecraft:oak_stairs").with_property("facing", "north").with_property("half", "top");
  EXPECT_EQ(stairs.text(), "minecraft:oak_stairs[facing=north,half=top]");
  BlockState reversed =
      BlockState("minecraft:oak_stairs").with_property("half", "top").with_property("facing", "north");
  EXPECT_NE(reversed, stairs);
  // Reading back sorts half, facing into facing, half, which is the order stairs was built in.
  EXPECT_EQ(*BlockState::from_nbt(reversed.to_nbt()), stairs);
  stairs.set_property("facing", "south");
  EXPECT_EQ(stairs.text(), "minecraft:oak_stairs[facing=south,half=top]");
  // Guards against a hash that looks at the name alone.
  EXPECT_NE(BlockStateHash{}(stairs), BlockStateHash{}(BlockState("minecraft:oak_stairs")));
}

TEST(BlockState, WithPropertiesSortsStablyAndKeepsRepeats) {
  BlockState s = BlockState("x").with_properties({{"b", "1"}, {"a", "2"}, {"b", "3"}});
  EXPECT_EQ(s.text(), "x[a=2,b=1,b=3]");
  EXPECT_EQ(s.get_property("b"), "1");
  const Tag tag = s.to_nbt();
  // The later b=3 replaces b=1 in the compound, although get_property above answers the first.
  EXPECT_EQ(*tag.at({"Properties", "b"}), Tag("3"));
  EXPECT_EQ(*BlockState::from_nbt(BlockState("minecraft:stone").to_nbt()), BlockState("minecraft:stone"));
  // The single entry is "Name"; no empty "Properties" compound is written.
  EXPECT_EQ(BlockState("minecraft:stone").to_nbt().get_if<Tag::Compound>()->size(), 1u);
}

TEST(BlockState, FromNbtDropsNonTextPropertiesAndNeedsAName) {
  // waterlogged is a byte here, not a string, so only facing survives.
  Tag tag(Tag::Compound{
      {"Name", Tag("minecraft:chest")},
      {"Properties", Tag(Tag::Compound{{"waterlogged", Tag(std::int8_t{1})}, {"facing", Tag("north")}})}});
  EXPECT_EQ(BlockState::from_nbt(tag)->text(), "minecraft:chest[facing=north]");
  auto missing = BlockState::from_nbt(Tag(Tag::Compound{}));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("Failed to get Name: "));
  // A "Name" of the wrong type is refused just as a missing one is.
  EXPECT_FALSE(BlockState::from_nbt(Tag(Tag::Compound{{"Name", Tag(std::int32_t{1})}})));
}

}  // namespace
}  // namespace kelvara::block_state
