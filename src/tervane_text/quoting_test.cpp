/*
 * Compares the output of quoted and character_literal with the exact characters a reader should
 * see.
 */
#include "tervane_text/quoting.hpp"

#include <gtest/gtest.h>

namespace tervane_text {
namespace {

TEST(Quoting, EscapesQuotesControlsAndCombiningMarksInAText) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  // Raw strings show the backslashes just as they are printed. Rows that expect real UTF-8 bytes
  // use ordinary literals, since a raw string would keep \xC3 as four characters.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"", R"("")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"it's", R"("it's")"},
      {std::string_view("\0\t\r\n", 4), R"("\0\t\r\n")"},
      {"\x01\x7f", R"("\u{1}\u{7f}")"},
      {"\xC2\x85", R"("\u{85}")"},           // a C1 control
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},    // precomposed: as it is
      {"cafe\xCC\x81", R"("cafe\u{301}")"},  // combining acute accent
      {"a\xE2\x80\x8B"
       "b",
       R"("a\u{200b}b")"},  // zero-width space, a format character
      {"\xE5\x90\x8D \xF0\x9F\x94\x91", "\"\xE5\x90\x8D \xF0\x9F\x94\x91\""},
      {"bad\xFF", "\"bad\xEF\xBF\xBD\""},  // not UTF-8: U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(quoted(c.text), c.shown) << c.shown;
}

TEST(Quoting, WritesACharacterLiteralBetweenSingleQuotes) {
  EXPECT_EQ(character_literal(U'-'), "'-'");
  EXPECT_EQ(character_literal(U'\t'), R"('\t')");
  EXPECT_EQ(character_literal(U'\''), R"('\'')");
  // Only the surrounding quote is escaped, so a double quote stays bare here, as the apostrophe in
  // "it's" does above.
  EXPECT_EQ(character_literal(U'"'), R"('"')");
  EXPECT_EQ(character_literal(U'\\'), R"('\\')");
  EXPECT_EQ(character_literal(U'\0'), R"('\0')");
  EXPECT_EQ(character_literal(U'\u0301'), R"('\u{301}')");
  // A precomposed letter is printable and no mark, so it stays, unlike U+0301.
  EXPECT_EQ(character_literal(U'\u00e9'), "'\xC3\xA9'");
}

}  // namespace
}  // namespace tervane_text
