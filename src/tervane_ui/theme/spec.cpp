/*
 * Turns theme text into drawable colours and back. parse_file reads the JSON through the record
 * tables near the end, which hand each colour string to Color::parse; Resolved then makes
 * translucent colours opaque where needed, fills gaps from the built-in palette and bounds the
 * radii. Colours are held as HSLA but parsed, mixed and written as RGB, so to_rgb and from_rgb sit
 * under those steps. Palette, Body, the key names and the built-in tables share the order of
 * TERVANE_PALETTE_KEYS, so one index means the same colour in each.
 */
#include "tervane_ui/theme/spec.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_ui::theme::spec {

const std::array<std::string_view, palette_size> palette_keys = {
#define TERVANE_PALETTE_NAME(key) #key,
    TERVANE_PALETTE_KEYS(TERVANE_PALETTE_NAME)
#undef TERVANE_PALETTE_NAME
};

namespace {

// Answers -1 for a character that is no hex digit, which the caller tests before combining two
// digits.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One RGB channel at position t of the hue turn, between the lowest value p and the highest q:
// rising in the first sixth, q up to the half, falling until two thirds, then p. The caller shifts
// a hue in 0..1 by at most a third, so a single wrap brings t back into range.
float channel(float p, float q, float t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0f / 6) return p + (q - p) * 6 * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
  return p;
}

// The tables hold 0xRRGGBB values in key order. A new palette key needs a value at the same place
// in both, because a row left short is filled up with zeros, which would read as black.
Body built_in(Tone tone) {
  // page, panel, hairline, ink, muted, key_white, key_black, key_grey, on_white, on_black,
  // orange, orange_text, on_orange, danger, danger_text, led_off, ok, display, display_ink,
  // display_dim, display_label
  static constexpr std::uint32_t light[palette_size] = {
      0xe4e4e1, 0xeeeeeb, 0xbcbcb7, 0x121212, 0x666662, 0xf9f9f7, 0x1d1d1d, 0xd3d3cf, 0x121212, 0xf2f2ef, 0xf0520f,
      0xb53c08, 0xffffff, 0xc8261b, 0xb42318, 0xa3a39e, 0x2f9a3c, 0x141414, 0xff6a2a, 0x3d2619, 0x948479};
  static constexpr std::uint32_t dark[palette_size] = {
      0x111111, 0x1b1b1b, 0x353533, 0xecebe7, 0x8c8b86, 0x313130, 0x2a2a2a, 0x262626, 0xecebe7, 0xecebe7, 0xff5a1a,
      0xff5a1a, 0xffffff, 0xc8261b, 0xff5a4f, 0x3a3a38, 0x5fd068, 0x070707, 0xff6a2a, 0x3a2418, 0x948479};
  const std::uint32_t* values = tone == Tone::Dark ? dark : light;
  Body body;
  for (std::size_t i = 0; i < palette_size; ++i) {
    std::uint32_t v = values[i];
    // Each cast keeps only the low byte of the shifted value: 0xf0520f gives 0xf0, then 0xf052 cut
    // to 0x52, then 0x0f.
    body.at(i) =
        Color::rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
  }
  body.tone = tone;
  return body;
}

// The finite check comes before the clamp because NaN would pass through std::clamp unchanged.
// Infinity also takes the fallback and not the upper bound, while 100 becomes 16 and -3 becomes 0.
float radius_or(std::optional<float> given, float fallback) {
  float r = given && std::isfinite(*given) ? *given : fallback;
  return std::clamp(r, 0.0f, 16.0f);
}

}  // namespace

std::expected<Color, std::string> Color::parse(std::string_view text) {
  // Quotes the text as it was passed, before trimming and before the hashes are removed.
  auto refuse = [&] { return std::unexpected(fmt::format("`{}` is not a colour (#rrggbb or #rrggbbaa)", text)); };
  std::string_view rest = tervane_text::trim(text);
  while (rest.starts_with('#')) rest.remove_prefix(1);
  // The length counts bytes, so a multi-byte character can get past this check; hex_digit refuses
  // it below. It also guarantees that rest[i + 1] exists in the loop.
  if (rest.size() != 6 && rest.size() != 8) return refuse();
  // Alpha starts at 255, so a six-digit colour, which never writes the fourth byte, comes out
  // opaque.
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < rest.size(); i += 2) {
    int high = hex_digit(rest[i]);
    int low = hex_digit(rest[i + 1]);
    if (high < 0 || low < 0) return refuse();
    bytes[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return from_rgb({bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f}, bytes[3] / 255.0f);
}

Color Color::rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return from_rgb({r / 255.0f, g / 255.0f, b / 255.0f}, 1.0f);
}

