// The design tokens every renderer reads at the start of a frame, and `tune`, which applies the
// chosen look to the whole UI: it stores the resolved `Look`, derives opaque surfaces and writes
// fonts, sizes, radii and colour roles into the component theme the widgets are styled from.
//
//   Body body = Body::current(context);          // never cached across frames
//   painter.setPen(to_qcolor(body.ink));
//   auto layers = key_shadow(body);              // cast edge, soft drop, lit top edge
//   Color readable = legible(motd, body.display, 4.5f);
//
// Plain C++ (the Qt side copies `ComponentTheme` into palettes and fonts).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/theme/spec.hpp"

namespace tervane_ui::theme::tokens {

using spec::Body;
using spec::Color;
using spec::Tone;

// The hover and pressed shade of a colour: lightness minus 0.03 above 0.9, else plus 0.05 (at most 1).
Color step(Color color);

// The WCAG 2 contrast ratio of two colours, 1 to 21; alpha plays no part.
float contrast(Color a, Color b);

// The colour with its lightness moved, hue, saturation and alpha kept, just far enough toward
// black or white to reach `minimum` contrast with `background` (the target itself when no
// lighter or darker step reaches it).
Color legible(Color color, Color background, float minimum);

struct Shadow {
  Color color;
  float x = 0;
  float y = 0;
  float blur = 0;
  float spread = 0;
  bool inset = false;
};

// The three layers under key-shaped controls (keys, checkboxes, fader caps) for the body's tone.
std::vector<Shadow> key_shadow(const Body& body);

// The monospace family of the active look; "JetBrains Mono" until a look was applied. Any thread.
std::string mono_font();

// The body with `page`, `panel` and `hairline` laid over the built-in page of its tone, so that
// surfaces which must not let the desktop show are solid.
Body opaque_surfaces(const Body& body);

enum class Mode : std::uint8_t { Light, Dark };

// The component theme: what the styled widgets read besides the tokens.
struct ComponentTheme {
  Mode mode = Mode::Light;
  std::string font_family;
  std::string mono_font_family;
  std::vector<std::string> fallback_families;
  float font_size = 16;
  float mono_font_size = 13;
  float radius = 4;
  float radius_lg = 6;

  struct Colors {
    Color background;  // behind everything, possibly translucent
    Color page_surface;
    Color panel_surface;
    Color foreground;
    Color caret;
    Color accent_foreground;
    Color popover_foreground;
    Color secondary_foreground;
    Color border;
    Color input;
    Color accent;
    Color list_active;
    Color list_hover;
    Color muted;
    Color secondary_active;
    Color muted_foreground;
    Color scrollbar_thumb;
    Color scrollbar_thumb_hover;
    Color popover;
    Color secondary;
    Color secondary_hover;
    Color primary;
    Color progress_bar;
    Color ring;
    Color list_active_border;
    Color primary_hover;
    Color primary_active;
    Color primary_foreground;
    Color danger_foreground;
    Color selection;
    Color link;
    Color link_active;
    Color link_hover;
    Color danger;
    Color danger_hover;
    Color danger_active;
    Color success;
    Color overlay;  // behind modal dialogs
    bool operator==(const Colors&) const = default;
  } colors;

  bool operator==(const ComponentTheme&) const = default;
};

}  // namespace tervane_ui::theme::tokens

namespace tervane_ui::theme::look {
struct Context;
}

namespace tervane_ui::theme::tokens {
// The CJK fallback while the UI shows Simplified Chinese and the look names no CJK family.
inline constexpr std::string_view simplified_chinese_family = "Noto Sans CJK SC";

// Resolves the look for the component theme's mode, stores it in the context (notifying its
// observers), sets the monospace family and rewrites fonts, sizes, radii and colour roles. The
// fallback families follow the applied UI language, so tune again after changing it.
void tune(look::Context& context);
}  // namespace tervane_ui::theme::tokens
