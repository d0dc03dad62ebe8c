/*
 * Applies sets of preferences to a real glue over a fixed desktop and checks what arrives:
 * appearance, font scale, wallpaper, motion and language. The cases cover the wallpaper kinds and
 * the two ways motion gets reduced. Language is shared by the whole process, so the test puts it
 * back at the end.
 */
#include "tervane_app/wiring.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/settings/preferences.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_app::wiring {
namespace {

using tervane_core::settings::Appearance;
using tervane_core::settings::Language;
using tervane_core::settings::MotionPreference;
using tervane_core::settings::Preferences;
using tervane_core::settings::WallpaperChoice;
using tervane_ui::theme::look::Wallpaper;

// A desktop that is light and has full motion, so a dark look or reduced motion in the results can
// only come from the preferences or the still switch.
struct QuietSystem final : tervane_ui::platform::SystemSettings {
  tervane_ui::platform::Tone appearance() const override { return tervane_ui::platform::Tone::Light; }
  bool reduced_motion() const override { return false; }
};

TEST(Wiring, SavedPreferencesReachTheWindows) {
  tervane_ui::testing::test_app();
  const bool was_english = tervane_ui::i18n::locale() == tervane_ui::i18n::Locale::En;
  tervane_testkit::TempDir dir;
  const auto present = dir.path() / "sky.png";
  // Only the file's presence matters to apply_preferences, so any text will do as a picture.
  std::ofstream(present) << "picture";
  const auto missing = dir.path() / "gone.png";

  struct Case {
    const char* name;
    WallpaperChoice wallpaper;
    MotionPreference motion;
    bool still;
    Wallpaper shown;
    bool reduced;
  };
  // Motion is reduced in the last two cases for different reasons: the still switch overrides
  // Full, then the preference itself asks for Reduce. The missing picture keeps its path and sets
  // just the last flag.
  const Case cases[] = {
      {"picture", WallpaperChoice::picture_at(present.string()), MotionPreference::Full, false, {present, false, false}, false},
      {"missing picture", WallpaperChoice::picture_at(missing.string()), MotionPreference::Full, false,
       {missing, false, true}, false},
      {"bare, still switch", WallpaperChoice::bare(), MotionPreference::Full, true, {std::nullopt, true, false}, true},
      {"world", WallpaperChoice::world(), MotionPreference::Reduce, false, {std::nullopt, false, false}, true},
  };
  for (const Case& c : cases) {
    // A new context and glue for each case, so no wallpaper or look carries over from the one
    // before.
    tervane_ui::theme::look::Context context;
    QuietSystem system;
    tervane_ui::platform::Glue glue(context, &system);
    int syncs = 0;
    glue.sync = [&] { ++syncs; };
    glue.redraw = [] {};

    Preferences preferences;
    preferences.appearance = Appearance::Dark;
    preferences.language = Language::English;
    preferences.motion = c.motion;
    preferences.look.font_scale = 120;
    preferences.look.wallpaper = c.wallpaper;
    apply_preferences(preferences, glue, c.still);

    EXPECT_EQ(glue.appearance(), Appearance::Dark) << c.name;
    // Stops the test here if no look arrived, since the next line reads through it.
    ASSERT_TRUE(context.choice) << c.name;
    EXPECT_EQ(context.choice->font_scale, 120) << c.name;
    EXPECT_EQ(context.wallpaper, c.shown) << c.name;
    EXPECT_EQ(tervane_ui::platform::motion_reduced(), c.reduced) << c.name;
    EXPECT_EQ(tervane_ui::i18n::locale(), tervane_ui::i18n::Locale::En) << c.name;
    // A lower bound, so that extra syncs do not fail the test.
    EXPECT_GE(syncs, 2) << c.name;
  }
  tervane_ui::i18n::apply_language(was_english ? Language::English : Language::SimplifiedChinese);
}

}  // namespace
}  // namespace tervane_app::wiring
