/*
 * Checks trimming, validation, decoding and classification on byte strings chosen at the edges of
 * UTF-8 and of the White_Space set.
 */
#include "tervane_core/unicode.hpp"

#include <gtest/gtest.h>

namespace tervane_core::unicode {
namespace {

TEST(Unicode, TrimsTheWhiteSpaceSetAtBothEnds) {
  EXPECT_EQ(trim(" \t-Xmx2G\n"), "-Xmx2G");
  // U+3000 in front, U+00A0 and U+0085 behind: sequences of three and two bytes.
  EXPECT_EQ(trim("\xE3\x80\x80" "a b" "\xC2\xA0\xC2\x85"), "a b");
  EXPECT_EQ(trim("\xE2\x80\x8B" "x"), "\xE2\x80\x8B" "x");  // zero-width space is not White_Space
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim("x\xFF "), "x\xFF");
}

TEST(Unicode, DecodesAndClassifies) {
  EXPECT_TRUE(is_valid_utf8("caf\xC3\xA9"));
  // In order: a cut-off sequence, an overlong '/', the surrogate U+D800, U+110000 above the last
  // code point, and a byte UTF-8 never uses.
  for (std::string_view bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
    EXPECT_FALSE(is_valid_utf8(bad));
  }
  EXPECT_EQ(code_points("a\xFF\xC3\xA9"), (std::vector<char32_t>{U'a', U'\uFFFD', U'\u00E9'}));
  EXPECT_TRUE(is_control(U'\u0085'));
  EXPECT_FALSE(is_control(U'\u00A0'));
  EXPECT_TRUE(is_whitespace(U'\u2028'));
  std::string out;
  append_utf8(out, U'\U0001F600');
  EXPECT_EQ(out, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace tervane_core::unicode
