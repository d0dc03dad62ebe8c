/*
 * Checks the path from theme files to the look in force: the built-in list, merging with user
 * themes, folder scanning, and the choice of theme and fonts. Folder tests write real files into a
 * temporary folder, while the merge and look tests make their themes in memory. The installed font
 * families come from a fake callback that counts its calls, so the tests do not depend on the
 * machine's fonts.
 */
#include "tervane_ui/theme/look.hpp"

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_ui::theme::look {
namespace {

using Names = std::vector<std::string>;
using tervane_core::settings::LookPreferences;

// A bare theme; the optional radius serves as a mark that tells apart two themes of equal name and
// tone.
ThemeSpec theme(std::string name, Tone tone, std::optional<float> radius = std::nullopt) {
  ThemeSpec spec;
  spec.name = std::move(name);
  spec.appearance = tone;
  spec.radius = radius;
  return spec;
}

TEST(Builtin, ListsTheCodeBuiltAndEmbeddedThemesInOrder) {
  Catalog catalog = Catalog::with_local({}, {});
  // Within a tone the code-built themes come first, then those of the embedded files.
  EXPECT_EQ(catalog.of_tone(Tone::Light), (Names{"Aluminium", "Glass", "Birch", "Catppuccin Latte", "Rosé Pine Dawn"}));
  EXPECT_EQ(catalog.of_tone(Tone::Dark),
            (Names{"Night", "Tinted Glass", "Deepslate", "Catppuccin Mocha", "Rosé Pine"}));
  for (const Entry& entry : catalog.entries) {
    EXPECT_FALSE(entry.file.has_value());
    Resolved resolved(entry.spec);
    if (entry.spec.name.starts_with("Catppuccin") || entry.spec.name.starts_with("Rosé")) {
      EXPECT_TRUE(entry.spec.source.has_value()) << entry.spec.name;
    }
    EXPECT_TRUE(resolved.missing.empty()) << entry.spec.name;
  }
  Resolved glass = catalog.resolve("Glass", Tone::Light);
  // The light panel starts with alpha 1, so the factor 0.8 shows up unchanged.
  EXPECT_FLOAT_EQ(glass.body.panel.a, 0.8f);
  EXPECT_FLOAT_EQ(glass.body.hairline.a, 0.75f);
  EXPECT_EQ(glass.window_background, spec::WindowBackground::Blurred);
  Resolved deepslate = catalog.resolve("Deepslate", Tone::Dark);
  EXPECT_EQ(deepslate.body.orange_text, *spec::Color::parse("#ff6a2e"));
  EXPECT_EQ(deepslate.window_background, spec::WindowBackground::Opaque);
}

TEST(Catalog, ResolvesByNameAndToneWithFallbacks) {
  Catalog catalog = Catalog::with_local({}, {});
  EXPECT_EQ(catalog.resolve("Birch", Tone::Light).name, "Birch");
  // A light theme stored as the dark choice falls back to Night.
  EXPECT_EQ(catalog.resolve("Birch", Tone::Dark).name, "Night");
  EXPECT_EQ(catalog.resolve("Gone", Tone::Light).name, "Aluminium");
  EXPECT_EQ(catalog.resolve(std::nullopt, Tone::Dark).name, "Night");
}

TEST(Catalog, UserThemesNeverReplaceBuiltInOnes) {
  // Same name and tone as a built-in theme, so this one must be dropped; the light "Night" after
  // it must stay.
  ThemeSpec dark_night = theme("Night", Tone::Dark, 9.0f);
  ThemeSpec light_night = theme("Night", Tone::Light);
  ThemeSpec dusk = theme("Dusk", Tone::Dark);
  ThemeSpec dusk_again = theme("Dusk", Tone::Dark, 1.0f);
  Catalog catalog = Catalog::with_local(
      {{dark_night, "a.json"}, {light_night, "a.json"}, {dusk, "b.json"}, {dusk_again, "c.json"}}, {{"d.json", "why"}});
  // Two of the four are added: the light "Night" and the first "Dusk".
  EXPECT_EQ(catalog.entries.size(), builtin().size() + 2);
  // A radius of 9 here would mean that the user's "Night" had replaced the built-in one.
  EXPECT_EQ(catalog.resolve("Night", Tone::Dark).radius, 4);
  EXPECT_EQ(catalog.entries[builtin().size()].spec, light_night);
  // The first "Dusk" sets no radius and resolves to 4; the second would have given 1.
  EXPECT_EQ(catalog.resolve("Dusk", Tone::Dark).radius, 4);
  EXPECT_EQ(catalog.of_tone(Tone::Light).back(), "Night");
  EXPECT_EQ(catalog.rejected, (std::vector<Rejected>{{"d.json", "why"}}));
}

TEST(ScanDir, ReadsJsonFilesInPathOrder) {
  tervane_testkit::TempDir dir;
  // One good and one bad theme in the same file: "Bee" must be kept although "Bad" is refused.
  dir.write("b.json", R"({"themes": [{"name": "Bee", "appearance": "dark"}, {"name": "Bad", "appearance": "x"}]})");
  dir.write("a.json", R"({"themes": [{"name": "Ay", "appearance": "light"}]})");
  // The upper-case extension keeps this valid file out of both lists.
  dir.write("c.JSON", R"({"themes": [{"name": "Sea", "appearance": "light"}]})");
  dir.write("d.json", "not json");
  dir.write("notes.txt", "ignored");
  // A folder whose name passes the extension filter, to reach the rejection at reading.
  std::filesystem::create_directory(dir.path() / "e.json");
  auto [entries, rejected] = scan_dir(dir.path());
  ASSERT_EQ(entries.size(), 2u);
  // "a.json" was written after "b.json" but comes first, since the paths are sorted.
  EXPECT_EQ(entries[0].spec.name, "Ay");
  EXPECT_EQ(entries[0].file, dir.path() / "a.json");
  EXPECT_EQ(entries[1].spec.name, "Bee");
  // The three are the theme "Bad", the unparsable "d.json" and the folder "e.json".
  ASSERT_EQ(rejected.size(), 3u);
  EXPECT_EQ(rejected[0], (Rejected{dir.path() / "b.json", "Bad: unknown variant `x`, expected `light` or `dark`"}));
  EXPECT_EQ(rejected[1].file, dir.path() / "d.json");
  EXPECT_EQ(rejected[1].reason, "expected ident at line 1 column 2");
  EXPECT_EQ(rejected[2].file, dir.path() / "e.json");
  // This text is the system's own message and may differ between platforms, so it is only required
  // to be there.
  EXPECT_FALSE(rejected[2].reason.empty());
}

TEST(ScanDir, MissingFolderIsEmpty) {
  tervane_testkit::TempDir dir;
  auto [entries, rejected] = scan_dir(dir.path() / "themes");
  EXPECT_TRUE(entries.empty());
  EXPECT_TRUE(rejected.empty());
  // A plain file in place of the folder cannot be listed either, and counts as empty in the same
  // way.
  dir.write("file", "x");
  auto [e2, r2] = scan_dir(dir.path() / "file");
  EXPECT_TRUE(e2.empty());
  EXPECT_TRUE(r2.empty());
}

TEST(LookResolve, DefaultsWithoutAChoiceAndNoFontQuery) {
  Context context;
  int queries = 0;
  context.installed_families = [&] {
    ++queries;
    return Names{};
  };
  Look look = Look::resolve(context, Tone::Dark);
  EXPECT_EQ(look.resolved.name, "Night");
  EXPECT_EQ(look.sans, "Space Grotesk");
  EXPECT_EQ(look.mono, "JetBrains Mono");
  EXPECT_FALSE(look.cjk.has_value());
  EXPECT_EQ(look.scale, 100);
  EXPECT_FALSE(look.cjk_missing);
  // Neither the default choice nor "Night" names a font, so the list of families is not needed.
  EXPECT_EQ(queries, 0);
}

TEST(LookResolve, ChoiceBeforeThemeFontsAndOnlyInstalledFamilies) {
  Context context;
  int queries = 0;
  context.installed_families = [&] {
    ++queries;
    return Names{"Space Grotesk", "JetBrains Mono", "Theme Mono"};
  };
  ThemeSpec themed = theme("Typed", Tone::Light);
  // "Theme Sans" is hidden by the chosen "Nope Sans", which is not installed, so sans falls back
  // to "Space Grotesk". Mono has no choice, so the installed "Theme Mono" applies.
  themed.fonts = {"Theme Sans", "Theme Mono", std::nullopt};
  context.catalog = Catalog::with_local({{themed, "t.json"}}, {});
  LookPreferences choice;
  choice.light_theme = "Typed";
  choice.sans_font = "Nope Sans";
  choice.cjk_font = "Nope CJK";
  choice.font_scale = 120;
  context.choice = choice;
  Look look = Look::resolve(context, Tone::Light);
  // Three families are looked up in the one list.
  EXPECT_EQ(queries, 1);
  EXPECT_EQ(look.resolved.name, "Typed");
  EXPECT_EQ(look.sans, "Space Grotesk");
  EXPECT_EQ(look.mono, "Theme Mono");
  EXPECT_FALSE(look.cjk.has_value());
  // The chosen CJK family is absent, so `cjk` stays empty and the flag tells that one was asked
  // for.
  EXPECT_TRUE(look.cjk_missing);
  EXPECT_EQ(look.scale, 120);
  // The dark appearance has no choice: Night, from the stored catalogue.
  EXPECT_EQ(Look::resolve(context, Tone::Dark).resolved.name, "Night");
}

}  // namespace
}  // namespace tervane_ui::theme::look
