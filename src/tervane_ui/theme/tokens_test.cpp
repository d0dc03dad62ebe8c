#include "tervane_ui/theme/tokens.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/theme/look.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the optionals read are asserted first
namespace tervane_ui::theme::tokens {
namespace {

using look::Context;

// A dark context tuned with the stored scale.
Context tuned_dark(std::optional<std::uint16_t> percent) {
  tervane_core::settings::LookPreferences choice;
  choice.font_scale = percent;
  Context context;
  context.component.mode = Mode::Dark;
  context.choice = std::move(choice);
  tune(context);
  return context;
}

TEST(Step, LightensDarkColoursAndDarkensVeryLightOnes) {
  struct Case {
    float l, want;
  };
  for (Case c : {Case{0.95f, 0.92f}, Case{0.98f, 0.95f}, Case{0.5f, 0.55f}, Case{0.9f, 0.95f}, Case{0.97f, 0.94f},
                 Case{0.0f, 0.05f}}) {
    Color stepped = step({0.3f, 0.4f, c.l, 0.6f});
    EXPECT_NEAR(stepped.l, c.want, 1e-6f) << c.l;
    EXPECT_EQ(stepped.h, 0.3f);
    EXPECT_EQ(stepped.s, 0.4f);
    EXPECT_EQ(stepped.a, 0.6f);
  }
}

TEST(Contrast, FollowsTheWcagRatio) {
  Color black{0, 0, 0, 1};
  Color white{0, 0, 1, 0.3f};
  EXPECT_NEAR(contrast(black, white), 21, 1e-4f);
  EXPECT_NEAR(contrast(white, black), 21, 1e-4f);
  Color grey = *spec::Color::parse("#777777");
  EXPECT_FLOAT_EQ(contrast(grey, grey), 1);
  Color orange = *spec::Color::parse("#f0520f");
  EXPECT_FLOAT_EQ(contrast(orange, white), contrast(white, orange));
  // #777777 on white is the well-known 4.48:1.
  EXPECT_NEAR(contrast(grey, white), 4.48f, 0.01f);
}

TEST(Legible, MovesLightnessJustFarEnough) {
  Color display = Body::of(Tone::Dark).display;
  Color readable = *spec::Color::parse("#ffaa00");
  EXPECT_EQ(legible(readable, display, 4.5f), readable);

  Color dark_grey{0.6f, 0.2f, 0.15f, 0.8f};
  Color lifted = legible(dark_grey, display, 4.5f);
  EXPECT_GE(contrast(lifted, display), 4.5f);
  EXPECT_GT(lifted.l, dark_grey.l);
  EXPECT_LT(lifted.l, 1);
  EXPECT_EQ(lifted.h, dark_grey.h);
  EXPECT_EQ(lifted.s, dark_grey.s);
  EXPECT_EQ(lifted.a, dark_grey.a);
  // Just far enough: a little less light no longer meets the minimum.
  EXPECT_LT(contrast(lifted.with_lightness(lifted.l - 0.01f), display), 4.5f);

  // On a light background text goes darker; an unreachable minimum gives the target itself.
  Color page = Body::of(Tone::Light).page;
  EXPECT_LT(legible({0, 0, 0.7f, 1}, page, 4.5f).l, 0.7f);
  EXPECT_EQ(legible({0, 0, 0.7f, 1}, page, 30).l, 0);
}

TEST(KeyShadow, BrightInsetOnLightFaintOnDark) {
  auto light = key_shadow(Body::of(Tone::Light));
  auto dark = key_shadow(Body::of(Tone::Dark));
  ASSERT_EQ(light.size(), 3u);
  ASSERT_EQ(dark.size(), 3u);
  EXPECT_FLOAT_EQ(light[0].color.a, 0.22f);
  EXPECT_FLOAT_EQ(light[1].color.a, 0.12f);
  EXPECT_FLOAT_EQ(light[2].color.a, 0.70f);
  EXPECT_EQ(light[2].color.l, 1);
  EXPECT_TRUE(light[2].inset);
  EXPECT_FLOAT_EQ(dark[0].color.a, 0.70f);
  EXPECT_FLOAT_EQ(dark[1].color.a, 0.45f);
  EXPECT_FLOAT_EQ(dark[2].color.a, 0.16f);
  EXPECT_EQ(dark[1].y, 3);
  EXPECT_EQ(dark[1].blur, 6);
  EXPECT_FALSE(dark[1].inset);
}

TEST(BodyCurrent, IsTheBuiltInRecordOfTheModeUntilTuned) {
  Context context;
  context.component.mode = Mode::Dark;
  EXPECT_EQ(Body::current(context), Body::of(Tone::Dark));
  context.component.mode = Mode::Light;
  EXPECT_EQ(Body::current(context), Body::of(Tone::Light));
}

TEST(Tune, GlassKeepsItsTranslucentBackgroundButSolidSurfaces) {
  Context context;
  tervane_core::settings::LookPreferences choice;
  choice.light_theme = "Glass";
  context.choice = choice;
  int looks = 0;
  int themes = 0;
  context.look_observers.push_back([&] { ++looks; });
  context.theme_observers.push_back([&] { ++themes; });
  tune(context);
  EXPECT_EQ(looks, 1);
  EXPECT_EQ(themes, 1);
  ASSERT_TRUE(context.look.has_value());
  EXPECT_EQ(context.look->resolved.name, "Glass");
  const Body body = Body::current(context);
  EXPECT_EQ(body, context.look->resolved.body);
  const auto& c = context.component.colors;
  EXPECT_FLOAT_EQ(c.background.a, 0.75f);
  EXPECT_EQ(c.background, body.page);
  EXPECT_EQ(c.page_surface, spec::over(body.page, Body::of(Tone::Light).page));
  EXPECT_EQ(c.page_surface.a, 1);
  EXPECT_EQ(c.popover, spec::over(body.panel, Body::of(Tone::Light).page));
  EXPECT_EQ(c.secondary_hover, step(c.popover));
  EXPECT_EQ(c.primary_hover, step(body.orange));
  EXPECT_FLOAT_EQ(c.selection.a, 0.28f);
  EXPECT_FLOAT_EQ(c.scrollbar_thumb.a, 0.5f);
  EXPECT_FLOAT_EQ(c.overlay.a, 0.28f);
  EXPECT_EQ(c.ring, body.orange);
  EXPECT_EQ(c.link, body.orange_text);
  EXPECT_EQ(context.component.radius, 4);
  EXPECT_EQ(context.component.radius_lg, 6);
}

TEST(Tune, ScalesFontsAndFollowsTheMode) {
  struct Case {
    std::optional<std::uint16_t> stored;
    float base, mono;
  };
  for (Case c :
       {Case{std::nullopt, 16, 13}, Case{200, 20.8f, 16.9f}, Case{85, 13.6f, 11.05f}, Case{10, 13.6f, 11.05f}}) {
    Context context = tuned_dark(c.stored);
    EXPECT_FLOAT_EQ(context.component.font_size, c.base);
    EXPECT_FLOAT_EQ(context.component.mono_font_size, c.mono);
    EXPECT_EQ(context.look->resolved.name, "Night");
    EXPECT_FLOAT_EQ(context.component.colors.overlay.a, 0.62f);
  }
}

TEST(Tune, SetsTheProcessWideMonospaceFamily) {
  i18n::apply_language(i18n::Language::English);
  Context context;
  tune(context);
  EXPECT_EQ(mono_font(), "JetBrains Mono");
  EXPECT_TRUE(context.component.fallback_families.empty());
  tervane_core::settings::LookPreferences choice;
  choice.sans_font = "Inter";
  choice.mono_font = "Menlo";
  choice.cjk_font = "Noto Sans CJK SC";
  context.choice = choice;
  context.installed_families = [] { return std::vector<std::string>{"Menlo", "Noto Sans CJK SC"}; };
  tune(context);
  EXPECT_EQ(mono_font(), "Menlo");
  EXPECT_EQ(context.component.font_family, "Space Grotesk");
  EXPECT_EQ(context.component.mono_font_family, "Menlo");
  EXPECT_EQ(context.component.fallback_families, std::vector<std::string>{"Noto Sans CJK SC"});
}

TEST(Tune, ChineseFallsBackToTheSimplifiedFaceUnlessTheLookNamesOne) {
  struct Case {
    i18n::Language language;
    std::optional<std::string> chosen;
    std::vector<std::string> want;
  };
  const std::vector<std::string> han{std::string(simplified_chinese_family)};
  for (const Case& c : {Case{i18n::Language::SimplifiedChinese, std::nullopt, han},
                        Case{i18n::Language::English, std::nullopt, {}},
                        Case{i18n::Language::SimplifiedChinese, "LXGW WenKai", {"LXGW WenKai"}},
                        // A chosen face that is not installed leaves the fallback in place.
                        Case{i18n::Language::SimplifiedChinese, "Missing Sans", han}}) {
    i18n::apply_language(c.language);
    Context context;
    tervane_core::settings::LookPreferences choice;
    choice.cjk_font = c.chosen;
    context.choice = choice;
    context.installed_families = [] { return std::vector<std::string>{"LXGW WenKai"}; };
    tune(context);
    EXPECT_EQ(context.component.fallback_families, c.want) << c.chosen.value_or("none");
  }
  i18n::apply_language(i18n::Language::English);
}

}  // namespace
}  // namespace tervane_ui::theme::tokens
// NOLINTEND(bugprone-unchecked-optional-access)
