/*
 * Runs the wallpaper step, the plug-in locale and a full preferences change against real folders
 * and a real backend. The wallpaper test calls the file step directly, with no window or event
 * loop. The preferences test sends four choices in turn through one wiring, then reads the results
 * where they land: the look context, the glue, the interface language and the plug-in host. Some
 * of those results arrive later, so they are awaited by pumping events. The interface language
 * outlives a test, so the fixture puts it back.
 */
#include "tervane_app/live/settings.hpp"

#include <QWidget>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_app/backend.hpp"
#include "tervane_app/live/serial_queue.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/settings/preferences.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_app::live::settings {
namespace {

namespace fs = std::filesystem;
using tervane_core::settings::Appearance;
using tervane_core::settings::Language;
using tervane_core::settings::MotionPreference;
using tervane_core::settings::Preferences;
using tervane_core::settings::WallpaperChoice;
using tervane_ui::theme::look::Wallpaper;

// Reports a light system that allows motion, so a dark appearance or reduced motion seen in a test
// must come from the preferences or the still switch.
struct QuietSystem final : tervane_ui::platform::SystemSettings {
  tervane_ui::platform::Tone appearance() const override { return tervane_ui::platform::Tone::Light; }
  bool reduced_motion() const override { return false; }
};

TEST(Wallpaper, OnlyAPlainFileNameInTheThemesFolderIsShown) {
  tervane_testkit::TempDir dir;
  const fs::path themes = dir.path() / "themes";
  fs::create_directories(themes / "wallpaper-folder");
  std::ofstream(themes / "wallpaper-1.jpg") << "picture";
  // A real file, so the refusal of "../outside.jpg" comes from the name rule and not from a
  // missing file.
  std::ofstream(dir.path() / "outside.jpg") << "picture";

  struct Case {
    std::string name;
    WallpaperPick pick;
  };
  // The full path and the "..\\" form are refused as well: a name with either separator is not
  // plain.
  const Case cases[] = {
      {"wallpaper-1.jpg", {themes / "wallpaper-1.jpg", false}},
      {"wallpaper-2.jpg", {std::nullopt, true}},   // no such file
      {"wallpaper-folder", {std::nullopt, true}},  // not a regular file
      {"../outside.jpg", {std::nullopt, true}},    // a folder part: never looked at
      {(dir.path() / "outside.jpg").string(), {std::nullopt, true}},
      {"..\\outside.jpg", {std::nullopt, true}},
      {"", {std::nullopt, true}},
      {".", {std::nullopt, true}},
      {"..", {std::nullopt, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(apply_wallpaper(themes, c.name), c.pick) << c.name;
  // Eight of the nine names were refused, yet the stored picture is still there: a missing pick
  // must not clean the folder.
  EXPECT_TRUE(fs::exists(themes / "wallpaper-1.jpg"));

  // The pixel world or no wallpaper: the stored pictures go, other files stay.
  std::ofstream(themes / "theme.json") << "{}";
  // No name gives an empty pick with `missing` false, which tells "nothing chosen" apart from
  // "chosen but gone".
  EXPECT_EQ(apply_wallpaper(themes, std::nullopt), WallpaperPick{});
  EXPECT_FALSE(fs::exists(themes / "wallpaper-1.jpg"));
  EXPECT_TRUE(fs::exists(themes / "theme.json"));
}

TEST(PluginLocale, FollowsTheInterfaceLanguage) {
  EXPECT_EQ(plugin_locale(tervane_ui::i18n::Locale::ZhCn), "zh-CN");
  EXPECT_EQ(plugin_locale(tervane_ui::i18n::Locale::En), "en");
}

class SavedPreferences : public ::testing::Test {
 protected:
  SavedPreferences() {
    tervane_ui::testing::test_app();
    // Read before a case changes the language, so the destructor can restore what other tests in
    // the process expect.
    was_english_ = tervane_ui::i18n::locale() == tervane_ui::i18n::Locale::En;
    glue_.sync = [this] { ++syncs_; };
    glue_.redraw = [] {};
  }
  ~SavedPreferences() override {
    tervane_ui::i18n::apply_language(was_english_ ? Language::English : Language::SimplifiedChinese);
  }

  backend::Backend open() {
    auto backend = backend::Backend::open(dir_.path() / "data",
                                          {.transport = std::make_shared<tervane_transfer::FileTransport>()});
    EXPECT_TRUE(backend) << backend.error();
    return std::move(*backend);
  }

  // Backends are locals of the test body, so they are gone before this folder is removed.
  tervane_testkit::TempDir dir_;
  tervane_ui::theme::look::Context context_;
  QuietSystem system_;
  // Built from the context and the system above it; members are destroyed in reverse order, so
  // keep it declared below both.
  tervane_ui::platform::Glue glue_{context_, &system_};
  int syncs_ = 0;
  bool was_english_ = true;
};

TEST_F(SavedPreferences, ReachTheWindowsAndThePlugins) {
  backend::Backend backend = open();
  const fs::path themes = backend.service()->layout().themes();
  fs::create_directories(themes);
  std::ofstream(themes / "wallpaper-ab.jpg") << "picture";
  wiring::Wiring wiring = wiring::make(backend, glue_, false);
  QWidget window;

  struct Case {
    const char* name;
    WallpaperChoice wallpaper;
    MotionPreference motion;
    bool still;
    Language language;
    // In order: the picture, whether the window is bare, whether a chosen picture is missing.
    Wallpaper shown;
    bool reduced;
    std::string plugin_locale;
  };
  // The picture case has to come first, as choices without a file name clear the stored pictures.
  // Motion is reduced by either route: the third case has full motion with the still switch on,
  // the fourth has the switch off with Reduce.
  const Case cases[] = {
      {"picture", WallpaperChoice::picture_at("wallpaper-ab.jpg"), MotionPreference::Full, false, Language::English,
       {themes / "wallpaper-ab.jpg", false, false}, false, "en"},
      {"missing picture", WallpaperChoice::picture_at("wallpaper-gone.jpg"), MotionPreference::Full, false,
       Language::SimplifiedChinese, {std::nullopt, false, true}, false, "zh-CN"},
      {"bare, still switch", WallpaperChoice::bare(), MotionPreference::Full, true, Language::English,
       {std::nullopt, true, false}, true, "en"},
      {"world", WallpaperChoice::world(), MotionPreference::Reduce, false, Language::SimplifiedChinese,
       {std::nullopt, false, false}, true, "zh-CN"},
  };
  for (const Case& c : cases) {
    wiring.still = c.still;
    Preferences preferences;
    preferences.appearance = Appearance::Dark;
    preferences.language = c.language;
    preferences.motion = c.motion;
    preferences.look.font_scale = 120;
    preferences.look.wallpaper = c.wallpaper;
    // Reset for each case, so the count below belongs to one call of apply_preferences.
    syncs_ = 0;
    apply_preferences(wiring, preferences, &window);

    // The wiring is passed as const; the copy lands in the state it points to.
    EXPECT_EQ(wiring.state->preferences, preferences) << c.name;
    EXPECT_EQ(glue_.appearance(), Appearance::Dark) << c.name;
    ASSERT_TRUE(context_.choice) << c.name;
    EXPECT_EQ(context_.choice->font_scale, 120) << c.name;
    // The folder is looked at in the background, so the wallpaper may reach the context after the
    // call has returned.
    EXPECT_TRUE(tervane_ui::testing::pump_until([&] { return context_.wallpaper == c.shown; })) << c.name;
    EXPECT_EQ(tervane_ui::platform::motion_reduced(), c.reduced) << c.name;
    EXPECT_EQ(tervane_ui::i18n::locale() == tervane_ui::i18n::Locale::En, c.language == Language::English) << c.name;
    EXPECT_TRUE(tervane_ui::testing::pump_until(
        [&] { return *backend.service()->plugins()->locale_tag() == c.plugin_locale; }))
        << c.name;
    // A lower bound: further syncs do no harm, but one alone would fail.
    EXPECT_GE(syncs_, 2) << c.name;
  }
  EXPECT_FALSE(fs::exists(themes / "wallpaper-ab.jpg"));  // the pixel world removed it
}

}  // namespace
}  // namespace tervane_app::live::settings
