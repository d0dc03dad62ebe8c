// Colours, palettes and theme records: the colour value and its text form, the 21-colour palette
// with its built-in light and dark values, the theme record read from theme files, and the
// ready-to-draw `Resolved` theme. Also `over`, which composites a translucent colour onto a
// background into one opaque colour, and `parse_file`, the reader of theme files.
//
//   auto ink = Color::parse("#121212cc");                  // HSLA, or the error sentence
//   Resolved theme(spec);                                  // missing colours from Body::of(tone)
//   Color solid = over(theme.body.panel, Body::of(Tone::Light).page);
//   for (auto& entry : parse_file(text).value()) ...       // ThemeSpec or the theme's refusal
//
// Plain C++: no Qt, so tests and the core can use it. Everything here is a pure function.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_json/codec.hpp"
#include "tervane_json/record.hpp"

namespace tervane_ui::theme::look {
struct Context;
}

namespace tervane_ui::theme::spec {

// The palette keys in their fixed order (fill, solidify, their lists, the array form of a
// palette in theme files).
#define TERVANE_PALETTE_KEYS(X)                                                                                      \
  X(page)                                                                                                            \
  X(panel) X(hairline) X(ink) X(muted) X(key_white) X(key_black) X(key_grey) X(on_white) X(on_black) X(orange)       \
      X(orange_text) X(on_orange) X(danger) X(danger_text) X(led_off) X(ok) X(display) X(display_ink) X(display_dim) \
          X(display_label)

inline constexpr std::size_t palette_size = 21;
extern const std::array<std::string_view, palette_size> palette_keys;

// One colour as HSLA: hue as a fraction of the turn, saturation, lightness and alpha, each 0..1.
struct Color {
  float h = 0;
  float s = 0;
  float l = 0;
  float a = 1;

  // "#rrggbb" or "#rrggbbaa" (any number of leading '#', white space around); the error is the
  // sentence a refused theme carries.
  static std::expected<Color, std::string> parse(std::string_view text);
  // From 8-bit RGB channels, opaque.
  static Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);

  Color with_alpha(float alpha) const { return {h, s, l, alpha}; }
  Color with_lightness(float lightness) const { return {h, s, lightness, a}; }
  bool operator==(const Color&) const = default;
};

// Red, green and blue in 0..1.
struct Rgb {
  float r = 0;
  float g = 0;
  float b = 0;
};
Rgb to_rgb(Color color);
Color from_rgb(Rgb rgb, float alpha);

// The opaque colour seen when `top`, with its alpha, lies over `bottom` (whose alpha is ignored).
Color over(Color top, Color bottom);

// A theme's appearance (not the status tone of list items).
enum class Tone : std::uint8_t { Light, Dark };
enum class WindowBackground : std::uint8_t { Opaque, Transparent, Blurred };

std::string_view name_of(Tone tone);
std::string_view name_of(WindowBackground background);

struct Body;

// The colours a theme gives; an absent entry falls back to the built-in palette of its tone.
struct Palette {
#define TERVANE_PALETTE_OPTIONAL(key) std::optional<Color> key;
  TERVANE_PALETTE_KEYS(TERVANE_PALETTE_OPTIONAL)
#undef TERVANE_PALETTE_OPTIONAL

  // Raises to 1 the alpha of every given colour from `ink` to `display_label` that is below 1
  // (page, panel and hairline may stay translucent); answers the keys it changed, in key order.
  std::vector<std::string_view> solidify();
  // Every given colour in place of the base's; the second list holds the keys not given.
  struct Filled;
  Filled fill(const Body& base) const;

  std::optional<Color>& at(std::size_t index);
  const std::optional<Color>& at(std::size_t index) const;
  bool operator==(const Palette&) const = default;
};

// The filled palette: the design tokens every renderer reads (all 21 colours and the tone).
struct Body {
#define TERVANE_PALETTE_COLOR(key) Color key;
  TERVANE_PALETTE_KEYS(TERVANE_PALETTE_COLOR)
#undef TERVANE_PALETTE_COLOR
  Tone tone = Tone::Light;

  // The built-in palette of the tone (every alpha 1).
  static Body of(Tone tone);
  // The active tokens: the stored look's, else the built-in record of the component theme's
  // mode. Defined with the tokens (tokens.cpp).
  static Body current(const look::Context& context);

  Color& at(std::size_t index);
  const Color& at(std::size_t index) const;
  bool operator==(const Body&) const = default;
};

struct Palette::Filled {
  Body body;
  std::vector<std::string_view> missing;
};

struct Fonts {
  std::optional<std::string> sans;
  std::optional<std::string> mono;
  std::optional<std::string> cjk;
  bool operator==(const Fonts&) const = default;
};

// One theme as read from a file or made from a built-in palette.
struct ThemeSpec {
  std::string name;
  Tone appearance = Tone::Light;
  std::optional<std::string> source;
  Palette colors;
  std::optional<float> radius;
  std::optional<float> radius_lg;
  Fonts fonts;
  std::optional<WindowBackground> window_background;

  // Every colour given, radii 4 and 6, nothing else; the tone is the palette's.
  static ThemeSpec of_body(std::string name, const Body& body);
  bool operator==(const ThemeSpec&) const = default;
};

// A theme ready for drawing.
struct Resolved {
  std::string name;
  std::vector<std::string_view> missing;     // keys filled from the built-in palette
  std::vector<std::string_view> solidified;  // keys whose alpha was raised to 1
  std::optional<std::string> sans;
  std::optional<std::string> mono;
  std::optional<std::string> cjk;
  Body body;
  float radius = 4;     // 0..16
  float radius_lg = 6;  // 0..16
  Tone appearance = Tone::Light;
  WindowBackground window_background = WindowBackground::Opaque;

  Resolved() = default;
  explicit Resolved(const ThemeSpec& theme);
  bool operator==(const Resolved&) const = default;
};

// One theme of a file: read, or refused with "{label}: {message}".
using ParsedTheme = std::variant<ThemeSpec, std::string>;

// Reads the whole text of one theme file. The error refuses the whole file (the JSON reader's
// message with " at line {} column {}"); otherwise each theme is read or refused on its own.
std::expected<std::vector<ParsedTheme>, std::string> parse_file(std::string_view text);

// The JSON tables (theme files are read only through the JSON layer).
void json_read(tervane_json::Tag<Color>, tervane_json::Reader& in, Color& out);
void json_write(tervane_json::Writer& out, const Color& value);
tervane_json::Enumeration<Tone> json_enum(tervane_json::Tag<Tone>);
tervane_json::Enumeration<WindowBackground> json_enum(tervane_json::Tag<WindowBackground>);
tervane_json::Record<Palette> json_record(tervane_json::Tag<Palette>);
tervane_json::Record<Fonts> json_record(tervane_json::Tag<Fonts>);
tervane_json::Record<ThemeSpec> json_record(tervane_json::Tag<ThemeSpec>);

}  // namespace tervane_ui::theme::spec
