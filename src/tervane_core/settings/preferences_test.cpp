/*
 * Pins the JSON form of the preferences: what reads, what is refused and what is written. The
 * tests read small texts through `tervane_json::read`, some as the whole `Preferences` and some as
 * one inner record, and compare the result with values built in code. Writing is checked against
 * exact text and by reading the written text back. They share no state, so each test stands alone.
 */
#include "tervane_core/settings/preferences.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_core::settings {
namespace {

// A failed read holds no record, so the first two comparisons also check that the text was
// accepted.
TEST(Preferences, EmptyObjectsReadAsDefaults) {
  EXPECT_EQ(tervane_json::read<Preferences>("{}"), Preferences{});
  EXPECT_EQ(tervane_json::read<Preferences>(R"({"look": {}, "discover": {}, "translation": {}})"), Preferences{});
  const Preferences defaults;
  EXPECT_EQ(defaults.appearance, Appearance::System);
  EXPECT_EQ(defaults.after_launch, AfterLaunch::Keep);
  EXPECT_TRUE(defaults.foreground_after_exit());
  EXPECT_EQ(defaults.look.scale_percent(), 100);
  EXPECT_EQ(defaults.look.wallpaper, WallpaperChoice::world());
}

TEST(Preferences, DefaultsAreWrittenWithEveryKey) {
  const auto text = tervane_json::write_compact(Preferences{});
  ASSERT_TRUE(text);
  // The whole text is compared, so this fixes key order and the nulls of unset values; a new,
  // renamed or moved key has to be changed here too.
  EXPECT_EQ(*text, R"({"translation":{"enabled":false,"provider":"microsoft_edge"},"appearance":"system",)"
                   R"("after_launch":"keep","foreground_on_exit":null,"motion":"system","language":"system",)"
                   R"("look":{"light_theme":null,"dark_theme":null,"sans_font":null,"mono_font":null,)"
                   R"("cjk_font":null,"font_scale":null,"wallpaper":null},"library_sort":0,)"
                   R"("library_loader":0,"discover":{"advanced_exclusions":[],"advanced_open":false,)"
                   R"("photosensitivity_warning_dismissed":false,"hide_installed_modpacks":false,)"
                   R"("source":null}})");
}

TEST(Preferences, WallpaperForms) {
  // The marker is matched by exact case: "bare" means no wallpaper, while "Bare" is a picture's
  // path.
  const std::pair<std::string_view, WallpaperChoice> cases[] = {
      {R"({"wallpaper": null})", WallpaperChoice::world()},
      {R"({"wallpaper": "bare"})", WallpaperChoice::bare()},
      {R"({"wallpaper": "Bare"})", WallpaperChoice::picture_at("Bare")},
      {R"({"wallpaper": "/p/w.png"})", WallpaperChoice::picture_at("/p/w.png")},
  };
  for (const auto& [text, expected] : cases) {
    const auto look = tervane_json::read<LookPreferences>(text);
    ASSERT_TRUE(look) << text;
    EXPECT_EQ(look->wallpaper, expected) << text;
  }
  // A number is neither null nor text, so no wallpaper form takes it.
  EXPECT_FALSE(tervane_json::read<LookPreferences>(R"({"wallpaper": 3})"));

  // A picture named exactly "bare" comes back as no wallpaper.
  LookPreferences look;
  look.wallpaper = WallpaperChoice::picture_at("bare");
  EXPECT_EQ(tervane_json::read<LookPreferences>(*tervane_json::write_compact(look))->wallpaper,
            WallpaperChoice::bare());
}

TEST(Preferences, ScaleInEffect) {
  // A stored 0 is clamped to 85 like any small number; it does not count as unset, which gives
  // 100.
  const std::pair<std::optional<std::uint16_t>, std::uint16_t> cases[] = {
      {std::nullopt, 100}, {50, 85}, {0, 85}, {115, 115}, {200, 130}, {65535, 130},
  };
  for (const auto& [stored, effect] : cases) {
    LookPreferences look;
    look.font_scale = stored;
    EXPECT_EQ(look.scale_percent(), effect);
  }
  // The stored value stays as it was.
  const auto look = tervane_json::read<LookPreferences>(R"({"font_scale": 200})");
  // Clamping happens only in `scale_percent()`: 200 stays stored while 130 is in effect.
  EXPECT_EQ(look->font_scale, 200);
}

TEST(Preferences, UnreadableValues) {
  // 256 and -1 do not fit the 8-bit sort, nor 70000 the 16-bit scale. Null is refused where the
  // field is not optional.
  for (std::string_view bad : {
           R"({"library_sort": 256})",
           R"({"library_sort": -1})",
           R"({"appearance": "Dark"})",
           R"({"motion": null})",
           R"({"appearance": "dark", "appearance": "light"})",
           R"({"look": {"font_scale": 70000}})",
           R"({"discover": {"advanced_exclusions": null}})",
       }) {
    EXPECT_FALSE(tervane_json::read<Preferences>(bad)) << bad;
  }
  const auto unknown =
      tervane_json::read<Preferences>(R"({"look": {"accent": "red", "font_scale": 85}, "future": [1]})");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->look.font_scale, 85);
  // A skipped key is not remembered, so writing the record drops it.
  EXPECT_EQ(tervane_json::write_compact(*unknown)->find("accent"), std::string::npos);
}

TEST(Preferences, PositionalFormIsRead) {
  // Values go by position, so "Inter" lands in the third field, and the fields after the array's
  // end keep their defaults.
  const auto look = tervane_json::read<LookPreferences>(R"(["Paper", null, "Inter"])");
  ASSERT_TRUE(look) << look.error().message();
  EXPECT_EQ(look->light_theme, "Paper");
  EXPECT_EQ(look->sans_font, "Inter");
  EXPECT_EQ(look->wallpaper, WallpaperChoice::world());

  const auto discover = tervane_json::read<DiscoverPreferences>(R"([["archived"], true])");
  ASSERT_TRUE(discover) << discover.error().message();
  EXPECT_TRUE(discover->advanced_open);
}

}  // namespace
}  // namespace tervane_core::settings
