/*
 * Checks how a stored order is applied, how two entries trade places, and how the order file
 * survives damage and failed writes. The first two tests work on plain path lists without touching
 * the disk; the last one uses a temporary folder.
 */
#include "tervane_core/worlds/schematic_assets/order.hpp"

#include <gtest/gtest.h>

#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_assets {
namespace {

TEST(Order, ArrangePutsUnplacedSourcesBelowThePlacedOnes) {
  struct Case {
    Paths list;
    Paths order;
    Paths expected;
  };
  const std::vector<Case> cases{
      {{"m1.jar", "p1.zip", "p2.zip"}, {"p2.zip", "m1.jar"}, {"p1.zip", "p2.zip", "m1.jar"}},
      {{"a", "b"}, {}, {"a", "b"}},
      // An order entry that is gone is ignored; a repeated one keeps its first place.
      {{"a", "b", "c"}, {"gone", "c", "a", "c"}, {"b", "c", "a"}},
      {{"x/a", "b"}, {"x//a/"}, {"b", "x/a"}},
  };
  // In the last case `x//a/` in the order matches `x/a`, and the result keeps the list's spelling.
  for (const Case& c : cases) EXPECT_EQ(arrange(c.list, c.order), c.expected);
}

TEST(Order, SwappedExchangesTwoPresentEntries) {
  const Paths list{"A", "B", "C"};
  EXPECT_EQ(swapped(list, "C", "A"), (Paths{"C", "B", "A"}));
  EXPECT_EQ(swapped(list, "A", "A"), std::nullopt);
  EXPECT_EQ(swapped(list, "A", "D"), std::nullopt);
}

TEST(Order, IsWrittenPrettyAndReadsEmptyWhenDamaged) {
  tervane_testkit::TempDir dir("order");
  const auto file = dir.path() / "profiles" / "g" / "schematic-order.json";
  ASSERT_TRUE(write_order(file, {"/a/b.zip", "/c"}));
  EXPECT_EQ(tervane_testkit::file_contents(file), "[\n  \"/a/b.zip\",\n  \"/c\"\n]");
  EXPECT_EQ(read_order(file), (Paths{"/a/b.zip", "/c"}));
  // Respectively an object instead of an array, text after the array, and an entry that is not a
  // string.
  for (std::string_view damaged : {R"({"a":1})", R"(["a"] x)", "[1]"}) {
    testing::write_file(file, damaged);
    EXPECT_TRUE(read_order(file).empty()) << damaged;
  }
  EXPECT_FALSE(write_order(file, {"bad\xff"}));
  // A path with invalid UTF-8 fails the write and leaves the previous content, here the last
  // damaged text, in place.
  EXPECT_EQ(tervane_testkit::file_contents(file), "[1]");
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_assets
