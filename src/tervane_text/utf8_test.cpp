/*
 * Checks append_utf8 at the smallest and largest values of each encoded length, where a wrong
 * range limit would show.
 */
#include "tervane_text/utf8.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tervane_text {
namespace {

TEST(AppendUtf8, encodes_each_length_at_its_boundaries) {
  const struct {
    char32_t value;
    std::string bytes;
  } cases[] = {
      {U'\0', std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    // Starting from a filled string shows that the function appends and does not overwrite.
    std::string out = "x";
    append_utf8(out, c.value);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned>(c.value);
  }
}

}  // namespace
}  // namespace tervane_text
