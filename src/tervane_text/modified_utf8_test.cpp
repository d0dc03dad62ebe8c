#include "tervane_text/modified_utf8.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tervane_text {
namespace {

TEST(ModifiedUtf8, decodes_units_pairs_and_replacements) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  std::vector<Case> cases = {
      {{'a', 'b'}, "ab"},
      {{0x00}, std::string("\0", 1)},
      {{0xC0, 0x80}, std::string("\0", 1)},
      {{0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, "\xF0\x9F\x98\x80"},
      {{0xED, 0xA0, 0xBD}, fffd},
      {{0xED, 0xA0, 0xBD, 'x'}, fffd + "x"},
      {{0xED, 0xB8, 0x80}, fffd},                       // low surrogate alone
      {{0xED, 0xA0, 0xBD, 0x80}, fffd},                 // waiting high dropped with the bad byte
      {{0xF0, 0x9F, 0x98, 0x80}, fffd + fffd + fffd + fffd},
      {{0xE2, 0x82}, fffd + fffd},                      // lead byte cut short
      {{0xC3, 0xA9}, "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_modified_utf8(c.bytes), c.text);
  }
}

TEST(ModifiedUtf8, encodes_nul_and_astral_characters_as_the_game_does) {
  std::vector<std::uint8_t> out;
  append_modified_utf8(out, std::string_view("a\0\xC3\xA9\xF0\x9F\x98\x80\xFF", 9));
  const std::vector<std::uint8_t> expected{'a', 0xC0, 0x80, 0xC3, 0xA9, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80,
                                           0xEF, 0xBF, 0xBD};
  EXPECT_EQ(out, expected);
  EXPECT_EQ(decode_modified_utf8(std::span(out).first(11)), std::string("a\0\xC3\xA9\xF0\x9F\x98\x80", 8));
}

}  // namespace
}  // namespace tervane_text
