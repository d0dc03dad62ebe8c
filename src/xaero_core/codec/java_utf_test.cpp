/*
 * Runs a table of byte sequences through the decoder and compares the exact UTF-8 result, covering
 * NUL, surrogate pairs, lone halves and broken sequences.
 */
#include "xaero_core/codec/java_utf.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace xaero_core::codec {
namespace {

TEST(DecodeJavaUtf, UnitsPairsAndReplacements) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  // The NUL rows pass a length of 1 because a plain literal would end at the zero byte and give
  // empty text. In the four-byte row neither F0 nor the bytes after it match an accepted lead
  // pattern, so each gives its own replacement.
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
    EXPECT_EQ(decode_java_utf(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace xaero_core::codec
