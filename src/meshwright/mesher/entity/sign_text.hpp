// Text drawn into pictures with the pack's ASCII glyph sheet "font/ascii": the lines of a sign on
// an enlarged copy of its texture, and a text display's lines on a panel of its background.
// Lines are plain text or the game's JSON text components, read through tervane_json.
//
//   auto segments = sign_text::parse_text_component(R"({"text":"Hi","color":"red"})", "black");
//   auto sign = sign_text::composite_sign_with_text(pack, "entity/signs/oak", lines, "black", false, 0);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "meshwright/resource_pack/resource_pack.hpp"
#include "tervane_json/value.hpp"

namespace meshwright::mesher::entity::sign_text {

// Text components nest at most this deep; deeper values give nothing.
inline constexpr int max_component_depth = 64;
// A text display's panel is made only up to this many pixels a side: its text is outside input,
// and a larger panel would not fit the atlas anyway.
inline constexpr std::uint32_t max_panel_side = 4096;

struct Font {
  const std::vector<std::uint8_t>* pixels = nullptr;  // the pack's sheet, RGBA
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t cell_width = 0;
  std::uint32_t cell_height = 0;
  std::array<std::uint8_t, 256> advances{};  // sheet pixels
};

struct TextSegment {
  std::string text;
  std::string colour;
  bool operator==(const TextSegment&) const = default;
};

struct TextDisplay {
  std::string text;
  std::uint32_t line_width = 200;         // text units
  std::uint32_t background = 0x40000000;  // ARGB
  std::string alignment = "center";
};

struct DisplayPicture {
  resource_pack::TextureData texture;
  std::uint32_t widest = 0;  // units
  std::uint32_t height = 0;  // 10 x lines - 1
};

enum class SignKind : std::uint8_t { Standing, Wall, Hanging };

// None without a sheet, or for one whose cells have no width or height.
std::optional<Font> load_font(const resource_pack::ResourcePack& pack);
std::array<std::uint8_t, 3> text_colour(std::string_view name);
std::vector<TextSegment> parse_text_component(std::string_view line, const std::string& colour);
void parse_json_value(tervane_json::ValueRef value, const std::string& colour, std::vector<TextSegment>& out,
                      int depth = 0);
// Draws the segments from the pen onwards; glyphs reaching the right limit are dropped.
void render_segments(resource_pack::TextureData& picture, const Font& font, std::uint32_t scale,
                     std::span<const TextSegment> segments, std::int64_t pen, std::int64_t top, std::int64_t limit,
                     bool outline);
std::optional<resource_pack::TextureData> composite_sign_with_text(const resource_pack::ResourcePack& pack,
                                                                   std::string_view sign_texture,
                                                                   std::span<const std::string> lines,
                                                                   const std::string& colour, bool glowing,
                                                                   SignKind kind);
// None without a sheet, or when the panel would be wider or higher than `max_panel_side`.
std::optional<DisplayPicture> composite_text_display(const resource_pack::ResourcePack& pack,
                                                     const TextDisplay& display);

}  // namespace meshwright::mesher::entity::sign_text