Rgb to_rgb(Color c) {
  float r, g, b;
  if (c.s == 0) {
    r = g = b = c.l;
  } else {
    // q is the highest channel value and p the lowest, placed evenly about the lightness: l 0.5
    // with s 1 gives q 1 and p 0. Red and blue are read a third of a turn to either side of green.
    float q = c.l < 0.5f ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    float p = 2 * c.l - q;
    r = channel(p, q, c.h + 1.0f / 3);
    g = channel(p, q, c.h);
    b = channel(p, q, c.h - 1.0f / 3);
  }
  // Rounding can carry a channel slightly past either end of the range.
  return {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f)};
}

Color from_rgb(Rgb c, float alpha) {
  float max = std::max({c.r, c.g, c.b});
  float min = std::min({c.r, c.g, c.b});
  float d = max - min;
  float l = (max + min) / 2;
  float s = 0;
  // Black and white would divide by zero here, so they keep saturation 0.
  if (l != 0 && l != 1) s = l < 0.5f ? d / (2 * l) : d / (2 - 2 * l);
  float h = 0;
  if (d != 0) {
    // The largest channel picks the third of the turn, counted in sixths from red 0, green 2 or
    // blue 4. For #ff00ff red is the maximum and (0 - 1) / 1 is -1, which wraps to 5 and gives
    // 5/6. Greys have no spread and keep hue 0.
    if (max == c.r) {
      h = std::fmod((c.g - c.b) / d, 6.0f);
      if (h < 0) h += 6;
      h /= 6;
    } else if (max == c.g) {
      h = ((c.b - c.r) / d + 2) / 6;
    } else {
      h = ((c.r - c.g) / d + 4) / 6;
    }
  }
  return {h, s, l, alpha};
}

// Mixes in RGB, since averaging two hues would pass through unrelated colours. White with alpha
// 128/255 over black gives 128/255 in each channel.
Color over(Color top, Color bottom) {
  Rgb t = to_rgb(top);
  Rgb b = to_rgb(bottom);
  float a = top.a;
  return from_rgb({t.r * a + b.r * (1 - a), t.g * a + b.g * (1 - a), t.b * a + b.b * (1 - a)}, 1.0f);
}

std::string_view name_of(Tone tone) { return tone == Tone::Dark ? "dark" : "light"; }

std::string_view name_of(WindowBackground background) {
  switch (background) {
    case WindowBackground::Opaque: return "opaque";
    case WindowBackground::Transparent: return "transparent";
    case WindowBackground::Blurred: return "blurred";
  }
  return "opaque";
}

std::optional<Color>& Palette::at(std::size_t index) {
  // as_const selects the const overload; without it this function would call itself. Casting the
  // const away again is valid because the object was reached through a non-const this.
  return const_cast<std::optional<Color>&>(std::as_const(*this).at(index));
}

const std::optional<Color>& Palette::at(std::size_t index) const {
  static constexpr std::optional<Color> Palette::*members[] = {
#define TERVANE_PALETTE_MEMBER(key) &Palette::key,
      TERVANE_PALETTE_KEYS(TERVANE_PALETTE_MEMBER)
#undef TERVANE_PALETTE_MEMBER
  };
  // The index is not checked and must be below palette_size.
  return this->*members[index];
}

std::vector<std::string_view> Palette::solidify() {
  std::vector<std::string_view> changed;
  // page, panel and hairline (the first three keys) may stay translucent.
  for (std::size_t i = 3; i < palette_size; ++i) {
    std::optional<Color>& color = at(i);
    if (color && color->a < 1) {
      color->a = 1;
      changed.push_back(palette_keys[i]);
    }
  }
  return changed;
}

// Starts from a copy of the base, so the result also carries the base's tone.
Palette::Filled Palette::fill(const Body& base) const {
  Filled filled{base, {}};
  for (std::size_t i = 0; i < palette_size; ++i) {
    if (const auto& color = at(i))
      filled.body.at(i) = *color;
    else
      filled.missing.push_back(palette_keys[i]);
  }
  return filled;
}

Color& Body::at(std::size_t index) { return const_cast<Color&>(std::as_const(*this).at(index)); }

const Color& Body::at(std::size_t index) const {
  static constexpr Color Body::*members[] = {
#define TERVANE_PALETTE_MEMBER(key) &Body::key,
      TERVANE_PALETTE_KEYS(TERVANE_PALETTE_MEMBER)
#undef TERVANE_PALETTE_MEMBER
  };
  return this->*members[index];
}

Body Body::of(Tone tone) {
  // Built once, on the first call, and handed out as copies, so a caller may change its own.
  static const Body light = built_in(Tone::Light);
  static const Body dark = built_in(Tone::Dark);
  return tone == Tone::Dark ? dark : light;
}

ThemeSpec ThemeSpec::of_body(std::string name, const Body& body) {
  ThemeSpec theme;
  theme.name = std::move(name);
  theme.appearance = body.tone;
  for (std::size_t i = 0; i < palette_size; ++i) theme.colors.at(i) = body.at(i);
  theme.radius = 4;
  theme.radius_lg = 6;
  return theme;
}

