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

// Palettes kept in place and palettes grown out of it, copied, moved and reserved in every order,
// read back name for name.
TEST(Palette, GrowingCopyingAndMovingKeepTheNames) {
  const std::vector<std::string_view> names = {"minecraft:air", "", "b", "minecraft:deepslate_redstone_ore",
                                               "minecraft:plains", "minecraft:polished_blackstone_brick_stairs"};
  for (std::size_t n = 0; n <= names.size(); ++n) {
    for (std::size_t reserved : {0u, 1u, 3u, 20u}) {
      Palette palette;
      palette.reserve(reserved, reserved * 8);
      for (std::size_t i = 0; i < n; ++i) palette.push_back(names[i]);
      palette.reserve(n + 2, 100);
      const std::vector<std::string_view> expected(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(n));
      Palette copy = palette;
      Palette moved = std::move(copy);
      EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from palette is empty
      Palette assigned{"other"};
      assigned = moved;
      for (const Palette* p : {&palette, &moved, &assigned}) {
        EXPECT_EQ(std::vector<std::string_view>(p->begin(), p->end()), expected) << n << " " << reserved;
      }
      moved.push_back("minecraft:one_more_name_past_the_room");
      EXPECT_EQ(moved.back(), "minecraft:one_more_name_past_the_room");
      EXPECT_EQ(std::vector<std::string_view>(palette.begin(), palette.end()), expected);
    }
  }
}

// Names copied in one move from text that may be read past them, of every length around the
// move's 32 bytes, mixed with names copied as they are, filling palettes reserved short and long.
TEST(Palette, NamesFromReadableTextKeepTheirBounds) {
  std::string text(200, 'x');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  for (std::size_t reserved : {0u, 2u, 5u, 60u}) {
    Palette palette;
    palette.reserve(reserved, reserved * 24 + 32);
    std::vector<std::string> expected;
    for (std::size_t length = 0; length <= 40; ++length) {
      const std::string_view name = std::string_view(text).substr(length, length);
      palette.push_back(name, text.size() - length);
      expected.emplace_back(name);
      if (length % 3 == 0) {
        palette.push_back(name.substr(0, length / 2));
        expected.emplace_back(name.substr(0, length / 2));
      }
    }
    ASSERT_EQ(palette.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(palette[i], expected[i]) << reserved << " " << i;
  }
}

}  // namespace
}  // namespace tervane_anvil
