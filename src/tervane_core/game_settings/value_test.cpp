/*
 * Checks how values are rounded, compared, shown and turned into JSON. The fraction cases run from
 * a table in which an empty text stands for a refusal; the JSON tests check writing and reading
 * separately and then feed in malformed forms.
 */
#include "tervane_core/game_settings/value.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"
#include "tervane_text/format.hpp"

namespace tervane_core::game_settings {
namespace {

TEST(GameSettingValue, fraction_rounds_to_six_places_and_refuses_outside_zero_to_one) {
  struct Case {
    double x;
    std::optional<std::string> text;
  };
  // 0.1234565 scales to about 123456.5 and rounds up to 123457; 0.0000004 scales to 0.4 and falls
  // to 0. 1.0000001 is refused although it would round to 1.
  const Case cases[] = {
      {0.5, "0.5"},
      {0.1234565, "0.123457"},
      {1, "1"},
      {0.0000004, "0"},
      {-0.0, "0"},
      {0.000001, "0.000001"},
      {1.0000001, {}},
      {-0.000001, {}},
      {std::numeric_limits<double>::infinity(), {}},
      {std::nan(""), {}},
  };
  for (const auto& c : cases) {
    auto value = GameSettingValue::fraction(c.x);
    if (!c.text) {
      EXPECT_FALSE(value) << c.x;
      continue;
    }
    // Stops before the dereference below if no value came back.
    ASSERT_TRUE(value) << c.x;
    EXPECT_EQ(*value, GameSettingValue::decimal(*c.text)) << c.x;
  }
}

TEST(GameSettingValue, display_and_equality_follow_the_variant_and_exact_text) {
  EXPECT_EQ(GameSettingValue::integer(-12).display(), "-12");
  EXPECT_EQ(GameSettingValue::boolean(false).display(), "false");
  EXPECT_EQ(GameSettingValue::decimal("0.50").display(), "0.50");
  EXPECT_EQ(fmt::format("{}", GameSettingValue::decimal("0.25")), "0.25");
  EXPECT_NE(GameSettingValue::decimal("0.5"), GameSettingValue::decimal("0.50"));
  // The same characters in another variant are another value.
  EXPECT_NE(GameSettingValue::decimal("1"), GameSettingValue::text("1"));
  EXPECT_NE(GameSettingValue::integer(1), GameSettingValue::decimal("1"));
}

TEST(GameSettingValue, json_form_is_one_member_named_by_the_variant) {
  EXPECT_EQ(*tervane_json::write_compact(GameSettingValue::integer(-5)), R"({"Integer":-5})");
  EXPECT_EQ(*tervane_json::write_compact(GameSettingValue::decimal("0.5")), R"({"Decimal":"0.5"})");
  EXPECT_EQ(*tervane_json::read<GameSettingValue>(R"({"Text":"en_us"})"), GameSettingValue::text("en_us"));
  EXPECT_EQ(*tervane_json::read<GameSettingValue>(R"({"Boolean":true})"), GameSettingValue::boolean(true));

  // In turn: a string for a number, two members, a bare name, an unknown name and no member.
  for (const char* bad :
       {R"({"Integer":"5"})", R"({"Boolean":true,"Text":"x"})", R"("Boolean")", R"({"Float":1})", R"({})"}) {
    EXPECT_FALSE(tervane_json::read<GameSettingValue>(bad)) << bad;
  }
}

TEST(GameSettingValue, values_map_is_ordered_by_key_bytes) {
  ValuesMap values{
      {"b", GameSettingValue::integer(1)}, {"a", GameSettingValue::integer(2)}, {"B", GameSettingValue::integer(3)}};
  // The byte of B (0x42) is below that of a (0x61), so capitals come first.
  EXPECT_EQ(*tervane_json::write_compact(values), R"({"B":{"Integer":3},"a":{"Integer":2},"b":{"Integer":1}})");
}

}  // namespace
}  // namespace tervane_core::game_settings
