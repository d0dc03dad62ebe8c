#include "tervane_ui/theme/tokens.hpp"

#include <cmath>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/theme/look.hpp"

namespace tervane_ui::theme::tokens {

namespace {

// The monospace family of the active look, readable from any thread.
struct MonoFamily {
  std::shared_mutex lock;
  std::optional<std::string> family;  // guarded by lock
};

MonoFamily& mono_family() {
  static MonoFamily slot;
  return slot;
}

float linear(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float luminance(Color color) {
  spec::Rgb c = spec::to_rgb(color);
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

Color black(float alpha) { return {0, 0, 0, alpha}; }
Color white(float alpha) { return {0, 0, 1, alpha}; }

}  // namespace

Color step(Color color) {
  color.l = color.l > 0.9f ? color.l - 0.03f : std::min(color.l + 0.05f, 1.0f);
  return color;
}

float contrast(Color a, Color b) {
  float ya = luminance(a);
  float yb = luminance(b);
  return (std::max(ya, yb) + 0.05f) / (std::min(ya, yb) + 0.05f);
}

Color legible(Color color, Color background, float minimum) {
  if (contrast(color, background) >= minimum) return color;
  float target = contrast(white(1), background) > contrast(black(1), background) ? 1.0f : 0.0f;
  float near = color.l;
  float far = target;
  for (int i = 0; i < 16; ++i) {
    float mid = (near + far) / 2;
    if (contrast(color.with_lightness(mid), background) < minimum)
      near = mid;
    else
      far = mid;
  }
  return color.with_lightness(far);
}

std::vector<Shadow> key_shadow(const Body& body) {
  bool dark = body.tone == Tone::Dark;
  return {
      {black(dark ? 0.70f : 0.22f), 0, 1, 0, 0, false},
      {black(dark ? 0.45f : 0.12f), 0, 3, 6, 0, false},
      {white(dark ? 0.16f : 0.70f), 0, 1, 0, 0, true},
  };
}

std::string mono_font() {
  MonoFamily& slot = mono_family();
  std::shared_lock guard(slot.lock);
  return slot.family.value_or("JetBrains Mono");
}

Body opaque_surfaces(const Body& body) {
  Body solid = body;
  Color base = Body::of(body.tone).page;
  solid.page = spec::over(body.page, base);
  solid.panel = spec::over(body.panel, base);
  solid.hairline = spec::over(body.hairline, base);
  return solid;
}

void tune(look::Context& context) {
  ComponentTheme& theme = context.component;
  Tone tone = theme.mode == Mode::Dark ? Tone::Dark : Tone::Light;

  context.look = look::Look::resolve(context, tone);
  for (const auto& observer : context.look_observers) observer();
  const look::Look& look = *context.look;
  const Body& body = look.resolved.body;
  Body solid = opaque_surfaces(body);

  {
    MonoFamily& slot = mono_family();
    std::unique_lock guard(slot.lock);
    slot.family = look.mono;
  }

  float s = look.scale / 100.0f;
  theme.font_family = look.sans;
  theme.mono_font_family = look.mono;
  theme.fallback_families.clear();
  if (look.cjk) {
    theme.fallback_families.push_back(*look.cjk);
  } else if (i18n::locale() == i18n::Locale::ZhCn) {
    // Without a named family the system's first CJK face wins, often with Japanese glyph forms.
    theme.fallback_families.emplace_back(simplified_chinese_family);
  }
  theme.font_size = 16 * s;
  theme.mono_font_size = 13 * s;
  theme.radius = look.resolved.radius;
  theme.radius_lg = look.resolved.radius_lg;

  ComponentTheme::Colors& c = theme.colors;
  c.background = body.page;
  c.page_surface = solid.page;
  c.panel_surface = solid.panel;
  c.foreground = c.caret = c.accent_foreground = c.popover_foreground = c.secondary_foreground = body.ink;
  c.border = c.input = body.hairline;
  c.accent = c.list_active = c.list_hover = c.muted = c.secondary_active = body.key_grey;
  c.muted_foreground = body.muted;
  c.scrollbar_thumb = body.muted.with_alpha(body.muted.a * 0.5f);
  c.scrollbar_thumb_hover = body.muted;
  c.popover = c.secondary = solid.panel;
  c.secondary_hover = step(solid.panel);
  c.primary = c.progress_bar = c.ring = c.list_active_border = body.orange;
  c.primary_hover = c.primary_active = step(body.orange);
  c.primary_foreground = c.danger_foreground = body.on_orange;
  c.selection = body.orange.with_alpha(body.orange.a * 0.28f);
  c.link = c.link_active = body.orange_text;
  c.link_hover = step(body.orange_text);
  c.danger = body.danger;
  c.danger_hover = c.danger_active = step(body.danger);
  c.success = body.ok;
  c.overlay = black(tone == Tone::Dark ? 0.62f : 0.28f);
  for (const auto& observer : context.theme_observers) observer();
}

}  // namespace tervane_ui::theme::tokens

namespace tervane_ui::theme::spec {

Body Body::current(const look::Context& context) {
  if (context.look) return context.look->resolved.body;
  return Body::of(context.component.mode == tokens::Mode::Dark ? Tone::Dark : Tone::Light);
}

}  // namespace tervane_ui::theme::spec
