/*
 * Holds the decoders and encoders of the game's modified UTF-8 to literal byte sequences. The
 * lenient decoder must give an exact text for broken input, while the strict one must refuse it
 * and name an offset. Encoded text is also fed back through a decoder, so the two directions are
 * checked against each other. The tests share no state and build their own buffers.
 */
#include "tervane_text/modified_utf8.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace tervane_text {
namespace {

// The pair ED A0 BD, ED B8 80 holds the units D83D and DE00, which join as 0x10000 + (0x3D << 10)
// + 0x200 = U+1F600, the character F0 9F 98 80 spells in standard UTF-8.
TEST(ModifiedUtf8, decodes_units_pairs_and_replacements) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  // Joined once per expected replacement, so a wrong number of U+FFFD fails as surely as a wrong
  // character.
  const std::string fffd = "\xEF\xBF\xBD";
  std::vector<Case> cases = {
      {{'a', 'b'}, "ab"},
      {{0x00}, std::string("\0", 1)},
      {{0xC0, 0x80}, std::string("\0", 1)},
      {{0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, "\xF0\x9F\x98\x80"},
      {{0xED, 0xA0, 0xBD}, fffd},
      {{0xED, 0xA0, 0xBD, 'x'}, fffd + "x"},
      {{0xED, 0xB8, 0x80}, fffd},        // low surrogate alone
      {{0xED, 0xA0, 0xBD, 0x80}, fffd},  // waiting high dropped with the bad byte
      // Standard four-byte UTF-8 from other tools reads as its character; broken forms do not.
      {{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},
      {{'a', 0xF0, 0x9F, 0x98, 0x80, 'b'},
       "a\xF0\x9F\x98\x80"
       "b"},
      {{0xED, 0xA0, 0xBD, 0xF0, 0x9F, 0x98, 0x80}, fffd + "\xF0\x9F\x98\x80"},
      {{0xF0, 0x9F, 0x98}, fffd + fffd + fffd},
      {{0xF0, 0x80, 0x80, 0x80}, fffd + fffd + fffd + fffd},  // overlong
      {{0xF4, 0x90, 0x80, 0x80}, fffd + fffd + fffd + fffd},  // past U+10FFFF
      {{0xE2, 0x82}, fffd + fffd},                            // lead byte cut short
      {{0xC3, 0xA9}, "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_modified_utf8(c.bytes), c.text);
  }
}

TEST(ModifiedUtf8, encodes_nul_and_astral_characters_as_the_game_does) {
  std::vector<std::uint8_t> out;
  // The length 9 is needed because a view made from the bare literal would end at the NUL: 1 + 1 +
  // 2 + 4 bytes of characters and one bad byte.
  append_modified_utf8(out, std::string_view("a\0\xC3\xA9\xF0\x9F\x98\x80\xFF", 9));
  const std::vector<std::uint8_t> expected{'a',  0xC0, 0x80, 0xC3, 0xA9, 0xED, 0xA0,
                                           0xBD, 0xED, 0xB8, 0x80, 0xEF, 0xBF, 0xBD};
  EXPECT_EQ(out, expected);
  // The first 11 bytes (1 + 2 + 2 + 6) leave out the replacement, which would read back as U+FFFD
  // and not as the original FF.
  EXPECT_EQ(decode_modified_utf8(std::span(out).first(11)), std::string("a\0\xC3\xA9\xF0\x9F\x98\x80", 8));
}

TEST(ModifiedUtf8, strict_decoding_reads_what_the_game_writes) {
  const std::string texts[] = {"",
                               "plain",
                               std::string("a\0b", 3),
                               "\xC3\xA9t\xC3\xA9",
                               "\xE2\x82\xAC",
                               "\xF0\x9F\x98\x80 grin",
                               "\xF4\x8F\xBF\xBF"};
  for (const std::string& text : texts) {
    std::vector<std::uint8_t> bytes;
    append_modified_utf8(bytes, text);
    EXPECT_EQ(bytes.size(), modified_utf8_length(text));
    auto back = decode_modified_utf8_strict(bytes);
    // Must stop the test here, since the next line reads the value, which a failed result does not
    // have.
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, text);
  }
  // A bare 00 byte is accepted as NUL too, although the encoder writes C0 80.
  EXPECT_EQ(*decode_modified_utf8_strict(std::vector<std::uint8_t>{'a', 0x00}), std::string("a\0", 2));
}

TEST(ModifiedUtf8, strict_decoding_refuses_malformed_bytes) {
  const std::vector<std::uint8_t> cases[] = {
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
  for (const auto& bytes : cases) {
    EXPECT_FALSE(decode_modified_utf8_strict(bytes)) << static_cast<int>(bytes[0]);
  }
  EXPECT_EQ(decode_modified_utf8_strict(std::vector<std::uint8_t>{'a', 'b', 0x80}).error(),
            "invalid modified UTF-8 byte at offset 2");
  EXPECT_EQ(decode_modified_utf8_strict(std::vector<std::uint8_t>{0xED, 0xB8, 0x80}).error(),
            "unpaired surrogate in modified UTF-8 at offset 0");
}

TEST(ModifiedUtf8, bounded_encoding_stops_at_a_character_boundary) {
  std::vector<std::uint8_t> out;
  // The two letters take 2 bytes and the last character needs 6, so 8 would pass the limit of 7
  // and none of its bytes are written.
  EXPECT_EQ(append_modified_utf8_within(out, "ab\xF0\x9F\x98\x80", 7), 2u);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{'a', 'b'}));
  // `out` already holds two bytes, so this shows that the limit counts what the call appends and
  // that an exact fit is allowed.
  EXPECT_EQ(append_modified_utf8_within(out, "\xF0\x9F\x98\x80", 6), 6u);
}

}  // namespace
}  // namespace tervane_text
