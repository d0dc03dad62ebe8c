/*
 * Checks the option catalogue through its public functions, mostly with tables of literal input
 * and expected output. Decoding is tried at and just past the limits of the kinds, then releases,
 * encoding, key bindings that contain control characters, editor sections and the two prefix
 * families. An empty optional stands for a refusal throughout. The tests share no fixture or
 * state, so each can run alone.
 */
#include "tervane_core/game_settings/catalog.hpp"

#include <gtest/gtest.h>

namespace tervane_core::game_settings::catalog {
namespace {

using V = GameSettingValue;

struct DecodeCase {
  std::string_view key;
  std::string_view raw;
  std::optional<V> expected;
  // Being last, it can be left out of a row, which then runs against 1.20.4.
  std::string_view version = "1.20.4";
};

TEST(Catalog, decodes_each_kind_by_its_rules) {
  // Many rows sit right at a limit: "33" is one above the largest render distance, and the long
  // language code has 33 letters, one more than is accepted. "0.1234567" comes back rounded to six
  // decimals and "-0.0" without its sign. "Fov" shows that keys are case-sensitive.
  const DecodeCase cases[] = {
      {"fov", "0.0", V::integer(70)},
      {"fov", "1", V::integer(110)},
      {"fov", "-1", V::integer(30)},
      {"fov", "0.5", V::integer(90)},
      {"fov", "85", V::integer(85)},
      {"fov", "1.5", {}},
      {"fov", "120", {}},
      {"fov", "30.0000001", V::integer(30)},
      {"fov", "30.1", {}},
      {"gamma", "1.0", V::decimal("1")},
      {"gamma", "0.1234567", V::decimal("0.123457")},
      {"gamma", "0.0", V::decimal("0")},
      {"gamma", "-0.0", V::decimal("0")},
      {"gamma", "1.01", {}},
      {"gamma", "-0.1", {}},
      {"gamma", "NaN", {}},
      {"gamma", "inf", {}},
      // Beyond the range of a double: too small reads as zero, too large as an infinity.
      {"gamma", "1e-400", V::decimal("0")},
      {"gamma", "0.00012e-99999999999999999999", V::decimal("0")},
      {"fov", "-1e-400", V::integer(70)},
      {"gamma", "1e400", {}},
      {"gamma", "+.5", V::decimal("0.5")},
      {"chatVisibility", "2", V::integer(2)},
      {"chatVisibility", "3", {}},
      {"chatVisibility", "-1", {}},
      {"renderDistance", "  12 ", V::integer(12)},
      {"renderDistance", "+12", V::integer(12)},
      {"renderDistance", "33", {}},
      {"autoJump", "true", V::boolean(true)},
      {"autoJump", "True", {}},
      {"key_key.attack", "key.mouse.left", V::text("key.mouse.left")},
      {"key_key.attack", "\"key.mouse.left\"", V::text("key.mouse.left")},
      {"key_key.attack", "key.keyboard", {}},
      {"key_key.forward", "w", {}},
      {"lang", "\"en_us\"", V::text("en_us")},
      {"lang", "en-us", {}},
      {"lang", std::string_view("abcdefghijklmnopqrstuvwxyzabcdefg"), {}},
      {"simulationDistance", "10", {}, "1.17.1"},
      {"simulationDistance", "10", V::integer(10), "1.18"},
      {"soundCategory_ui", "0.5", {}, "1.21.5"},
      {"soundCategory_ui", "0.5", V::decimal("0.5"), "1.21.6"},
      {"soundCategory_master", "0.5", V::decimal("0.5"), "1.21"},
      {"soundCategory_master", "0.5", V::decimal("0.5"), "26.2.5"},
      {"unknownOption", "1", {}},
      {"Fov", "0", {}},
  };
  for (const auto& c : cases) {
    // All rows fail at this same line, so the message has to name the key, text and version.
    EXPECT_EQ(decode(c.key, c.raw, c.version), c.expected) << c.key << ":" << c.raw << " @" << c.version;
  }
}

TEST(Catalog, serves_only_the_supported_releases) {
  for (std::string_view version : {"1.15.2", "1.21.12", "26.0", "26.3.1", "26.4", "1.21.4.1", "24w10a", "1.21-pre1"}) {
    EXPECT_FALSE(decode("autoJump", "true", version)) << version;
  }
  for (std::string_view version : {"1.16", "1.21", "1.21.11", "26.1.9", "26.2.5", "26.3"}) {
    EXPECT_TRUE(decode("autoJump", "true", version)) << version;
  }
  EXPECT_EQ(release("1.21"), (Release{1, 21, 0}));
  // Each part goes through parse_integer, which allows one leading plus.
  EXPECT_EQ(release("+1.2.3"), (Release{1, 2, 3}));
  EXPECT_FALSE(release("1"));
  EXPECT_FALSE(release("1..2"));
  EXPECT_FALSE(release("1.+"));
  // This is 2 to the power of 32, one more than a 32-bit part can hold.
  EXPECT_FALSE(release("1.4294967296"));
}

TEST(Catalog, encodes_only_values_in_the_form_decoding_gives) {
  EXPECT_EQ(encode("fov", V::integer(31), "1.20.4"), "-0.975");
  EXPECT_EQ(decode("fov", "-0.975", "1.20.4"), V::integer(31));
  EXPECT_EQ(encode("fov", V::integer(70), "1.20.4"), "0");
  EXPECT_EQ(encode("fov", V::integer(110), "1.20.4"), "1");
  EXPECT_EQ(encode("fov", V::integer(90), "1.20.4"), "0.5");
  // (111 - 70) / 40 is 1.025, which lies between the two ranges decode_fov accepts.
  EXPECT_FALSE(encode("fov", V::integer(111), "1.20.4"));
  // Refused for its kind before any text is made, although "0.5" would be readable text for this
  // key.
  EXPECT_FALSE(encode("fov", V::decimal("0.5"), "1.20.4"));
  EXPECT_EQ(encode("gamma", V::decimal("0.5"), "1.20.4"), "0.5");
  // The number is the same, but decoding yields "0.5", and the comparison in encode is by form.
  EXPECT_FALSE(encode("gamma", V::decimal("0.50"), "1.20.4"));
  // Reading strips the quotes, so a value that holds them cannot come back equal.
  EXPECT_FALSE(encode("lang", V::text("\"en_us\""), "1.20.4"));
  EXPECT_FALSE(encode("simulationDistance", V::integer(10), "1.17.1"));

  EXPECT_TRUE(valid("autoJump", V::boolean(true)));
  // The text reads back as a boolean, which is not equal to a text value.
  EXPECT_FALSE(valid("autoJump", V::text("true")));
  EXPECT_FALSE(valid("notAnOption", V::boolean(true)));
}

// A binding is written back on one line of the file: one that the quoted form turns into a
// line break would add a line of its own (here setting the field of view) or a NUL byte.
TEST(Catalog, refuses_key_bindings_that_cannot_stay_on_one_line) {
  // In raw literals the backslash sequences stay as typed, so the line break or NUL appears when
  // decode reads the quoted text, which is the path under test.
  for (std::string_view raw : {R"("key.keyboard.space\nfov:1.0")", R"("key.keyboard.space\rfov:1.0")",
                               R"("key.keyboard.a\u0000")", R"("key.mouse.left\r\n")"}) {
    EXPECT_EQ(decode("key_key.jump", raw, "1.20.4"), std::nullopt) << raw;
  }
  // Here the line break is already in the value and no quotes are involved, so this covers the
  // plain path through decode.
  EXPECT_FALSE(encode("key_key.jump", V::text("key.keyboard.space\nfov:1.0"), "1.20.4"));
  // The explicit length of 15 keeps the NUL after the 14 visible characters; without it the string
  // would end before the NUL.
  EXPECT_FALSE(encode("key_key.jump", V::text(std::string("key.keyboard.a\0", 15)), "1.20.4"));
  // An escape for an ordinary letter is accepted, so it is the resulting character that counts and
  // not the use of an escape.
  EXPECT_EQ(decode("key_key.jump", R"("key.keyboard.\u0061")", "1.20.4"), V::text("key.keyboard.a"));
}

// The bare prefixes "key_", "soundCategory_" and "chat" are not catalogue keys, which shows that a
// section is given without a lookup.
TEST(Catalog, groups_follow_the_key) {
  EXPECT_EQ(game_setting_group("key_"), GameSettingGroup::Controls);
  EXPECT_EQ(game_setting_group("mouseSensitivity"), GameSettingGroup::Controls);
  EXPECT_EQ(game_setting_group("soundCategory_"), GameSettingGroup::Sound);
  EXPECT_EQ(game_setting_group("guiScale"), GameSettingGroup::Video);
  EXPECT_EQ(game_setting_group("chat"), GameSettingGroup::Chat);
  EXPECT_EQ(game_setting_group("highContrast"), GameSettingGroup::Accessibility);
  EXPECT_EQ(game_setting_group("somethingElse"), GameSettingGroup::General);
  EXPECT_EQ(message_id(GameSettingGroup::Sound), "preset-group-sound");
}

// The sound names are written out again here, so dropping or misspelling one in the catalogue
// makes this test fail.
TEST(Catalog, knows_the_sound_and_key_binding_families) {
  const char* sounds[] = {"master",  "music",  "record",  "weather", "block", "hostile",
                          "neutral", "player", "ambient", "voice",   "ui"};
  for (const char* sound : sounds) EXPECT_TRUE(find_setting(std::string("soundCategory_") + sound)) << sound;
  for (int slot = 1; slot <= 9; ++slot) EXPECT_TRUE(find_setting("key_key.hotbar." + std::to_string(slot)));
  // Names are compared whole, so "hotbar.1" does not let "hotbar.10" through.
  EXPECT_FALSE(find_setting("key_key.hotbar.10"));
  EXPECT_FALSE(find_setting("soundCategory_"));
  // ASSERT stops the test here if there is no kind, so the next line does not dereference an empty
  // optional.
  ASSERT_TRUE(game_setting_kind("mouseSensitivity"));
  EXPECT_EQ(game_setting_kind("mouseSensitivity")->scale, 200);
}

}  // namespace
}  // namespace tervane_core::game_settings::catalog
