/*
 * Pins the codec down by exact bytes: texts that must survive encoding and decoding, malformed
 * input that the strict decoder must refuse and the lenient one must replace, and the byte limit
 * of the append.
 */
#include "tervane_nbt/modified_utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tervane_nbt {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encode(std::string_view text) {
  Bytes out;
  append_modified_utf8(out, text);
  return out;
}

TEST(ModifiedUtf8, WellFormedTextsRoundTrip) {
  // The explicit length keeps the embedded NUL, at which the string would otherwise end. The last
  // text is U+10FFFF, the highest code point.
  const std::string texts[] = {"", "plain", std::string("a\0b", 3), "\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC",
                               "\xF0\x9F\x98\x80 grin", "\xF4\x8F\xBF\xBF"};
  for (const std::string& text : texts) {
    Bytes bytes = encode(text);
    EXPECT_EQ(bytes.size(), modified_utf8_length(text));
    auto back = decode_modified_utf8(bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, text);
  }
  EXPECT_EQ(encode(std::string("\0", 1)), (Bytes{0xC0, 0x80}));
  EXPECT_EQ(encode("\xF0\x9F\x98\x80"), (Bytes{0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}));
}

TEST(ModifiedUtf8, StrictDecodingAcceptsARawNulByte) {
  // The encoder writes NUL as C0 80, so decoding these bytes and encoding the text again gives
  // different bytes.
  EXPECT_EQ(*decode_modified_utf8(Bytes{'a', 0x00}), std::string("a\0", 2));
}

TEST(ModifiedUtf8, StrictDecodingRefusesMalformedBytes) {
  const Bytes cases[] = {
      {0x80},                    // stray continuation byte
      {'a', 0xC3},               // cut two-byte form
      {0xE2, 0x82},              // cut three-byte form
      {0xC1, 0x81},              // overlong 'A'
      {0xE0, 0x80, 0x80},        // overlong NUL in three bytes
      {0xED, 0xA0, 0xBD},        // high surrogate alone
      {0xED, 0xB8, 0x80, 'x'},   // low surrogate alone
      {0xED, 0xA0, 0xBD, 'x'},   // high surrogate followed by a plain character
      {0xF0, 0x9F, 0x98, 0x80},  // four-byte UTF-8 has no place in the format
      {0xFF},
  };
  for (const Bytes& bytes : cases) {
    EXPECT_FALSE(decode_modified_utf8(bytes)) << static_cast<int>(bytes[0]);
  }
  EXPECT_EQ(decode_modified_utf8(Bytes{'a', 'b', 0x80}).error(), "invalid modified UTF-8 byte at offset 2");
}

TEST(ModifiedUtf8, LenientDecodingReplacesWhatIsMalformed) {
  // The literal is split because the b would otherwise be read as another hex digit of the escape
  // before it.
  EXPECT_EQ(decode_modified_utf8_lenient(Bytes{'a', 0x80, 'b'}), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(decode_modified_utf8_lenient(Bytes{0xED, 0xA0, 0xBD}), "\xEF\xBF\xBD");
  EXPECT_EQ(decode_modified_utf8_lenient(Bytes{0xC0, 0x80, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}),
            std::string("\0\xF0\x9F\x98\x80", 5));
}

TEST(ModifiedUtf8, CutsAtCharacterBoundaries) {
  Bytes out;
  // The last character needs six bytes and only five are left after "ab", so none of it is
  // written.
  EXPECT_EQ(append_modified_utf8(out, "ab\xF0\x9F\x98\x80", 7), 2u);
  EXPECT_EQ(out, (Bytes{'a', 'b'}));
}

}  // namespace
}  // namespace tervane_nbt
