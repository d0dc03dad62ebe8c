/*
 * Checks sign_text against a synthetic glyph sheet with known ink widths, so that expected pens
 * and sizes can be worked out by hand. The helpers build that sheet and add it, with a
 * flat-coloured sign, to a small pack; the tests then go from parsing and glyph measuring to
 * finished signs and panels. Drawn text is checked at single pixels on both sides of an edge, so a
 * shift by one pixel shows up. Changing the letter widths in the sheet changes the expected
 * numbers in the later tests too.
 */
#include "meshwright/mesher/entity/sign_text.hpp"

#include <gtest/gtest.h>

#include "meshwright/testing/pictures.hpp"
#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::mesher::entity::sign_text {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// A glyph sheet of `cell`-pixel cells: "A" solid over its first five columns, "B" over four.
resource_pack::TextureData sheet(std::uint32_t cell) {
  auto picture = testing::filled(16 * cell, 16 * cell, {0, 0, 0, 0});
  for (auto [code, columns] : {std::pair{'A', 5u}, std::pair{'B', 4u}})
    for (std::uint32_t y = 0; y < cell; ++y)
      for (std::uint32_t x = 0; x < columns * cell / 8; ++x)
        testing::set_pixel(picture, code % 16 * cell + x, code / 16 * cell + y, {255, 255, 255, 255});
  return picture;
}

resource_pack::ResourcePack pack_with_font(std::uint32_t cell = 8) {
  auto pack = testing::tiny_pack();
  pack.add_texture("minecraft", "font/ascii", sheet(cell));
  // One flat colour makes every pixel that text or outline touches stand out from the sign.
  pack.add_texture("minecraft", "entity/signs/oak", testing::filled(64, 32, {150, 120, 80, 255}));
  return pack;
}

TEST(SignText, LinesArePlainTextOrTextComponents) {
  // Wraps a string in depth arrays, so the string itself is parsed at exactly that depth.
  auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + "\"x\"" +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  const struct {
    std::string line;
    std::vector<TextSegment> segments;
  } cases[] = {
      {"Hello", {{"Hello", "black"}}},
      {" {broken ", {{" {broken ", "black"}}},
      {R"("Hi")", {{"Hi", "black"}}},
      {"42", {}},
      {"   ", {}},
      {R"({"text":"a","color":"red","extra":[{"text":"b","color":"blue"},{"text":"c"},7,"d"]})",
       {{"a", "red"}, {"b", "blue"}, {"c", "red"}, {"d", "red"}}},
      {R"([{"text":""},"e",{"extra":["f"],"color":5}])", {{"e", "black"}, {"f", "black"}}},
      {nested(10), {{"x", "black"}}},
      {nested(max_component_depth), {}},  // deeper than components are read
  };
  // Black is the inherited colour here, so a segment that reports it took no colour from its own
  // component.
  for (const auto& c : cases) EXPECT_EQ(parse_text_component(c.line, "black"), c.segments) << c.line;
}

TEST(SignText, GlyphAdvancesComeFromTheSheet) {
  auto font = load_font(pack_with_font());
  ASSERT_TRUE(font);
  EXPECT_EQ(font->cell_height, 8u);
  // Five inked columns and a gap of one; the space has no ink and advances half a cell, 4.
  EXPECT_EQ(font->advances['A'], 6);
  EXPECT_EQ(font->advances['B'], 5);
  EXPECT_EQ(font->advances[' '], 4);
  EXPECT_FALSE(load_font(testing::tiny_pack()));

  // A sheet too small for cells of a pixel is no font at all.
  auto pack = testing::tiny_pack();
  // 32 / 16 gives cells 2 wide, but 8 / 16 gives height 0, so the sheet is refused for its height
  // alone.
  pack.add_texture("minecraft", "font/ascii", testing::filled(32, 8, {255, 255, 255, 255}));
  EXPECT_FALSE(load_font(pack));
  EXPECT_FALSE(
      composite_sign_with_text(pack, "block/stone", std::vector<std::string>{"A"}, "black", false, SignKind::Standing));
}

