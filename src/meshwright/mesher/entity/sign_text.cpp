/*
 * Draws bitmap-font text onto RGBA pictures, for signs and for text displays. Both compositors
 * measure the pack's glyph sheet with load_font, turn their text into coloured segments with
 * parse_text_component, place the lines, and hand them to render_segments, which does the pixel
 * work. Measuring and drawing share one advance table, so the two must change together or centring
 * drifts. Glyphs are measured in sheet pixels, sign regions mostly in texture pixels, pens and
 * limits in picture pixels. A Font only points at the pack's pixels, so the pack has to outlive
 * it.
 */
#include "meshwright/mesher/entity/sign_text.hpp"

#include <algorithm>

#include "tervane_json/json.hpp"

namespace meshwright::mesher::entity::sign_text {
namespace {

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Data shorter than the declared size reads as transparent instead of out of bounds.
std::uint8_t alpha_at(const std::vector<std::uint8_t>& pixels, std::size_t pixel) {
  const std::size_t at = pixel * 4 + 3;
  return at < pixels.size() ? pixels[at] : 0;
}

// x, y and width are in sign texture pixels and are multiplied by 4 for the enlarged picture;
// pitch, the distance between line tops, is already in picture pixels.
struct Region {
  std::uint32_t x, y, width, pitch;
};

// The arrays are static because the returned span only refers to them. Kinds with two regions get
// the same lines drawn in both.
std::span<const Region> regions_of(SignKind kind) {
  static constexpr std::array<Region, 1> standing{{{2, 2, 24, 12}}};
  static constexpr std::array<Region, 2> wall{{{2, 2, 24, 12}, {28, 2, 24, 12}}};
  static constexpr std::array<Region, 2> hanging{{{2, 14, 14, 10}, {18, 14, 14, 10}}};
  switch (kind) {
    case SignKind::Standing: return standing;
    case SignKind::Wall: return wall;
    case SignKind::Hanging: return hanging;
  }
  return standing;
}

std::uint32_t advance_of(const Font& font, std::string_view text) {
  std::uint32_t sum = 0;
  // The cast keeps bytes from 128 up from becoming negative indices where char is signed. Text is
  // taken byte by byte, so a two-byte UTF-8 character counts as two cells.
  for (char c : text) sum += font.advances[static_cast<std::uint8_t>(c)];
  return sum;
}

}  // namespace

std::optional<Font> load_font(const resource_pack::ResourcePack& pack) {
  const auto* sheet = pack.get_texture("font/ascii");
  if (!sheet) return std::nullopt;
  Font font{.pixels = &sheet->pixels,
            .width = sheet->width,
            .height = sheet->height,
            .cell_width = sheet->width / 16,
            .cell_height = sheet->height / 16};
  // Cells without width or height hold no glyphs; laying out with them would divide by zero.
  if (font.cell_width == 0 || font.cell_height == 0) return std::nullopt;
  // A cell with no visible pixel advances by half a cell: 128 / 32 = 4 on a 128-pixel sheet.
  const auto blank = static_cast<std::uint8_t>(std::min<std::uint32_t>(font.width / 32, 255));
  for (std::uint32_t code = 0; code < 256; ++code) {
    const std::uint32_t left = code % 16 * font.cell_width, top = code / 16 * font.cell_height;
    std::uint32_t rightmost = 0;  // 1-based; 0: an empty cell
    for (std::uint32_t column = 0; column < font.cell_width; ++column)
      for (std::uint32_t row = 0; row < font.cell_height; ++row)
        if (alpha_at(sheet->pixels, std::size_t{top + row} * font.width + left + column) != 0)
          rightmost = std::max(rightmost, column + 1);
    // One column is added as the gap to the next glyph: ink up to the fifth column advances 6. The
    // cell width caps this, so a glyph filling all 8 columns advances 8 and drawing never reads
    // into the neighbouring cell. 255 is the most an entry can hold.
    font.advances[code] =
        rightmost == 0 ? blank
                       : static_cast<std::uint8_t>(std::min<std::uint32_t>({font.cell_width, rightmost + 1, 255}));
  }
  return font;
}

std::array<std::uint8_t, 3> text_colour(std::string_view name) {
  struct Named {
    std::string_view name;
    std::array<std::uint8_t, 3> rgb;
  };
  static constexpr std::array<Named, 15> colours{{
      {"dark_blue", {0, 0, 170}},
      {"dark_green", {0, 170, 0}},
      {"dark_aqua", {0, 170, 170}},
      {"dark_red", {170, 0, 0}},
      {"dark_purple", {170, 0, 170}},
      {"gold", {255, 170, 0}},
      {"gray", {170, 170, 170}},
      {"dark_gray", {85, 85, 85}},
      {"blue", {85, 85, 255}},
      {"green", {85, 255, 85}},
      {"aqua", {85, 255, 255}},
      {"red", {255, 85, 85}},
      {"light_purple", {255, 85, 255}},
      {"yellow", {255, 255, 85}},
      {"white", {255, 255, 255}},
  }};
  // Names must match exactly; whatever is not listed, "black" and hex notations included, comes
  // out black.
  for (const auto& colour : colours)
    if (colour.name == name) return colour.rgb;
  return {0, 0, 0};
}

// Appends segments depth first: an object's own text comes before its "extra" children, which
// inherit its colour unless they set one. Numbers, booleans and null add nothing.
void parse_json_value(tervane_json::ValueRef value, const std::string& colour, std::vector<TextSegment>& out,
                      int depth) {
  // Bounds the recursion on nested input: a string inside 63 arrays is still read, one inside 64
  // is dropped.
  if (depth >= max_component_depth) return;
  switch (value.kind()) {
    case tervane_json::Kind::String: {
      auto text = value.as_string();
      if (text && !text->empty()) out.push_back({std::string(*text), colour});
      return;
    }
    case tervane_json::Kind::Array:
      for (std::size_t i = 0; i < value.size(); ++i) parse_json_value(value.at(i), colour, out, depth + 1);
      return;
    case tervane_json::Kind::Object: {
      std::string own = colour;
      // A "color" that is not a string is ignored, and the inherited colour stays.
      if (auto named = value.find("color"); named && named->is_string()) own = std::string(*named->as_string());
      if (auto text = value.find("text"); text && text->is_string() && !text->as_string()->empty())
        out.push_back({std::string(*text->as_string()), own});
      if (auto extra = value.find("extra"); extra && extra->is_array())
        for (std::size_t i = 0; i < extra->size(); ++i) parse_json_value(extra->at(i), own, out, depth + 1);
      return;
    }
    default: return;
  }
}

std::vector<TextSegment> parse_text_component(std::string_view line, const std::string& colour) {
  std::vector<TextSegment> out;
  const std::string_view trimmed = trim(line);
  if (trimmed.empty()) return out;
  if (auto json = tervane_json::parse(trimmed)) {
    parse_json_value(json->ref(), colour, out);
    return out;
  }
  // The untrimmed line is kept, so blanks around plain text still take up width.
  out.push_back({std::string(line), colour});
  return out;
}

void render_segments(resource_pack::TextureData& picture, const Font& font, std::uint32_t scale,
                     std::span<const TextSegment> segments, std::int64_t pen, std::int64_t top, std::int64_t limit,
                     bool outline) {
  const auto width = static_cast<std::int64_t>(picture.width);
  const auto height = static_cast<std::int64_t>(picture.height);
  // Mixes the colour over the pixel by its alpha and ignores positions off the picture. The pixel
  // keeps the larger of the two alphas, so solid text is opaque even on a translucent panel.
  auto blend = [&](std::int64_t x, std::int64_t y, std::array<std::uint8_t, 3> colour, std::uint8_t alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t at = (static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)) * 4;
    if (at + 3 >= picture.pixels.size()) return;
    const float a = static_cast<float>(alpha) / 255;
    for (std::size_t i = 0; i < 3; ++i)
      picture.pixels[at + i] = static_cast<std::uint8_t>(
          std::min(255.0f, a * static_cast<float>(colour[i]) + (1 - a) * static_cast<float>(picture.pixels[at + i])));
    picture.pixels[at + 3] = std::max(picture.pixels[at + 3], alpha);
  };
  // One glyph at the pen; false when it does not fit before the limit.
  auto glyph = [&](std::uint8_t code, std::int64_t x0, std::int64_t y0, std::array<std::uint8_t, 3> colour) {
    const std::int64_t span = std::int64_t{scale} * font.advances[code];
    const std::uint32_t column = code % 16, row = code / 16;
    for (std::int64_t r = 0; r < std::int64_t{scale} * font.cell_height; ++r) {
      for (std::int64_t k = 0; k < span; ++k) {
        // Integer division repeats each sheet pixel: at scale 2, k 0 and k 1 both read the cell's
        // first column.
        const auto sx = column * font.cell_width + static_cast<std::uint32_t>(k / scale);
        const auto sy = row * font.cell_height + static_cast<std::uint32_t>(r / scale);
        const std::uint8_t a = alpha_at(*font.pixels, std::size_t{sy} * font.width + sx);
        if (a == 0) continue;
        // Matters for outlines: a copy shifted right by one can reach the limit although its glyph
        // fits.
        if (x0 + k >= limit) break;  // the rest of this row lies past the limit
        blend(x0 + k, y0 + r, colour, a);
      }
    }
  };
  for (const auto& segment : segments) {
    const auto colour = text_colour(segment.colour);
    // The dimmed copies go down before the segment's own glyphs, which then cover all but the rim.
    if (outline) {
      std::array<std::uint8_t, 3> dim{};
      // The cast truncates: 255 gives 63 and 85 gives 21, while black stays black.
      for (std::size_t i = 0; i < 3; ++i) dim[i] = static_cast<std::uint8_t>(static_cast<float>(colour[i]) * 0.25f);
      static constexpr std::array<std::array<std::int64_t, 2>, 8> offsets{
          {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};
      // Each glyph in turn gets its eight offsets.
      std::int64_t x = pen;
      for (char c : segment.text) {
        const auto code = static_cast<std::uint8_t>(c);
        const std::int64_t span = std::int64_t{scale} * font.advances[code];
        // The same fit test as in the glyph loop below, so a dropped glyph leaves no outline
        // behind.
        if (x + span > limit) break;
        for (const auto& [dx, dy] : offsets)
          if (x + dx >= 0 && top + dy >= 0) glyph(code, x + dx, top + dy, dim);
        x += span;
      }
    }
    for (char c : segment.text) {
      const auto code = static_cast<std::uint8_t>(c);
      const std::int64_t span = std::int64_t{scale} * font.advances[code];
      // The pen stays put, so the next segment starts here and a narrower glyph of it may still
      // fit.
      if (pen + span > limit) break;  // the rest of the segment is dropped
      glyph(code, pen, top, colour);
      pen += span;
    }
  }
}

std::optional<resource_pack::TextureData> composite_sign_with_text(const resource_pack::ResourcePack& pack,
                                                                   std::string_view sign_texture,
                                                                   std::span<const std::string> lines,
                                                                   const std::string& colour, bool glowing,
                                                                   SignKind kind) {
  const auto* sign = pack.get_texture(sign_texture);
  auto font = load_font(pack);
  if (!sign || !font) return std::nullopt;
  const std::uint32_t w = sign->width, h = sign->height;
  resource_pack::TextureData picture{.width = 4 * w, .height = 4 * h};
  picture.pixels.assign(std::size_t{picture.width} * picture.height * 4, 0);
  for (std::uint32_t y = 0; y < picture.height; ++y)
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      // Dividing by 4 spreads each texture pixel over a 4 by 4 block.
      const std::size_t from = (std::size_t{y / 4} * w + x / 4) * 4;
      if (from + 3 >= sign->pixels.size()) continue;
      std::copy_n(sign->pixels.begin() + static_cast<std::ptrdiff_t>(from), 4,
                  picture.pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{y} * picture.width + x) * 4));
    }
  std::uint32_t written = 0;
  // A line of blanks counts as written, as it does for slot below, although nothing is drawn for
  // it.
  for (const auto& line : lines) written += line.empty() ? 0 : 1;
  // The clamp keeps the unsigned subtraction from wrapping when more than four lines are written.
  const std::uint32_t spare = 4 - std::clamp<std::uint32_t>(written, 1, 4);
  // Glyphs are at most doubled, and only if the pitch allows it: at a pitch of 12, 4-pixel cells
  // get scale 2 and 8-pixel cells scale 1.
  for (const Region& region : regions_of(kind)) {
    // At least 1: large cells would otherwise scale every glyph away.
    const std::uint32_t scale =
        std::max<std::uint32_t>(1, std::min(2 * font->cell_height, region.pitch) / font->cell_height);
    // Half of the unused height goes above the text: two lines on a standing sign start at 8 + 12
    // * 2 / 2 = 20.
    const std::int64_t first_top = 4 * std::int64_t{region.y} + std::int64_t{region.pitch} * spare / 2;
    std::int64_t slot = 0;
    for (const auto& line : lines) {
      if (line.empty()) continue;
      auto segments = parse_text_component(line, colour);
      if (!segments.empty()) {
        std::int64_t length = 0;
        for (const auto& segment : segments) length += std::int64_t{scale} * advance_of(*font, segment.text);
        const std::int64_t room = 4 * std::int64_t{region.width};
        // A line longer than the room starts at the region's left edge and is cut at the limit,
        // rather than getting a negative offset.
        const std::int64_t pen = 4 * std::int64_t{region.x} + (length < room ? (room - length) / 2 : 0);
        render_segments(picture, *font, scale, segments, pen, first_top + slot * region.pitch,
                        4 * std::int64_t{region.x + region.width}, glowing);
      }
      ++slot;
    }
  }
  return picture;
}

