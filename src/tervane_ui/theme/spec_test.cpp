/*
 * Pins down colour parsing and mixing, the built-in palettes, the filling and bounding of a theme,
 * and the exact wording of theme file errors. Colours that went through arithmetic are compared
 * with expect_color, which allows for rounding; values that are copied or set outright are
 * compared exactly. The file tests keep two levels of failure apart: a fault in the outer
 * structure refuses the file, while a fault in one theme becomes a text entry in the list.
 */
#include "tervane_ui/theme/spec.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tervane_ui::theme::spec {
namespace {

// Far below one 8-bit step, which is 1/255 or about 0.0039, so a colour that is off by a single
// byte still fails.
constexpr float eps = 1e-5f;

void expect_color(Color actual, Color expected) {
  // Hue is a turn: 0.99999 and 0 are the same red.
  float turn = std::abs(actual.h - expected.h);
  // Takes the shorter way round the turn: for 0.99999 against 0 the difference is 0.99999 one way
  // and 0.00001 the other.
  EXPECT_NEAR(std::min(turn, 1 - turn), 0, eps) << actual.h << " vs " << expected.h;
  EXPECT_NEAR(actual.s, expected.s, eps);
  EXPECT_NEAR(actual.l, expected.l, eps);
  EXPECT_NEAR(actual.a, expected.a, eps);
}

TEST(ColorParse, AcceptsSixAndEightDigitsWithHashesAndSpaces) {
  // The last text starts with U+3000, the ideographic space, so trimming has to cover more than
  // ASCII white space.
  for (const char* text : {"#ffffff", "ffffff", "##ffffff", " #FFFFFF ", "\u3000#fFfFfF\t"}) {
    SCOPED_TRACE(text);
    auto white = Color::parse(text);
    ASSERT_TRUE(white.has_value());
    expect_color(*white, {0, 0, 1, 1});
  }
  auto red = Color::parse("#ff000080");
  ASSERT_TRUE(red.has_value());
  // 0x80 is 128, so the alpha is 128/255 and slightly more than a half.
  expect_color(*red, {0, 1, 0.5f, 128 / 255.0f});
  expect_color(*Color::parse("#808080"), {0, 0, 128 / 255.0f, 1});
  expect_color(*Color::parse("#000000"), {0, 0, 0, 1});
  // With green as the maximum the hue is ((0 - 0) / 1 + 2) / 6, a third of the turn; blue below
  // gets 4/6 in the same way.
  expect_color(*Color::parse("#00ff00"), {1 / 3.0f, 1, 0.5f, 1});
  expect_color(*Color::parse("#0000ff"), {2 / 3.0f, 1, 0.5f, 1});
  // max is red and green is below blue: the hue wraps to the top of the turn.
  expect_color(*Color::parse("#ff00ff"), {5 / 6.0f, 1, 0.5f, 1});
}

TEST(ColorParse, RefusesOtherFormsQuotingTheInputAsPassed) {
  // The first six fail on their length. The last three have six bytes after the hash and reach the
  // digit check; the accented letter takes two bytes in UTF-8.
  for (const char* text : {"#fff", "#ffff", "#fffffff", "#", "", " #abc ", "#ff fff", "#ffffgg", "#ffffé"}) {
    SCOPED_TRACE(text);
    auto color = Color::parse(text);
    ASSERT_FALSE(color.has_value());
    EXPECT_EQ(color.error(), std::string("`") + text + "` is not a colour (#rrggbb or #rrggbbaa)");
  }
}

TEST(Over, CompositesOntoAnOpaqueResult) {
  Color bottom = *Color::parse("#336699");
  // Alpha 0 leaves nothing of the red. The comparison still needs the tolerance, since the bottom
  // colour goes to RGB and back.
  Color top = *Color::parse("#ff000000");
  expect_color(over(top, bottom), bottom);
  Color opaque_top = *Color::parse("#ff0000");
  expect_color(over(opaque_top, bottom), opaque_top);
  // The bottom's own alpha is ignored.
  expect_color(over(top, bottom.with_alpha(0.2f)), bottom);
  // White weighted by 128/255 over black leaves 128/255 in each channel, which is also the
  // lightness of that grey.
  Color half = over(Color::parse("#ffffff80").value(), Color::parse("#000000").value());
  EXPECT_NEAR(half.l, 128 / 255.0f, eps);
  EXPECT_EQ(half.a, 1);
}

// Sets only the two required fields, so everything else stays absent and must come from fallbacks.
ThemeSpec theme_of(std::string name, Tone tone) {
  ThemeSpec theme;
  theme.name = std::move(name);
  theme.appearance = tone;
  return theme;
}

Body built_in_from_hex(Tone tone, std::initializer_list<const char*> hex) {
  Body body;
  std::size_t i = 0;
  // Fills by position, so the list has to follow the key order and hold no more than palette_size
  // entries, because at does not check its index.
  for (const char* h : hex) body.at(i++) = *Color::parse(h);
  body.tone = tone;
  return body;
}

TEST(BuiltInPalettes, HoldTheTableValues) {
  Body light =
      built_in_from_hex(Tone::Light, {"#e4e4e1", "#eeeeeb", "#bcbcb7", "#121212", "#666662", "#f9f9f7", "#1d1d1d",
                                      "#d3d3cf", "#121212", "#f2f2ef", "#f0520f", "#b53c08", "#ffffff", "#c8261b",
                                      "#b42318", "#a3a39e", "#2f9a3c", "#141414", "#ff6a2a", "#3d2619", "#948479"});
  Body dark =
      built_in_from_hex(Tone::Dark, {"#111111", "#1b1b1b", "#353533", "#ecebe7", "#8c8b86", "#313130", "#2a2a2a",
                                     "#262626", "#ecebe7", "#ecebe7", "#ff5a1a", "#ff5a1a", "#ffffff", "#c8261b",
                                     "#ff5a4f", "#3a3a38", "#5fd068", "#070707", "#ff6a2a", "#3a2418", "#948479"});
  // Exact equality holds although the tables are built with Color::rgb and these with
  // Color::parse: both divide the same bytes by 255 and call from_rgb.
  EXPECT_EQ(Body::of(Tone::Light), light);
  EXPECT_EQ(Body::of(Tone::Dark), dark);
  EXPECT_EQ(palette_keys.front(), "page");
  EXPECT_EQ(palette_keys.back(), "display_label");
}

TEST(PaletteSolidify, RaisesOnlyGivenColoursFromInkOn) {
  Palette palette;
  palette.page = Color::parse("#11111180").value();
  palette.panel = Color::parse("#11111180").value();
  palette.ink = Color::parse("#12121240").value();
  palette.ok = Color::parse("#2f9a3c").value();
  palette.display_label = Color::parse("#94847901").value();
  auto changed = palette.solidify();
  // page and panel are translucent but exempt, and ok is already opaque, so only two keys are
  // reported.
  EXPECT_EQ(changed, (std::vector<std::string_view>{"ink", "display_label"}));
  EXPECT_EQ(palette.ink->a, 1);
  EXPECT_NEAR(palette.page->a, 128 / 255.0f, eps);
  EXPECT_FALSE(palette.muted.has_value());
}

TEST(PaletteFill, TakesMissingColoursFromTheBaseOnly) {
  Palette palette;
  palette.orange = Color::parse("#00ff00").value();
  auto filled = palette.fill(Body::of(Tone::Dark));
  Body expected = Body::of(Tone::Dark);
  expected.orange = *palette.orange;
  EXPECT_EQ(filled.body, expected);
  EXPECT_EQ(filled.missing.size(), 20u);
  // orange has index 10 in the key order. With it left out of the missing list, the key after it
  // moves into that place.
  EXPECT_EQ(filled.missing[10], "orange_text");
}

TEST(Resolved, FillsSolidifiesAndBoundsTheTheme) {
  ThemeSpec empty = theme_of("Bare", Tone::Dark);
  Resolved bare(empty);
  EXPECT_EQ(bare.body, Body::of(Tone::Dark));
  // With no colours given, the missing list is the whole key list in its order.
  EXPECT_EQ(bare.missing, std::vector<std::string_view>(palette_keys.begin(), palette_keys.end()));
  EXPECT_EQ(bare.radius, 4);
  EXPECT_EQ(bare.radius_lg, 6);
  EXPECT_EQ(bare.window_background, WindowBackground::Opaque);

  ThemeSpec full = ThemeSpec::of_body("Full", Body::of(Tone::Light));
  full.colors.ink = Color::parse("#12121280").value();
  full.colors.page = Color::parse("#e4e4e180").value();
  Resolved resolved(full);
  EXPECT_TRUE(resolved.missing.empty());
  // page is translucent too, but it is not listed and keeps its alpha.
  EXPECT_EQ(resolved.solidified, std::vector<std::string_view>{"ink"});
  EXPECT_EQ(resolved.body.ink.a, 1);
  EXPECT_NEAR(resolved.body.page.a, 128 / 255.0f, eps);

  struct Case {
    std::optional<float> radius, radius_lg;
    float want, want_lg;
  };
  // Covers both bounds, an explicit 0 that must not be taken for absent, an absent value for each
  // radius, and infinity and NaN, which take the fallbacks 4 and 6.
  for (const Case& c : {Case{100.0f, 0.0f, 16, 0}, Case{-3.0f, std::nullopt, 0, 6}, Case{std::nullopt, 20.0f, 4, 16},
                        Case{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 4, 6}}) {
    ThemeSpec theme = theme_of("R", Tone::Light);
    theme.radius = c.radius;
    theme.radius_lg = c.radius_lg;
    Resolved r(theme);
    EXPECT_EQ(r.radius, c.want);
    EXPECT_EQ(r.radius_lg, c.want_lg);
  }
}

// ---- theme files

std::string refusal(const std::vector<ParsedTheme>& themes, std::size_t index) {
  // A theme that was read yields a marker text, so a wrong outcome shows up as a plain mismatch in
  // the failure message.
  const auto* reason = std::get_if<std::string>(&themes.at(index));
  return reason ? *reason : std::string("(read)");
}

TEST(ParseFile, RefusesWholeFilesWithPositions) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The object and the themes array already open two levels, and the array's bracket stands at
  // column 12. The 126th further bracket, at column 138, opens level 128 and is the one refused.
  std::string deep(128, '[');
  const Case cases[] = {
      {R"({"themes": []} x)", "trailing characters at line 1 column 16"},
      {R"({"other": 1})", "missing field `themes` at line 1 column 12"},
      {R"({"themes": [], "themes": []})", "duplicate field `themes` at line 1 column 23"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"themes": 3})", "invalid type: integer `3`, expected a sequence at line 1 column 12"},
      {R"("themes")", "invalid type: string \"themes\", expected struct File at line 1 column 8"},
      {R"({"themes": [)" + deep, "recursion limit exceeded at line 1 column 138"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto file = parse_file(c.text);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), c.message);
  }
}

