/*
 * Pins the exact bytes the writer produces: text encoding and its length limit, the fallback for
 * roots that are not compounds, and a whole document. The last test also parses its expected
 * bytes, tying writer and reader to the same layout.
 */
#include "tervane_nbt/writer.hpp"

#include <string>

#include <gtest/gtest.h>

#include "tervane_nbt/reader.hpp"

namespace tervane_nbt {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes name_bytes(std::string_view text) {
  Bytes out;
  write_name(out, text);
  return out;
}

TEST(WriteName, EncodesUtf16UnitsInModifiedUtf8) {
  // The explicit size 3 keeps the embedded zero, which encodes as C0 80 and makes the length 4.
  EXPECT_EQ(name_bytes(std::string("a\0b", 3)), (Bytes{0x00, 0x04, 0x61, 0xC0, 0x80, 0x62}));
  // U+1F600 is written as its surrogate pair D83D DE00, three bytes each, not as four bytes of
  // UTF-8.
  EXPECT_EQ(name_bytes("\xF0\x9F\x98\x80"), (Bytes{0x00, 0x06, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}));
  EXPECT_EQ(name_bytes("\xC3\xA9"), (Bytes{0x00, 0x02, 0xC3, 0xA9}));
}

TEST(WriteName, CutsLongTextsAt65535Bytes) {
  std::string text(30000, 'x');
  for (int i = 0; i < 20000; ++i) text += "\xE2\x82\xAC";  // three bytes each
  // The text holds 90,000 bytes. After 30,000 of 'x', 35,535 remain, exactly 11,845 three-byte
  // characters, so the limit is filled completely.
  Bytes out = name_bytes(text);
  EXPECT_EQ(out.size(), 2u + 65535);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[1], 0xFF);
}

TEST(WriteName, NeverCutsInsideACharacter) {
  // One byte is left under the limit, so the three-byte character is dropped whole and the length
  // is 0xFFFE.
  std::string text(65534, 'x');
  text += "\xE2\x82\xAC";
  Bytes out = name_bytes(text);
  EXPECT_EQ(out.size(), 2u + 65534);
  EXPECT_EQ(out[1], 0xFE);
}

TEST(ToBytes, NonCompoundRootsBecomeEmptyCompounds) {
  EXPECT_EQ(to_bytes(Tag(std::int32_t{7})), (Bytes{0x0A, 0x00, 0x00, 0x00}));
  EXPECT_EQ(to_bytes(Tag()), (Bytes{0x0A, 0x00, 0x00, 0x00}));
}

TEST(ToBytes, WritesEntriesInByteOrderWithBigEndianNumbers) {
  Tag tag(Tag::Compound{
      {"b", Tag(std::int16_t{0x0102})}, {"a", Tag(Tag::List{Tag(1.0f)})}, {"\xC3\xA9", Tag(std::int8_t{1})}});
  // Entries come out as a, b, é although given as b, a, é; 0xC3 sorts after 'b' only when bytes
  // compare as unsigned.
  Bytes expected{0x0A, 0x00, 0x00, 0x09, 0x00, 0x01, 'a',  0x05, 0x00, 0x00, 0x00, 0x01, 0x3F, 0x80, 0x00,
                 0x00, 0x02, 0x00, 0x01, 'b',  0x01, 0x02, 0x01, 0x00, 0x02, 0xC3, 0xA9, 0x01, 0x00};
  EXPECT_EQ(to_bytes(tag), expected);
  EXPECT_EQ(parse(expected), tag);
}

}  // namespace
}  // namespace tervane_nbt
