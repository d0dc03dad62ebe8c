/*
 * Pins down the behaviour of the JSON layer from outside, through parse, read and the write
 * functions. The reader tests cover the nesting limit, the exact wording and position of syntax
 * errors, string escapes, number kinds and ranges, and repeated keys. The writer tests compare
 * whole texts and check that invalid UTF-8 is refused. The expected messages are compared
 * literally, so a change of wording in the reader shows up here.
 */
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tervane_json/json.hpp"
#include "tervane_json/record.hpp"

namespace tervane_json {
namespace {

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The innermost {} counts as a level, so a depth of 3 gives {"a":{"a":{}}}. The depth must be at
// least 1, or depth - 1 wraps around.
std::string nested_objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 1; i < depth; ++i) text += "{\"a\":";
  text += "{}";
  text += std::string(depth - 1, '}');
  return text;
}

TEST(JsonReader, nesting_stops_at_128_levels) {
  EXPECT_TRUE(parse(nested(127)).has_value());
  EXPECT_TRUE(parse(nested_objects(127)).has_value());
  auto deep = parse(nested(128));
  ASSERT_FALSE(deep.has_value());
  // Each bracket is one byte, so column 128 is the first bracket past the 127 levels allowed.
  EXPECT_EQ(deep.error().message(), "recursion limit exceeded at line 1 column 128");
  auto deep_objects = parse(nested_objects(128));
  ASSERT_FALSE(deep_objects.has_value());
  EXPECT_EQ(deep_objects.error().reason(), "recursion limit exceeded");
}

struct Flag {
  bool on = false;
};
Record<Flag> json_record(Tag<Flag>) { return Record<Flag>("struct Flag").field("on", &Flag::on); }

TEST(JsonReader, skipped_values_count_towards_the_nesting_limit) {
  // An unknown key is skipped, not read; its value must not smuggle a deeper nest past the
  // limit (the object itself is the first level).
  EXPECT_TRUE(read<Flag>("{\"on\":true,\"x\":" + nested(126) + "}").has_value());
  // The outer object and 127 arrays make 128 levels, one too many; with 126 arrays the total is
  // exactly 127.
  auto skipped = read<Flag>("{\"on\":true,\"x\":" + nested(127) + "}");
  ASSERT_FALSE(skipped.has_value());
  EXPECT_EQ(skipped.error().reason(), "recursion limit exceeded");
}

struct SyntaxCase {
  std::string text;
  std::string message;
};

class JsonSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(JsonSyntax, reports_the_fault_and_its_position) {
  auto value = parse(GetParam().text);
  ASSERT_FALSE(value.has_value()) << GetParam().text;
  EXPECT_EQ(value.error().message(), GetParam().message);
}