TEST(ParseFile, ReadsEmptyAndArrayFormFiles) {
  // The extra key at file level is skipped, and white space around the object is accepted.
  auto empty = parse_file("  {\"themes\": [], \"name\": \"Family\"}\n ");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  // The outer array stands for the file record and its single element for the themes list. In each
  // theme the position picks the field: Dawn has a null source, a palette whose second entry is
  // panel, radius 8, no large radius and the fonts. Fields past the end of a shorter array keep
  // their defaults.
  auto arrays =
      parse_file(R"([[["Dusk", "dark"], ["Dawn", {"light": null}, null, [null, "#010203"], 8, null, ["A"]]]])");
  ASSERT_TRUE(arrays.has_value());
  ASSERT_EQ(arrays->size(), 2u);
  const auto& dusk = std::get<ThemeSpec>((*arrays)[0]);
  EXPECT_EQ(dusk, theme_of("Dusk", Tone::Dark));
  const auto& dawn = std::get<ThemeSpec>((*arrays)[1]);
  EXPECT_EQ(dawn.appearance, Tone::Light);
  EXPECT_EQ(dawn.colors.panel, Color::parse("#010203").value());
  EXPECT_FALSE(dawn.colors.page.has_value());
  EXPECT_EQ(dawn.radius, 8.0f);
  EXPECT_EQ(dawn.fonts.sans, "A");
}

TEST(ParseFile, ReadsAFullThemeObject) {
  // Unknown keys are skipped at each level whatever their type, as with glow and its number, and a
  // null leaves an optional field empty.
  auto file = parse_file(R"({"themes": [{
      "name": "Dusk", "appearance": "dark", "source": null, "author": "someone",
      "colors": {"page": "#11223380", "ink": null, "glow": 5},
      "radius": 8, "radius_lg": 10.5, "fonts": {"sans": "Inter", "mono": null, "size": 3},
      "window_background": "blurred", "name": "Dusk 2"}]})");
  ASSERT_TRUE(file.has_value());
  const auto& theme = std::get<ThemeSpec>(file->at(0));
  EXPECT_EQ(theme.name, "Dusk 2");  // a repeated key inside a theme keeps its last value
  EXPECT_EQ(theme.appearance, Tone::Dark);
  EXPECT_FALSE(theme.source.has_value());
  EXPECT_TRUE(theme.colors.page.has_value());
  EXPECT_FALSE(theme.colors.ink.has_value());
  EXPECT_EQ(theme.radius, 8.0f);
  EXPECT_EQ(theme.radius_lg, 10.5f);
  EXPECT_EQ(theme.fonts, (Fonts{"Inter", std::nullopt, std::nullopt}));
  EXPECT_EQ(theme.window_background, WindowBackground::Blurred);
}

