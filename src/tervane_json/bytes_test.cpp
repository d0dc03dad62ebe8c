/*
 * Holds byte arrays to one behaviour whichever way they are read or written:
 * `std::vector<std::uint8_t>` goes through the virtual `read_bytes` and `bytes`, while a wrapper
 * type calls the base class versions directly. The two results are compared, so the base class
 * supplies the expected value and the outcomes need not be spelled out by hand.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_json {
namespace bytes_test {

// The same array read by the reader's general element-by-element way, as the yardstick.
struct GeneralBytes {
  std::vector<std::uint8_t> values;
};
// The qualified name skips virtual dispatch; plain `in.read_bytes` would run an override and
// compare it with itself.
void json_read(Tag<GeneralBytes>, Reader& in, GeneralBytes& out) { in.Reader::read_bytes(out.values); }
void json_write(Writer& out, const GeneralBytes& value) { out.Writer::bytes(value.values); }

std::string outcome(const std::expected<std::vector<std::uint8_t>, JsonError>& read) {
  // Failures become text too, so the two ways must refuse an input with the same message.
  if (!read) return "error: " + read.error().message();
  std::string text;
  for (auto value : *read) text += std::to_string(value) + " ";
  return text;
}
std::string outcome(const std::expected<GeneralBytes, JsonError>& read) {
  if (!read) return "error: " + read.error().message();
  std::string text;
  for (auto value : read->values) text += std::to_string(value) + " ";
  return text;
}

TEST(JsonBytes, ReadsEveryShapeAsTheGeneralReaderDoes) {
  const char* const texts[] = {
      "[]",
      "[0]",
      "[255]",
      "[0,1,9,10,99,100,199,255]",
      "[ 1, 2 ,3 ]",
      "[1,2, 3]",
      "[1,2,3,\n4]",
      "[256]",
      "[1,2,1000]",
      "[1,-1]",
      "[1,1.5]",
      "[1,1e2]",
      "[01]",
      "[1,00]",
      "[1,]",
      "[,1]",
      "[1",
      "[1,2",
      "[1 2]",
      "[1,\"a\"]",
      "[1,null]",
      "[1,[2]]",
      "{}",
      "\"x\"",
      "[9999999999999999999999]",
      "[1,2]x",
  };
  for (const char* text : texts) {
    EXPECT_EQ(outcome(read<std::vector<std::uint8_t>>(text)), outcome(read<GeneralBytes>(text))) << text;
  }
}

TEST(JsonBytes, WritesTheSameTextAsTheGeneralWriter) {
  std::vector<std::uint8_t> all;
  all.reserve(256);
  // An int counter, as a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int value = 0; value < 256; ++value) all.push_back(static_cast<std::uint8_t>(value));
  for (const auto& values : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{7}, all}) {
    EXPECT_EQ(*write_compact(values), *write_compact(GeneralBytes{values}));
    EXPECT_EQ(*write_pretty(values), *write_pretty(GeneralBytes{values}));
    auto back = read<std::vector<std::uint8_t>>(*write_compact(values));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, values);
  }
}

}  // namespace bytes_test
}  // namespace tervane_json
