// The software raster of the pixel-art pictures: a small grid of RGB cells the scenes draw
// into, the finishing passes (scrim behind text, dithered fades into the page colour, stretch
// to height) and the merge of equal cells into rectangles for painting.
//
//   PixelGrid grid(cols, rows);
//   grid.shade([&](std::size_t x, std::size_t y) { return sky(x, y); });
//   grid.fade_bottom(6, page);
//   for (const Rect& r : grid.rects()) painter.fillRect(...);
//
// Plain computation on the UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tervane_ui::hero::raster {

using Rgb = std::array<float, 3>;

// Each channel clamped to 0..1, times 255, plus 0.5, truncated.
std::uint8_t quantise(float channel) noexcept;
// 0xRRGGBB of the quantised channels.
std::uint32_t pack(const Rgb& colour) noexcept;
// The ordered-dither threshold of a cell: (Bayer 4×4 entry + 0.5) / 16.
float threshold(std::size_t row, std::size_t col) noexcept;

struct Run {
  std::size_t row = 0;
  std::size_t start = 0;
  std::size_t length = 0;
  std::uint32_t colour = 0;
  bool operator==(const Run&) const = default;
};

struct Rect {
  std::size_t row = 0;
  std::size_t height = 0;
  std::size_t col = 0;
  std::size_t width = 0;
  std::uint32_t colour = 0;
  bool operator==(const Rect&) const = default;
};

class PixelGrid {
 public:
  PixelGrid(std::size_t width, std::size_t height)
      : cells(width * height, Rgb{0, 0, 0}), width(width), height(height) {}

  Rgb& at(std::size_t x, std::size_t y) { return cells[y * width + x]; }
  const Rgb& at(std::size_t x, std::size_t y) const { return cells[y * width + x]; }

  // Writes outside the grid do nothing.
  void set(std::ptrdiff_t x, std::ptrdiff_t y, const Rgb& colour);
  void add(std::ptrdiff_t x, std::ptrdiff_t y, const Rgb& colour);
  void blend(std::ptrdiff_t x, std::ptrdiff_t y, const Rgb& colour, float a);

  void shade(const std::function<Rgb(std::size_t, std::size_t)>& colour_of);
  // Darkens the lower left behind the overlay text, quantised to eighths with the dither.
  void apply_scrim(float strength);
  // Dissolves the lowest `rows` rows (the leftmost `columns` columns) into `colour`.
  void fade_bottom(std::size_t rows, const Rgb& colour);
  void fade_left(std::size_t columns, const Rgb& colour);
  // Repeats the last row until the grid is `rows` high.
  void extend_to(std::size_t rows);

  std::vector<Run> runs() const;
  std::vector<Rect> rects() const;

  std::vector<Rgb> cells;
  std::size_t width;
  std::size_t height;

 private:
  bool inside(std::ptrdiff_t x, std::ptrdiff_t y) const {
    return x >= 0 && y >= 0 && static_cast<std::size_t>(x) < width && static_cast<std::size_t>(y) < height;
  }
};

}  // namespace tervane_ui::hero::raster
