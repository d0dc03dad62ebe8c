/*
 * Pins down the character and UTF-8 helpers at their edges: multi-byte spaces, malformed
 * sequences, case folding beyond ASCII and replacements that contain what they replace.
 */
#include "tervane_text/characters.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "tervane_text/utf8.hpp"

namespace tervane_text {
namespace {

TEST(Characters, trims_the_white_space_set_at_both_ends) {
  EXPECT_EQ(trim(" \t-Xmx2G\n"), "-Xmx2G");
  // Three-byte and two-byte spaces are trimmed whole. The literal is split because a hex escape
  // would take the "a" as another digit.
  EXPECT_EQ(trim("\xE3\x80\x80"
                 "a b"
                 "\xC2\xA0\xC2\x85"),
            "a b");
  EXPECT_EQ(trim("\xE2\x80\x8B"
                 "x"),
            "\xE2\x80\x8B"
            "x");  // zero-width space is not White_Space
  EXPECT_EQ(trim("   "), "");
  // The space goes, then the invalid byte stops the trimming.
  EXPECT_EQ(trim("x\xFF "), "x\xFF");
}

TEST(Characters, decodes_and_classifies) {
  EXPECT_TRUE(is_valid_utf8("caf\xC3\xA9"));
  // ASCII is taken eight bytes at a time: a fault after or across such a run still counts.
  EXPECT_TRUE(is_valid_utf8("seventeen letters caf\xC3\xA9 and \xE2\x86\x92 more"));
  // In order: a cut-short sequence, an overlong slash, a surrogate, a value above U+10FFFF and a
  // byte UTF-8 never uses. Then faults around eight-byte runs: "eight le" fills one exactly, and
  // after "seven l" the two-byte character straddles the boundary.
  for (std::string_view bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "sixteen letters\xFF",
                               "eight le\xC3", "seven l\xC3\xA9\xC3 tail text", "a long ascii run \x80 then more"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
  EXPECT_EQ(code_points("a\xFF\xC3\xA9"), (std::vector<char32_t>{U'a', U'\uFFFD', U'\u00E9'}));
  // U+0085 lies inside the second control range, and U+00A0 is the first character after it.
  EXPECT_TRUE(is_control(U'\u0085'));
  EXPECT_FALSE(is_control(U'\u00A0'));
  EXPECT_TRUE(is_white_space(U'\u2028'));
  std::string out;
  append_utf8(out, U'\U0001F600');
  EXPECT_EQ(out, "\xF0\x9F\x98\x80");
}

TEST(Characters, blank_and_ascii_case) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \xE3\x80\x80\t"));
  EXPECT_FALSE(is_blank(" \xFF"));
  EXPECT_EQ(ascii_lower("Ab\xC3\x89Z"), "ab\xC3\x89z");
  EXPECT_TRUE(equals_ignoring_ascii_case("Windows", "wINDOWS"));
  // These are capital and small e with an acute accent; only A to Z are folded, so they differ.
  EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x89", "\xC3\xA9"));
}

TEST(Characters, replace_all_never_searches_what_it_put_in) {
  EXPECT_EQ(replace_all("natives-${arch}-${arch}", "${arch}", "64"), "natives-64-64");
  EXPECT_EQ(replace_all("aaa", "a", "aa"), "aaaaaa");
  // Matches do not overlap: four letters hold two pairs, not three.
  EXPECT_EQ(replace_all("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(replace_all("abc", "", "x"), "abc");
}

TEST(Utf8, lossy_conversion_replaces_each_maximal_bad_part_once) {
  const struct {
    std::string_view bytes;
    std::string_view text;
  } cases[] = {
      {"ok", "ok"},
      {"a\xFF", "a\xEF\xBF\xBD"},
      {"\xE2\x82", "\xEF\xBF\xBD"},  // a cut-short sequence is one character
      {"\xF0\x9F\x98x", "\xEF\xBF\xBDx"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong: each byte on its own
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"caf\xC3\xA9\xFF\xC3\xBC!", "caf\xC3\xA9\xEF\xBF\xBD\xC3\xBC!"},  // good text on both sides stays
      {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace tervane_text
