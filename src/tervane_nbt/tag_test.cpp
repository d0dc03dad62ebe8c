/*
 * Pins down the link between a tag's stored type and its format id, and how lookups behave on
 * present, missing and unsuitable children.
 */
#include "tervane_nbt/tag.hpp"

#include <gtest/gtest.h>

namespace tervane_nbt {
namespace {

TEST(Tag, KindFollowsTheFormatIds) {
  EXPECT_EQ(Tag(std::int8_t{1}).kind(), Kind::Byte);
  EXPECT_EQ(Tag(std::int64_t{1}).kind(), Kind::Long);
  EXPECT_EQ(Tag(1.0).kind(), Kind::Double);
  EXPECT_EQ(Tag("text").kind(), Kind::String);
  EXPECT_EQ(Tag(Tag::List{}).kind(), Kind::List);
  EXPECT_EQ(Tag().kind(), Kind::Compound);
  // LongArray is the variant's last alternative, index 11, and ids count from 1.
  EXPECT_EQ(static_cast<int>(Tag(Tag::LongArray{}).kind()), 12);
}

TEST(Tag, GetAndAtFollowCompoundsOnly) {
  Tag root(Tag::Compound{
      {"Data", Tag(Tag::Compound{{"WorldGenSettings", Tag(Tag::Compound{{"seed", Tag(std::int64_t{42})}})},
                                 {"list", Tag(Tag::List{Tag(std::int32_t{1})})}})}});
  const Tag* seed = root.at({"Data", "WorldGenSettings", "seed"});
  ASSERT_NE(seed, nullptr);
  EXPECT_EQ(*seed->get_if<std::int64_t>(), 42);
  // An empty path gives the very same object, not a copy, hence the comparison of addresses.
  EXPECT_EQ(root.at({}), &root);
  EXPECT_EQ(root.at({"Data", "missing"}), nullptr);
  // Lists are not indexed by path: "0" finds nothing.
  EXPECT_EQ(root.at({"Data", "list", "0"}), nullptr);
  EXPECT_EQ(seed->get("anything"), nullptr);
  EXPECT_EQ(root.get("data"), nullptr);  // keys compare byte for byte
}

}  // namespace
}  // namespace tervane_nbt
