/*
 * Fixes the wording of key labels and the content of the key and language lists. The Choices tests
 * compare translated words, so their fixture applies English first and one test switches to
 * Simplified Chinese. The list tests check size, order and names without setting a language, since
 * tokens, codes and native language names do not come from the catalogue.
 */
#include "tervane_ui/game_settings/choices.hpp"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::game_settings::choices {
namespace {

class Choices : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so the switch to Chinese in one does not carry over into
  // another.
  void SetUp() override { i18n::apply_language(i18n::Language::English, {}); }
};

TEST_F(Choices, KeyLabelWordsEveryFormOfToken) {
  struct Case {
    const char* token;
    const char* words;
  };
  // Names that begin alike are told apart here: "left" is an arrow, "left.alt" a key with a side
  // and "left.bracket" a plain sign. The last three rows match no prefix and come back unchanged.
  const Case cases[] = {
      {"key.keyboard.unknown", "Not bound"},
      {"key.keyboard.space", "Space"},
      {"key.keyboard.left.bracket", "["},
      {"key.keyboard.right.bracket", "]"},
      {"key.keyboard.left", "\u2190"},
      {"key.keyboard.left.alt", "Left Alt"},
      {"key.keyboard.right.control", "Right Ctrl"},
      {"key.keyboard.keypad.decimal", "Keypad ."},
      {"key.keyboard.keypad.add", "Keypad +"},
      {"key.keyboard.keypad.7", "Keypad 7"},
      {"key.keyboard.f5", "F5"},
      {"key.keyboard.w", "W"},
      {"key.keyboard.grave.accent", "`"},
      {"key.keyboard.backslash", "\\"},
      {"key.mouse.left", "Left mouse button"},
      {"key.mouse.middle", "Middle mouse button"},
      {"key.mouse.8", "Mouse button 8"},
      {"-100", "-100"},
      {"", ""},
      {"KEY.KEYBOARD.A", "KEY.KEYBOARD.A"},
  };
  for (const Case& c : cases) EXPECT_EQ(key_label(c.token), c.words) << c.token;
}

TEST_F(Choices, LegendSpellsOutTheSpaceItIsNeverGiven) {
  // key_label answers space before it reaches legend, so legend has no row for it and falls back
  // to upper case.
  EXPECT_EQ(legend("space"), "SPACE");
  EXPECT_EQ(legend("page.down"), "Page Down");
  EXPECT_EQ(legend("ä"), "Ä");  // full Unicode upper case, not ASCII only
}

TEST_F(Choices, KeyWordsFollowTheLanguage) {
  i18n::apply_language(i18n::Language::SimplifiedChinese, {});
  EXPECT_EQ(key_label("key.keyboard.left.shift"), "左 Shift");
  EXPECT_EQ(key_label("key.mouse.4"), "鼠标按键 4");
}

TEST(KeyTokens, AllHundredAndFourteenInListOrderEachOnce) {
  auto tokens = key_tokens();
  ASSERT_EQ(tokens.size(), 114u);
  EXPECT_EQ(tokens.front(), "key.keyboard.a");
  // Each index is the sum of the groups before it: 26 letters, then 10 digits to 36, 40 named keys
  // to 76, 12 function keys to 88 and 10 keypad digits to 98.
  EXPECT_EQ(tokens[26], "key.keyboard.0");
  EXPECT_EQ(tokens[36], "key.keyboard.space");
  EXPECT_EQ(tokens[76], "key.keyboard.f1");
  EXPECT_EQ(tokens[88], "key.keyboard.keypad.0");
  EXPECT_EQ(tokens[98], "key.keyboard.keypad.add");
  EXPECT_EQ(tokens[112], "key.mouse.8");
  EXPECT_EQ(tokens.back(), "key.keyboard.unknown");
  // A set drops duplicates, so equal sizes mean that no token is listed twice.
  std::set<std::string> distinct(tokens.begin(), tokens.end());
  EXPECT_EQ(distinct.size(), tokens.size());
}

TEST(Languages, EightyFiveCodesInByteOrderNamedNatively) {
  auto codes = language_codes();
  ASSERT_EQ(codes.size(), 85u);
  EXPECT_EQ(codes.front(), "af_za");
  EXPECT_EQ(codes.back(), "zh_tw");
  EXPECT_TRUE(std::ranges::is_sorted(codes));
  struct Case {
    const char* code;
    const char* name;
  };
  const Case cases[] = {
      {"de_at", "Deutsch (Österreich)"},   {"de_de", "Deutsch (Deutschland)"}, {"en_gb", "English (UK)"},
      {"en_us", "English (US)"},           {"es_mx", "Español (México)"},      {"fil_ph", "Filipino"},
      {"ja_jp", "日本語"},                 {"lzh", "文言"},                    {"nl_be", "Vlaams"},
      {"nl_nl", "Nederlands"},             {"sr_sp", "Српски"},                {"zh_cn", "简体中文（中国大陆）"},
      {"zh_hk", "繁體中文（香港特別行政區）"}, {"zh_tw", "繁體中文（台灣）"},
      {"EN_US", "EN_US"},                  {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(language_label(c.code), c.name) << c.code;
  // A code without a name would come back as itself, so a different text shows that the code has
  // one.
  for (const auto& code : codes) EXPECT_NE(language_label(code), code) << code;
}

}  // namespace
}  // namespace tervane_ui::game_settings::choices