Resolved::Resolved(const ThemeSpec& theme) {
  // Works on a copy because solidify changes the palette in place. It runs before fill, so the
  // solidified list names only colours the theme gave itself.
  Palette colors = theme.colors;
  solidified = colors.solidify();
  Palette::Filled filled = colors.fill(Body::of(theme.appearance));
  body = filled.body;
  body.tone = theme.appearance;
  missing = std::move(filled.missing);
  name = theme.name;
  sans = theme.fonts.sans;
  mono = theme.fonts.mono;
  cjk = theme.fonts.cjk;
  appearance = theme.appearance;
  radius = radius_or(theme.radius, 4);
  radius_lg = radius_or(theme.radius_lg, 6);
  window_background = theme.window_background.value_or(WindowBackground::Opaque);
}

// ---- theme files

namespace {

// Keeps the themes as unread JSON values, so a fault inside one does not refuse the whole file.
struct File {
  std::vector<tervane_json::Value> themes;
};

tervane_json::Record<File> json_record(tervane_json::Tag<File>) {
  return tervane_json::Record<File>("struct File").field("themes", &File::themes);
}

}  // namespace

void json_read(tervane_json::Tag<Color>, tervane_json::Reader& in, Color& out) {
  std::string text = in.read_string("a string");
  auto color = Color::parse(text);
  // The next line reads the colour unconditionally, so this call has to leave the function.
  if (!color) in.fail(std::move(color.error()));
  out = *color;
}

void json_write(tervane_json::Writer& out, const Color& value) {
  Rgb c = to_rgb(value);
  // Rounds to the nearest byte; truncating could lose a step when the float lands just under a
  // whole number.
  auto byte = [](float v) { return static_cast<unsigned>(std::lround(v * 255)); };
  std::string text = fmt::format("#{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b));
  if (value.a < 1) text += fmt::format("{:02x}", byte(value.a));
  out.string(text);
}

tervane_json::Enumeration<Tone> json_enum(tervane_json::Tag<Tone>) {
  return {"string or map", {{Tone::Light, "light"}, {Tone::Dark, "dark"}}};
}

tervane_json::Enumeration<WindowBackground> json_enum(tervane_json::Tag<WindowBackground>) {
  return {"string or map",
          {{WindowBackground::Opaque, "opaque"},
           {WindowBackground::Transparent, "transparent"},
           {WindowBackground::Blurred, "blurred"}}};
}

tervane_json::Record<Palette> json_record(tervane_json::Tag<Palette>) {
  tervane_json::Record<Palette> record("struct Palette", tervane_json::DefaultFields);
#define TERVANE_PALETTE_FIELD(key) record.field(#key, &Palette::key);
  TERVANE_PALETTE_KEYS(TERVANE_PALETTE_FIELD)
#undef TERVANE_PALETTE_FIELD
  return record;
}

tervane_json::Record<Fonts> json_record(tervane_json::Tag<Fonts>) {
  using namespace tervane_json;
  return Record<Fonts>("struct Fonts", DefaultFields)
      .field("sans", &Fonts::sans)
      .field("mono", &Fonts::mono)
      .field("cjk", &Fonts::cjk);
}

// The field order is also the order of the array form of a theme, so moving a line changes which
// element fills which field. Only name and appearance have no default and must be present.
tervane_json::Record<ThemeSpec> json_record(tervane_json::Tag<ThemeSpec>) {
  using namespace tervane_json;
  return Record<ThemeSpec>("struct ThemeSpec")
      .field("name", &ThemeSpec::name)
      .field("appearance", &ThemeSpec::appearance)
      .field("source", &ThemeSpec::source, Default)
      .field("colors", &ThemeSpec::colors, Default)
      .field("radius", &ThemeSpec::radius, Default)
      .field("radius_lg", &ThemeSpec::radius_lg, Default)
      .field("fonts", &ThemeSpec::fonts, Default)
      .field("window_background", &ThemeSpec::window_background, Default);
}

std::expected<std::vector<ParsedTheme>, std::string> parse_file(std::string_view text) {
  auto file = tervane_json::read<File>(text);
  if (!file) return std::unexpected(file.error().message());
  std::vector<ParsedTheme> themes;
  themes.reserve(file->themes.size());
  for (const tervane_json::Value& element : file->themes) {
    auto theme = tervane_json::read<ThemeSpec>(element.ref());
    if (theme) {
      themes.emplace_back(std::move(*theme));
      continue;
    }
    // The label is the theme's own name when it can be found as a string, else a question mark. A
    // theme in array form has no keys to search, so it gets the question mark even if its first
    // element is a name.
    std::string_view label = "?";
    if (element.ref().is_object()) {
      if (auto name = element.ref().find("name")) {
        if (auto text = name->as_string()) label = *text;
      }
    }
    themes.emplace_back(fmt::format("{}: {}", label, theme.error().reason()));
  }
  return themes;
}

}  // namespace tervane_ui::theme::spec