TEST(SignText, SignLinesAreCentredAndDrawnInTheirColour) {
  const struct {
    std::uint32_t cell;
    std::string colour;
    bool glowing;
    Rgba glyph, outline;
  } cases[] = {
      {8, "red", false, {255, 85, 85, 255}, {150, 120, 80, 255}},
      {8, "black", true, {0, 0, 0, 255}, {0, 0, 0, 255}},
      {8, "white", true, {255, 255, 255, 255}, {63, 63, 63, 255}},
      {16, "red", false, {255, 85, 85, 255}, {150, 120, 80, 255}},  // 16-pixel cells still draw
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour + std::to_string(c.cell));
    auto pack = pack_with_font(c.cell);
    // The empty first line takes no slot, so "A" is laid out as the only line.
    auto sign = composite_sign_with_text(pack, "entity/signs/oak", std::vector<std::string>{"", "A"}, c.colour,
                                         c.glowing, SignKind::Standing);
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->width, 256u);
    EXPECT_EQ(sign->height, 128u);
    // One line: its top at 8 + 12 x 3 / 2 = 26; "A" is 6 wide at scale 1, centred in 96 from x 8.
    const std::uint32_t advance = c.cell == 8 ? 6 : 11, pen = 8 + (96 - advance) / 2;
    EXPECT_EQ(testing::pixel_at(*sign, pen, 26), c.glyph);
    // The row above the glyph shows the outline when glowing and the bare sign otherwise; one row
    // further up is bare in both cases, so the outline is one pixel thick.
    EXPECT_EQ(testing::pixel_at(*sign, pen, 25), c.outline);
    EXPECT_EQ(testing::pixel_at(*sign, pen, 24), (Rgba{150, 120, 80, 255}));
  }
}

TEST(SignText, TextDisplaysLayOutTheirLines) {
  auto pack = pack_with_font();
  const struct {
    std::string text;
    std::string alignment;
    std::uint32_t background;
    std::uint32_t width, height, widest, pen;
    Rgba fill;
  } cases[] = {
      {"BBBBBBBB\nBBBBBB", "right", 0x40000000, 41, 20, 40, 11, {0, 0, 0, 64}},
      {"BBBBBBBB\nBBBBBB", "left", 0xff000000, 41, 20, 40, 1, {0, 0, 0, 255}},
      {"BBBBBBBB\nBBBBBB", "center", 0x80102030, 41, 20, 40, 6, {0x10, 0x20, 0x30, 0x80}},
  };
  // Eight "B" are 40 units wide and six are 30, so the second line has 10 units to spare. The pens
  // 11, 1 and 6 are that slack placed by alignment, plus the margin of 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alignment);
    auto display = composite_text_display(pack, {.text = c.text, .background = c.background, .alignment = c.alignment});
    ASSERT_TRUE(display);
    EXPECT_EQ(display->texture.width, c.width);
    EXPECT_EQ(display->texture.height, c.height);
    EXPECT_EQ(display->widest, c.widest);
    EXPECT_EQ(display->height, 19u);
    EXPECT_EQ(testing::pixel_at(display->texture, 0, 0), c.fill);
    // The second line's first glyph starts at the pen, on its row from 11.
    EXPECT_EQ(testing::pixel_at(display->texture, c.pen, 11), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(testing::pixel_at(display->texture, c.pen - 1, 11), c.fill);
  }
  // Words wrap at the line width; one too long for it stays whole.
  auto wrapped = composite_text_display(pack, {.text = "BB BB BBBBBBBB", .line_width = 12});
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->height, 29u);
  EXPECT_EQ(wrapped->widest, 40u);
}

TEST(SignText, ATextDisplayPanelTooLargeForTheAtlasIsNotMade) {
  auto pack = pack_with_font();
  // The letters hold no space, so they form one word that the default line width does not break.
  // Each feed adds a line: 408 of them make 409 lines, 4090 pixels high.
  const auto text = [](std::size_t glyphs, std::size_t feeds) {
    return std::string(glyphs, 'B') + std::string(feeds, '\n');
  };
  // "B" advances 5 units: 819 of them make a line 4095 wide, a panel 4096 wide.
  const struct {
    std::string name;
    std::string text;
    std::optional<std::array<std::uint32_t, 2>> size;
  } cases[] = {
      {"widest that fits", text(819, 0), std::array<std::uint32_t, 2>{4096, 10}},
      {"one glyph wider", text(820, 0), std::nullopt},
      {"highest that fits", text(1, 408), std::array<std::uint32_t, 2>{6, 4090}},
      {"one line higher", text(1, 410), std::nullopt},
      {"terabytes of panel", text(100'000, 100'000), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto display = composite_text_display(pack, {.text = c.text});
    EXPECT_EQ(display.has_value(), c.size.has_value());
    // A refused panel has no size to compare; going on would read an empty optional.
    if (!display || !c.size) continue;
    EXPECT_EQ(display->texture.width, (*c.size)[0]);
    EXPECT_EQ(display->texture.height, (*c.size)[1]);
  }
}

}  // namespace
}  // namespace meshwright::mesher::entity::sign_text
