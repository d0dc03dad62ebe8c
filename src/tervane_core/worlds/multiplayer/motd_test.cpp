/*
 * Checks the message parser by comparing the resulting runs with hand-written ones. Legacy strings
 * go in through `from_legacy` and JSON through the `from_json` helper, which parses and then walks
 * the tree from the top. Separate tests probe the depth limit, the character limit and the
 * splitting into lines at their edges.
 */
#include "tervane_core/worlds/multiplayer/motd.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

namespace tervane_core::worlds::multiplayer {
namespace {

constexpr std::uint32_t green = 0x55FF55;
constexpr std::uint32_t red = 0xFF5555;
const MotdStyle plain{};

MotdStyle style(std::optional<std::uint32_t> color, bool bold = false) {
  MotdStyle out;
  out.color = color;
  out.bold = bold;
  return out;
}

Motd from_json(std::string_view text) {
  auto value = tervane_json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  Motd motd;
  // Starts as the ping does, with the plain style at depth 0, which the depth test counts from.
  motd.walk(value->ref(), plain, 0);
  return motd;
}

// Braces do not protect commas inside a macro argument but a call's parentheses do, so this lets
// run lists stand inside EXPECT_EQ.
std::vector<MotdSpan> spans(std::initializer_list<MotdSpan> list) { return list; }

TEST(Motd, reads_legacy_codes) {
  struct Case {
    std::string_view text;
    std::vector<MotdSpan> spans;
  };
  // The escape takes exactly four hex digits, so the letter after it is the code. The later cases
  // cover an upper-case code, an unknown code with a trailing sign, and two codes in a row that
  // must leave no empty run.
  const std::vector<Case> cases = {
      {"\u00A7aHello \u00A7lWorld", spans({{"Hello ", style(green)}, {"World", style(green, true)}})},
      {"\u00A7cRed\u00A7rPlain", spans({{"Red", style(red)}, {"Plain", plain}})},
      {"\u00A7LBold", spans({{"Bold", style(std::nullopt, true)}})},
      {"a\u00A7zb\u00A7", spans({{"ab", plain}})},
      {"\u00A7l\u00A7rx", spans({{"x", plain}})},
  };
  for (const auto& c : cases) EXPECT_EQ(Motd::from_legacy(c.text).spans(), c.spans) << c.text;
}

TEST(Motd, walks_text_components) {
  struct Case {
    std::string_view json;
    std::vector<MotdSpan> spans;
  };
  // In these raw strings the escapes reach the JSON parser untouched. "Gold" fails on its capital
  // letter and keeps the plain colour, and the gold array joins "a" and "b" into one run because
  // both have the same style.
  const std::vector<Case> cases = {
      {R"("\u00a7aHello \u00a7lWorld")", spans({{"Hello ", style(green)}, {"World", style(green, true)}})},
      // A colour code clears the object's bold; reset returns to the object's style.
      {R"({"text": "\u00a7cRed\u00a7rPlain", "bold": true})",
       spans({{"Red", style(red)}, {"Plain", style(std::nullopt, true)}})},
      {R"({"text": "x", "color": "#1a2B3c"})", spans({{"x", style(0x1A2B3C)}})},
      {R"({"text": "x", "color": "#123"})", spans({{"x", plain}})},
      {R"({"text": "x", "color": "Gold"})", spans({{"x", plain}})},
      {R"([{"text": "a", "color": "gold"}, "b"])", spans({{"ab", style(0xFFAA00)}})},
      {R"({"text": 5, "bold": true})", spans({{"5", style(std::nullopt, true)}})},
      {R"({"text": null, "extra": ["e", true]})", spans({{"etrue", plain}})},
      {R"({"translate": "x", "extra": {"text": "one"}})", spans({{"one", plain}})},
      {R"(["a", {"text": "b"}, [], null])", spans({{"ab", plain}})},
  };
  for (const auto& c : cases) EXPECT_EQ(from_json(c.json).spans(), c.spans) << c.json;
}

TEST(Motd, values_deeper_than_the_limit_add_nothing) {
  // Each array gives its elements one more level: "d32" sits at depth 32, "d33" at 33.
  std::string nested = R"("deep")";
  for (int i = 0; i < 33; ++i) nested = "[" + nested + "]";
  EXPECT_TRUE(from_json(nested).empty());
  nested = R"("deep")";
  for (int i = 0; i < 32; ++i) nested = "[" + nested + "]";
  EXPECT_EQ(from_json(nested).spans(), spans({{"deep", plain}}));
  // The object sits at depth 0 and its extra element at 1, so 32 more arrays put the string at 33,
  // past the limit. The text "top" was added before that and stays.
  EXPECT_EQ(from_json(R"({"text":"top","extra":[)" + nested + "]}").spans(), spans({{"top", plain}}));
}

TEST(Motd, keeps_at_most_1024_characters) {
  Motd motd;
  motd.push(std::string(1100, 'x'), plain);
  // Bold text would have to form a second run, so a single run proves that nothing was added after
  // the limit.
  motd.push("more", style(std::nullopt, true));
  ASSERT_EQ(motd.spans().size(), 1u);
  EXPECT_EQ(motd.spans()[0].text.size(), 1024u);
  Motd wide;
  // Each é is two bytes but one character: 1023 and one more reach the limit, and the kept text
  // has 1025 bytes.
  wide.push(std::string(1023, 'x') + "\u00E9\u00E9", plain);
  EXPECT_EQ(wide.spans()[0].text, std::string(1023, 'x') + "\u00E9");
}

TEST(Motd, splits_lines_at_line_feeds) {
  EXPECT_EQ(Motd().lines().size(), 1u);
  // The line feed ends the plain run, so the red run must land on the second line without opening
  // a third.
  const auto two = Motd::from_legacy("one\n\u00A7ctwo").lines();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], spans({{"one", plain}}));
  EXPECT_EQ(two[1], spans({{"two", style(red)}}));
  const auto trailing = Motd::from_legacy("end\n").lines();
  ASSERT_EQ(trailing.size(), 2u);
  EXPECT_TRUE(trailing[1].empty());
}

}  // namespace
}  // namespace tervane_core::worlds::multiplayer
