#include "tervane_anvil/palette.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_anvil {
namespace {

TEST(Palette, NamesKeepTheirBoundsAndCompareWhole) {
  Palette palette{"a", "", "minecraft:deepslate_diamond_ore"};
  palette.push_back("bc");
  ASSERT_EQ(palette.size(), 4u);
  EXPECT_EQ(palette[1], "");
  EXPECT_EQ(palette[2], "minecraft:deepslate_diamond_ore");
  EXPECT_EQ(palette.back(), "bc");
  EXPECT_EQ(std::vector<std::string_view>(palette.begin(), palette.end()),
            (std::vector<std::string_view>{"a", "", "minecraft:deepslate_diamond_ore", "bc"}));
  EXPECT_EQ(std::find(palette.begin(), palette.end(), "bc") - palette.begin(), 3);
  // The same text split otherwise is another palette.
  EXPECT_NE((Palette{"ab", "c"}), (Palette{"a", "bc"}));
  EXPECT_EQ((Palette{"ab", "c"}), (Palette{"ab", "c"}));
  palette.clear();
  EXPECT_TRUE(palette.empty());
}

}  // namespace
}  // namespace tervane_anvil
