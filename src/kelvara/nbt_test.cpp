/*
 * Tests the compound map and its values without any file input. The cases fix how numbers convert
 * between kinds, that views of other kinds stay empty, how keys are renamed, and that trips
 * through the tag library preserve content. They also pin down equality and deep copying, on which
 * comparing and editing whole trees depends.
 */
#include "kelvara/nbt.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace kelvara::nbt {
namespace {

NbtMap with(std::string_view key, NbtValue value) {
  NbtMap map;
  map.set_generic(key, std::move(value));
  return map;
}

TEST(NbtMapAccessors, NumbersConvertByTheFixedRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    NbtValue value;
    std::optional<std::int32_t> i32;
    std::optional<std::int64_t> i64;
    std::optional<bool> flag;
  };
  // The 32-bit result is the low half of the 64-bit view: 3e9 reads as 3000000000 - 2^32 =
  // -1294967296. A saturated 1e20 is 2^63 - 1, whose low half is all ones, hence -1; -1e20 is
  // -2^63, whose low half is 0. That last case is still true as a flag, so the flag follows the
  // full 64-bit view.
  const Case cases[] = {
      {"long -1", std::int64_t{-1}, -1, -1, true},
      {"long 2^32+1 wraps", std::int64_t{4294967297}, 1, 4294967297, true},
      {"long 2^31 wraps", std::int64_t{2147483648}, -2147483648, 2147483648, true},
      {"float 3e9", 3.0e9f, -1294967296, 3000000000, true},
      {"double 1e20 saturates", 1.0e20, -1, std::numeric_limits<std::int64_t>::max(), true},
      {"double -1e20 saturates", -1.0e20, 0, std::numeric_limits<std::int64_t>::min(), true},
      {"double 1e300", 1.0e300, -1, std::numeric_limits<std::int64_t>::max(), true},
      {"double NaN", nan, 0, 0, false},
      {"float -2.7 toward zero", -2.7f, -2, -2, true},
      {"float -0.9", -0.9f, 0, 0, false},
      {"double 0.5", 0.5, 0, 0, false},
      {"short 256", std::int16_t{256}, 256, 256, true},
      {"byte 0", std::int8_t{0}, 0, 0, false},
      {"int -1", std::int32_t{-1}, -1, -1, true},
      {"text is no number", "true", std::nullopt, std::nullopt, std::nullopt},
      {"int array is no number", NbtValue::IntArray{1}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    NbtMap map = with("k", c.value);
    EXPECT_EQ(map.get_i32("k"), c.i32) << c.name;
    EXPECT_EQ(map.get_i64("k"), c.i64) << c.name;
    EXPECT_EQ(map.get_bool("k"), c.flag) << c.name;
  }
  EXPECT_EQ(with("k", 0.1f).get_f64("k"), static_cast<double>(0.1f));
  // 2^53 + 1 has no exact double; the tie rounds to the even neighbour 2^53.
  EXPECT_EQ(with("k", std::int64_t{9007199254740993}).get_f64("k"), 9007199254740992.0);
  EXPECT_FALSE(NbtMap().get_i32("absent"));
}

TEST(NbtMapAccessors, KindsAreNeverConvertedForViews) {
  NbtMap map;
  map.set_i32("n", 5);
  map.set_generic("ints", NbtValue::IntArray{1, 2});
  EXPECT_FALSE(map.get_string("n"));
  EXPECT_EQ(map.get_list("ints"), nullptr);
  EXPECT_EQ(map.get_map("n"), nullptr);
  EXPECT_TRUE(map.has_key("ints"));
  // A setter replaces the value whatever its kind: "n" goes from int to compound and back to int.
  map.set_map("n", NbtMap());
  ASSERT_NE(map.get_map("n"), nullptr);
  map.set_i32("n", 1);
  EXPECT_EQ(map.get("n")->kind(), NbtValue::Kind::Int);
  EXPECT_TRUE(NbtMap().keys().empty());
}

TEST(NbtMapAccessors, RenameKey) {
  NbtMap map;
  map.set_i32("a", 1);
  map.set_i32("b", 2);
  // Renaming a key to itself must not lose the entry. Renaming onto an existing key replaces that
  // value, so "b" then holds 1, and an absent old key changes nothing.
  map.rename_key("a", "a");
  EXPECT_EQ(map.size(), 2u);
  map.rename_key("a", "b");
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map.get_i32("b"), 1);
  map.rename_key("absent", "c");
  EXPECT_EQ(map.size(), 1u);
}

TEST(NbtMapTags, CompoundsLeaveInByteOrderAndEqualityIgnoresOrder) {
  NbtMap inner;
  inner.set_i32("d", 1);
  inner.set_i32("c", 2);
  NbtMap first;
  first.set_i32("b", 1);
  first.set_map("a", inner);
  first.set_i32("B", 0);
  first.set_i32("ab", 0);
  NbtMap second;
  second.set_i32("ab", 0);
  second.set_i32("B", 0);
  second.set_map("a", inner);
  second.set_i32("b", 1);
  // The two maps were filled in opposite orders and have their own hash seeds, so equality cannot
  // lean on iteration order.
  EXPECT_EQ(first, second);

  std::vector<std::string> order;
  for (const auto& [key, value] : first.sorted_entries()) order.push_back(*key);
  // Byte order puts capitals before small letters, and a prefix before the longer key.
  EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "ab", "b"}));
  const tervane_nbt::Tag tag(first.to_tag_compound());
  EXPECT_EQ(tag, tervane_nbt::Tag(second.to_tag_compound()));
  EXPECT_EQ(NbtMap::from_tag_compound(*tag.get_if<tervane_nbt::Tag::Compound>()), first);
}

TEST(NbtValueEquality, KindsOrderAndNaNMatter) {
  EXPECT_NE(NbtValue(std::int32_t{1}), NbtValue(std::int64_t{1}));
  EXPECT_NE(NbtValue(NbtValue::List{std::int32_t{1}, std::int32_t{2}}),
            NbtValue(NbtValue::List{std::int32_t{2}, std::int32_t{1}}));
  const NbtValue nan(std::numeric_limits<float>::quiet_NaN());
  // The same object on both sides still differs, because the comparison reaches the IEEE rule for
  // NaN.
  EXPECT_NE(nan, nan);
  EXPECT_EQ(NbtValue(0.0), NbtValue(-0.0));
  NbtValue deep(with("k", NbtValue::List{NbtValue(with("x", "y"))}));
  NbtValue copy = deep;
  // Changes a string three levels down in the copy; had the copy shared a nested compound, `deep`
  // would have changed with it.
  copy.as_map()->get_list_mut("k")->front().as_map()->set_string("x", "z");
  EXPECT_NE(copy, deep);
}

}  // namespace
}  // namespace kelvara::nbt