// Columns count bytes from 1 and name the byte at which the reader gave up: in "[1 2]" that is the
// 2, at column 4. When the text ends too early, the column is that of the last byte, so "[1"
// reports column 2 and the empty text column 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonSyntax,
    ::testing::Values(SyntaxCase{"{} x", "trailing characters at line 1 column 4"},
                      SyntaxCase{"{}\n\n  {}", "trailing characters at line 3 column 3"},
                      SyntaxCase{"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
                      SyntaxCase{"", "EOF while parsing a value at line 1 column 0"},
                      SyntaxCase{"[1,]", "trailing comma at line 1 column 4"},
                      SyntaxCase{"{\"a\":1,}", "trailing comma at line 1 column 8"},
                      SyntaxCase{"{\"a\" 1}", "expected `:` at line 1 column 6"},
                      SyntaxCase{"{1:2}", "key must be a string at line 1 column 2"},
                      SyntaxCase{"[1 2]", "expected `,` or `]` at line 1 column 4"},
                      SyntaxCase{"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
                      SyntaxCase{"[1", "EOF while parsing a list at line 1 column 2"},
                      SyntaxCase{"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
                      SyntaxCase{"\"abc", "EOF while parsing a string at line 1 column 4"},
                      SyntaxCase{"\"a\\qb\"", "invalid escape at line 1 column 4"},
                      SyntaxCase{"\"a\tb\"",
                                 "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
                      SyntaxCase{"\"\xFF\"", "invalid unicode code point at line 1 column 2"},
                      SyntaxCase{"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
                      SyntaxCase{"01", "invalid number at line 1 column 2"},
                      SyntaxCase{"1.", "EOF while parsing a value at line 1 column 2"},
                      SyntaxCase{"1e400", "number out of range at line 1 column 5"},
                      SyntaxCase{"tru", "EOF while parsing a value at line 1 column 3"},
                      SyntaxCase{"nul1", "expected ident at line 1 column 4"}));

TEST(JsonReader, reads_strings_with_escapes_and_utf8) {
  // The raw literal leaves the backslashes to the JSON reader. The surrogate pair d83d, de00 joins
  // to U+1F600, four bytes in UTF-8, and the escaped and the plain é both come out as C3 A9.
  auto text = read<std::string>(R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00é")");
  ASSERT_TRUE(text.has_value()) << text.error().message();
  EXPECT_EQ(*text, "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80\xC3\xA9");
}

TEST(JsonReader, numbers_keep_their_kind) {
  // The third number is the largest unsigned 64-bit value and the fourth is one more, which no
  // longer fits.
  auto value = parse("[0, -5, 18446744073709551615, 18446744073709551616, 1.5, 1e2, -0]");
  ASSERT_TRUE(value.has_value());
  ValueRef v = *value;
  EXPECT_EQ(v.at(0).as_u64(), 0u);
  EXPECT_EQ(v.at(1).as_i64(), -5);
  EXPECT_EQ(v.at(2).as_u64(), 18446744073709551615u);
  EXPECT_EQ(v.at(3).as_u64(), std::nullopt);  // beyond 64 bits: floating point
  EXPECT_EQ(v.at(4).as_double(), 1.5);
  // A number written with an exponent is floating point even when its value is whole.
  EXPECT_EQ(v.at(5).as_u64(), std::nullopt);
  // -0 is kept as floating point, since an integer would lose the sign.
  EXPECT_EQ(value->dump(), "[0,-5,18446744073709551615,1.8446744073709552e+19,1.5,100.0,-0.0]");
}

// Out of a double's range either way: the direction is the place of the leading digit plus the
// exponent, not the sign of the exponent alone.
TEST(JsonReader, numbers_past_the_range_of_a_double_overflow_or_underflow_by_size) {
  // A 1 followed by these zeros is 1e400. With e-10 it is still 1e390 and overflows, while with
  // e-800 it is 1e-400 and reads as 0. The other way round, 400 zeros after the point and then
  // 1e60 make 1e-341, below the smallest double.
  const std::string zeros(400, '0');
  struct Case {
    std::string text;
    std::optional<double> read;  // none: "number out of range"
  };
  for (const auto& [text, read] : std::vector<Case>{{"1e400", std::nullopt},
                                                    {"1" + zeros + "e-10", std::nullopt},
                                                    {"1" + zeros, std::nullopt},
                                                    {"-1" + zeros + ".5e-60", std::nullopt},
                                                    {"1e-400", 0.0},
                                                    {"0." + zeros + "1", 0.0},
                                                    {"0." + zeros + "1e60", 0.0},
                                                    {"1" + zeros + "e-800", 0.0}}) {
    // Qualified because the structured binding named read hides the function.
    auto value = tervane_json::read<double>(text);
    if (!read) {
      ASSERT_FALSE(value.has_value()) << text;
      // Only the start is compared, as the position differs from case to case.
      EXPECT_THAT(value.error().message(), ::testing::StartsWith("number out of range")) << text;
    } else {
      ASSERT_TRUE(value.has_value()) << text << ": " << value.error().message();
      EXPECT_EQ(*value, *read) << text;
    }
  }
}

TEST(JsonReader, values_keep_member_order_and_the_last_of_a_repeated_key) {
  auto value = parse(R"({"zeta": 1, "alpha": {"b": 2, "a": 3}, "zeta": 4})");
  ASSERT_TRUE(value.has_value());
  // The second zeta replaces the value 1 but stays in front of alpha, and the inner b stays before
  // a.
  EXPECT_EQ(value->dump(), R"({"zeta":4,"alpha":{"b":2,"a":3}})");
  ASSERT_EQ(value->size(), 2u);
  EXPECT_EQ(value->ref().key_at(1), "alpha");
  EXPECT_EQ(value->find("alpha")->find("a")->as_u64(), 3u);
  EXPECT_FALSE(value->find("missing").has_value());
}

TEST(JsonReader, big_objects_with_repeated_keys_keep_first_place_and_last_value) {
  std::string text = "{";
  // The comma after each member, the last included, lets the repeated k3 follow directly.
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k3\":99}";
  auto value = parse(text);
  ASSERT_TRUE(value.has_value());
  // The repeat adds no member: the count stays 40, and k3 keeps index 3 with the new value 99.
  EXPECT_EQ(value->size(), 40u);
  EXPECT_EQ(value->ref().key_at(3), "k3");
  EXPECT_EQ(value->ref().at(3).as_u64(), 99u);
}

TEST(JsonWriter, pretty_and_compact_forms_of_values) {
  auto value = parse(R"({"b":[],"a":{},"c":[1,{"d":"é\n"}],"e":null})");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(
      *write_pretty(*value),
      "{\n  \"b\": [],\n  \"a\": {},\n  \"c\": [\n    1,\n    {\n      \"d\": \"é\\n\"\n    }\n  ],\n  \"e\": null\n}");
  EXPECT_EQ(*write_compact(*value), R"({"b":[],"a":{},"c":[1,{"d":"é\n"}],"e":null})");
  // Only control characters below 0x20 are escaped, so 0x7F passes through as it is.
  EXPECT_EQ(*write_compact(std::string("\x01\x1f\x7f")), "\"\\u0001\\u001f\x7f\"");
}

TEST(JsonWriter, refuses_text_that_is_not_utf8) {
  // The byte FF never occurs in UTF-8. The text writer is tried here and the tree writer below,
  // through to_value.
  auto written = write_compact(std::string("a\xFF"));
  ASSERT_FALSE(written.has_value());
  EXPECT_THAT(written.error().message(), ::testing::HasSubstr("not valid UTF-8"));
  EXPECT_FALSE(to_value(std::string("a\xFF")).has_value());
}

}  // namespace
}  // namespace tervane_json
