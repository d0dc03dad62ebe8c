/*
 * Checks the option words against the English catalogue, mostly through tables of inputs and
 * expected texts. Key names are tested in two steps, first the message id and then the label, so a
 * failure tells a wrong id from a missing message. The value table mixes fitting values with ones
 * the option's kind does not take, which must come back as their file text. Rounding has its own
 * test without the fixture, because it needs no language.
 */
#include "tervane_ui/game_settings/labels.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "tervane_ui/game_settings/table.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::game_settings::labels {
namespace {

class Labels : public ::testing::Test {
 protected:
  // The language is global and one test leaves it on Chinese, so it is set again before each test.
  void SetUp() override { i18n::apply_language(i18n::Language::English, {}); }
};

TEST_F(Labels, SettingLabelLooksUpTheNormalisedKeyAndFallsBackToTheKey) {
  struct Case {
    const char* key;
    const char* id;
    const char* label;
  };
  // The last three keys have no name in the catalogue and come back unchanged. "key_key" lacks the
  // full stop of the binding prefix, so it takes the underscore route and gives "key-key".
  const Case cases[] = {
      {"renderDistance", "preset-setting-renderdistance", "Render distance"},
      {"key_key.hotbar.1", "preset-setting-key-hotbar-1", "Hotbar 1"},
      {"key_key.swapOffhand", "preset-setting-key-swapoffhand", "Swap item with offhand"},
      {"soundCategory_master", "preset-setting-soundcategory-master", "Master volume"},
      {"key_key.", "preset-setting-key-", "key_key."},
      {"key_key", "preset-setting-key-key", "key_key"},
      {"modOption_X", "preset-setting-modoption-x", "modOption_X"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setting_message_id(c.key), c.id) << c.key;
    EXPECT_EQ(setting_label(c.key), c.label) << c.key;
  }
}

TEST_F(Labels, EveryKeyOfTheLineOrderHasANameInBothLanguages) {
  // Pins the size of the list, so adding or dropping a key fails here until the number is changed
  // too.
  ASSERT_EQ(table::line_order().size(), 77u);
  for (auto language : {i18n::Language::English, i18n::Language::SimplifiedChinese}) {
    i18n::apply_language(language, {});
    // A missing name shows up as the key itself, since that is the fallback of `setting_label`.
    for (std::string_view key : table::line_order()) EXPECT_NE(setting_label(key), key) << key;
  }
}

TEST_F(Labels, ValueLabelWordsEachKindAndFallsBackToTheFileText) {
  struct Case {
    const char* key;
    GameSettingValue value;
    const char* words;
  };
  // In the percentage rows the stored number is multiplied by the option's scale and then rounded:
  // 0.005 at scale 100 is 0.5, which becomes 1, and -0.005 becomes -1. "bright" and "nan" give no
  // percentage and keep their text. "EN_US" shows that language codes are matched with their case.
  const Case cases[] = {
      {"autoJump", GameSettingValue::boolean(true), "On"},
      {"someModFlag", GameSettingValue::boolean(false), "Off"},
      {"gamma", GameSettingValue::decimal("1.0"), "100%"},
      {"gamma", GameSettingValue::decimal("0.5"), "50%"},
      {"soundCategory_music", GameSettingValue::decimal("0.005"), "1%"},   // half away from zero
      {"mouseSensitivity", GameSettingValue::decimal("0.5"), "100%"},     // scale 200
      {"gamma", GameSettingValue::decimal("-0.005"), "-1%"},
      {"gamma", GameSettingValue::decimal("1e400"), "9223372036854775807%"},  // saturates
      {"gamma", GameSettingValue::decimal("bright"), "bright"},
      {"gamma", GameSettingValue::decimal("nan"), "nan"},
      {"gamma", GameSettingValue::integer(3), "3"},  // a kind the option does not take
      {"maxFps", GameSettingValue::integer(120), "120 FPS"},
      {"maxFps", GameSettingValue::integer(260), "Unlimited"},
      {"fov", GameSettingValue::integer(70), "70°"},
      {"guiScale", GameSettingValue::integer(3), "3"},
      {"guiScale", GameSettingValue::integer(0), "Auto"},
      {"mipmapLevels", GameSettingValue::integer(4), "4"},
      {"mipmapLevels", GameSettingValue::integer(0), "Off"},
      {"renderDistance", GameSettingValue::integer(1), "1 chunk"},
      {"simulationDistance", GameSettingValue::integer(12), "12 chunks"},
      {"chatVisibility", GameSettingValue::integer(1), "Commands only"},
      {"chatVisibility", GameSettingValue::integer(7), "7"},
      {"key_key.jump", GameSettingValue::text("key.keyboard.space"), "Space"},
      {"lang", GameSettingValue::text("en_us"), "English (US)"},
      {"lang", GameSettingValue::text("EN_US"), "EN_US"},
      {"unknownKey", GameSettingValue::text("anything"), "anything"},
      {"unknownKey", GameSettingValue::integer(-4), "-4"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_label(c.key, c.value), c.words) << c.key << " " << c.value.display();
}

TEST(RoundSaturating, HalvesAwayFromZeroAndHeldToSixtyFourBits) {
  constexpr auto top = std::numeric_limits<std::int64_t>::max();
  constexpr auto bottom = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(round_saturating(2.5), 3);
  EXPECT_EQ(round_saturating(-2.5), -3);
  EXPECT_EQ(round_saturating(2.49), 2);
  // Just above 2^63, which is about 9.22e18, so it has to saturate.
  EXPECT_EQ(round_saturating(9.3e18), top);
  EXPECT_EQ(round_saturating(std::numeric_limits<double>::infinity()), top);
  EXPECT_EQ(round_saturating(-std::numeric_limits<double>::infinity()), bottom);
  // Exactly the lowest 64-bit number: it is converted, not saturated, with the same result.
  EXPECT_EQ(round_saturating(-9223372036854775808.0), bottom);
  EXPECT_EQ(round_saturating(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST_F(Labels, GroupWordsNameEverySection) {
  EXPECT_EQ(group_label(GameSettingGroup::Controls), "Keys and mouse");
  EXPECT_EQ(group_label(GameSettingGroup::General), "Language");
  // The longer text has its own message, whose id is the group's id with "-detail" added.
  EXPECT_EQ(group_detail(GameSettingGroup::Sound), "Master volume and every sound category");
}

}  // namespace
}  // namespace tervane_ui::game_settings::labels
