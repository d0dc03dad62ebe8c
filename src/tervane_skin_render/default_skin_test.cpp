/*
 * Checks the id hash and the skin it leads to with a table of worked cases, then the texts that
 * must give no hash.
 */
#include "tervane_skin_render/default_skin.hpp"

#include <gtest/gtest.h>

namespace tervane_skin_render {
namespace {

TEST(DefaultSkin, TheIdHashPicksOneOfEighteenSkins) {
  const struct {
    std::string_view id;
    std::int32_t hash;
    std::size_t index;
    std::string_view character;
    bool slim;
  } cases[] = {
      {"00000000000000000000000000000000", 0, 0, "alex", true},
      {"00000000000000010000000000000000", 1, 1, "ari", true},
      {"000000000000000000000000ffffffff", -1, 17, "zuri", false},
      {"80000000000000000000000000000000", -2147483647 - 1, 16, "sunny", false},
      {"000000000000000000000000000000FF", 255, 3, "kai", true},
      {"+0000000000000010000000000000000", 1, 1, "ari", true},
  };
  // For example, the id starting with 8 hashes to -2147483648; its remainder by 18 is -2, which
  // becomes 16, the wide skin of character 7. 255 leaves 3, a slim one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto hash = default_skin_hash(c.id);
    ASSERT_TRUE(hash);
    EXPECT_EQ(*hash, c.hash);
    DefaultSkin skin = default_skin(*hash);
    EXPECT_EQ(skin.index, c.index);
    EXPECT_EQ(skin.character, c.character);
    EXPECT_EQ(skin.slim, c.slim);
  }
}

TEST(DefaultSkin, OnlyThirtyTwoDigitsHash) {
  // Refused are wrong lengths, dashes, a letter past f and a plus sign anywhere but first.
  for (std::string_view text : {"", "0000000000000000000000000000000", "00000000-0000-0000-0000-000000000000",
                                "g0000000000000000000000000000000", "0+000000000000000000000000000000"})
    EXPECT_FALSE(default_skin_hash(text)) << text;
}

}  // namespace
}  // namespace tervane_skin_render