TEST(ParseFile, RefusesSingleThemesWithLabelAndMessage) {
  struct Case {
    std::string theme;
    std::string reason;
  };
  std::string twenty_two_nulls = "null";
  // Starts at 1 because the first null is already there. The result has 22 entries, one more than
  // the palette has colours.
  for (int i = 1; i < 22; ++i) twenty_two_nulls += ", null";
  // The label is a question mark when the name is absent, not a string, or out of reach because
  // the theme is no object. The theme with source 1.5 also lacks its appearance, yet the type
  // error is the one reported.
  const Case cases[] = {
      {R"({"name": "Dusk"})", "Dusk: missing field `appearance`"},
      {R"({"appearance": "dark"})", "?: missing field `name`"},
      {R"({"name": "Dusk", "appearance": "Dark"})", "Dusk: unknown variant `Dark`, expected `light` or `dark`"},
      {R"({"name": "Dusk", "appearance": "dark", "window_background": "glass"})",
       "Dusk: unknown variant `glass`, expected one of `opaque`, `transparent`, `blurred`"},
      {R"({"name": "Dusk", "appearance": "dark", "colors": {"page": "#12345"}})",
       "Dusk: `#12345` is not a colour (#rrggbb or #rrggbbaa)"},
      {R"({"name": "Dusk", "appearance": "dark", "radius": "8"})", "Dusk: invalid type: string \"8\", expected f32"},
      {R"({"name": "Dusk", "appearance": "dark", "colors": null})",
       "Dusk: invalid type: null, expected struct Palette"},
      {R"({"name": "Dusk", "appearance": "dark", "fonts": null})", "Dusk: invalid type: null, expected struct Fonts"},
      {R"({"name": "Dusk", "appearance": 1})", "Dusk: invalid type: integer `1`, expected string or map"},
      {R"({"name": null, "appearance": "dark"})", "?: invalid type: null, expected a string"},
      {R"({"name": "Dusk", "appearance": "dark", "colors": {"ok": true}})",
       "Dusk: invalid type: boolean `true`, expected a string"},
      {R"({"name": "Dusk", "appearance": "dark", "radius": 2, "radius_lg": [1]})",
       "Dusk: invalid type: sequence, expected f32"},
      {R"({"name": "Dusk", "source": 1.5})", "Dusk: invalid type: floating point `1.5`, expected a string"},
      {R"(["Dusk"])", "?: invalid length 1, expected struct ThemeSpec with 8 elements"},
      {R"(["Dusk", "dark", null, {}, null, null, {}, null, null])",
       "?: invalid length 9, expected fewer elements in array"},
      {R"(["Dusk", "dark", null, [)" + twenty_two_nulls + "]]",
       "?: invalid length 22, expected fewer elements in array"},
      {R"(7)", "?: invalid type: integer `7`, expected struct ThemeSpec"},
      {R"("Dusk")", "?: invalid type: string \"Dusk\", expected struct ThemeSpec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    auto file = parse_file(R"({"themes": [)" + c.theme + "]}");
    // The file itself must be read even though its only theme is refused; the reason then carries
    // no line or column.
    ASSERT_TRUE(file.has_value()) << file.error();
    ASSERT_EQ(file->size(), 1u);
    EXPECT_EQ(refusal(*file, 0), c.reason);
  }
}

TEST(ParseFile, KeepsTheReadThemesBesideARefusedOne) {
  // The refused theme keeps its place between its neighbours, so list positions match the file.
  // The third one gives its appearance in the map form, a single key with a null value.
  auto file = parse_file(R"({"themes": [
      {"name": "A", "appearance": "light"},
      {"name": "B", "appearance": "dusk"},
      {"name": "C", "appearance": {"dark": null}}]})");
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(file->size(), 3u);
  EXPECT_EQ(std::get<ThemeSpec>(file->at(0)).name, "A");
  EXPECT_EQ(refusal(*file, 1), "B: unknown variant `dusk`, expected `light` or `dark`");
  EXPECT_EQ(std::get<ThemeSpec>(file->at(2)).appearance, Tone::Dark);
}

}  // namespace
}  // namespace tervane_ui::theme::spec