std::optional<DisplayPicture> composite_text_display(const resource_pack::ResourcePack& pack,
                                                     const TextDisplay& display) {
  auto font = load_font(pack);
  if (!font) return std::nullopt;
  // Positions are counted in text units, an eighth of a cell once cells are 16 pixels wide: there
  // a unit is 2 picture pixels.
  const std::uint32_t unit = font->cell_width >= 16 ? font->cell_width / 8 : 1;
  using Line = std::vector<TextSegment>;
  // Starting with one line keeps back() valid and gives empty text a panel too. Both vectors must
  // grow together, since they are read by the same index.
  std::vector<Line> lines(1);
  std::vector<std::uint32_t> advances(1, 0);
  for (const auto& segment : parse_text_component(display.text, "white")) {
    std::string_view text = segment.text;
    bool first_piece = true;
    while (true) {
      const auto feed = text.find('\n');
      std::string_view piece = text.substr(0, feed);
      // Only a line feed starts a new line here; a segment's first piece continues the last line,
      // so differently coloured segments can share it.
      if (!first_piece) {
        lines.emplace_back();
        advances.push_back(0);
      }
      first_piece = false;
      while (!piece.empty()) {
        const auto space = piece.find(' ');
        // The space stays with the word before it and counts towards the line's width.
        const std::string_view word = piece.substr(0, space == std::string_view::npos ? piece.size() : space + 1);
        piece.remove_prefix(word.size());
        const std::uint32_t word_advance = advance_of(*font, word);
        // Wrapping only a line that already holds something keeps an overlong word from leaving an
        // empty line above it.
        if (!lines.back().empty() && display.line_width < advances.back() / unit + word_advance / unit) {
          lines.emplace_back();
          advances.push_back(0);
        }
        lines.back().push_back({std::string(word), segment.colour});
        advances.back() += word_advance;
      }
      if (feed == std::string_view::npos) break;
      text.remove_prefix(feed + 1);
    }
  }
  std::uint32_t widest = 0;
  for (std::uint32_t& advance : advances) {
    advance /= unit;
    widest = std::max(widest, advance);
  }
  // Computed in 64 bits so that very long text cannot wrap round and pass the size check, which
  // must come before the pixels are allocated.
  const std::uint64_t panel_width = std::uint64_t{unit} * (std::uint64_t{widest} + 1);
  const std::uint64_t panel_height = std::uint64_t{unit} * 10 * lines.size();
  if (panel_width > max_panel_side || panel_height > max_panel_side) return std::nullopt;
  const auto count = static_cast<std::uint32_t>(lines.size());
  resource_pack::TextureData picture{.width = static_cast<std::uint32_t>(panel_width),
                                     .height = static_cast<std::uint32_t>(panel_height)};
  // Reorders ARGB into the picture's RGBA: 0x80102030 becomes 0x10, 0x20, 0x30, 0x80.
  const std::array<std::uint8_t, 4> fill{
      static_cast<std::uint8_t>(display.background >> 16), static_cast<std::uint8_t>(display.background >> 8),
      static_cast<std::uint8_t>(display.background), static_cast<std::uint8_t>(display.background >> 24)};
  picture.pixels.reserve(std::size_t{picture.width} * picture.height * 4);
  for (std::size_t i = 0; i < std::size_t{picture.width} * picture.height; ++i)
    picture.pixels.insert(picture.pixels.end(), fill.begin(), fill.end());
  for (std::uint32_t j = 0; j < count; ++j) {
    // Alignments other than "left" and "right" are centred. Beside a line of 40 units, one of 30
    // gets offset 5, or 0 at the left and 10 at the right.
    std::uint32_t offset = (widest - advances[j]) / 2;
    if (display.alignment == "left") offset = 0;
    if (display.alignment == "right") offset = widest - advances[j];
    render_segments(picture, *font, 1, lines[j], std::int64_t{unit} * (1 + offset), std::int64_t{unit} * (1 + 10 * j),
                    picture.width, false);
  }
  // The reported height leaves out the gap under the last line: 19 for two lines, on a panel 20
  // units high.
  return DisplayPicture{std::move(picture), widest, 10 * count - 1};
}

}  // namespace meshwright::mesher::entity::sign_text
