/*
 * Edits a grid of float colours and reduces it to flat rectangles for painting. Drawing calls
 * change single cells, while the scrim and the two fades work over whole areas and use a repeating
 * 4 × 4 threshold pattern to break up their steps. Colours become 8-bit only in pack, so runs and
 * rects join cells by their packed colour. rects builds on runs, stacking matching runs of
 * successive rows.
 */
#include "tervane_ui/hero/raster.hpp"

#include <algorithm>
#include <cmath>

namespace tervane_ui::hero::raster {
namespace {

constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

float smooth(float x) noexcept { return x * x * (3.0f - 2.0f * x); }

// An a of 0 leaves the cell as it is and 1 replaces it; a is not clamped here.
void toward(Rgb& cell, const Rgb& colour, float a) noexcept {
  for (std::size_t i = 0; i < 3; ++i) cell[i] = cell[i] + (colour[i] - cell[i]) * a;
}

}  // namespace

// Clamping first keeps the cast within a byte even when add has pushed a channel past 1. For
// example 0.5 gives floor(128.0) = 128, and 1 gives floor(255.5) = 255.
std::uint8_t quantise(float channel) noexcept {
  // Half up, as the pictures were tuned; the value is never negative here.
  return static_cast<std::uint8_t>(std::floor(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f));
}

std::uint32_t pack(const Rgb& colour) noexcept {
  return (std::uint32_t{quantise(colour[0])} << 16) | (std::uint32_t{quantise(colour[1])} << 8) |
         std::uint32_t{quantise(colour[2])};
}

float threshold(std::size_t row, std::size_t col) noexcept {
  // The added half keeps thresholds between 1/32 and 31/32, so a test against 0 never passes and
  // one against 1 always does.
  return (static_cast<float>(bayer[row % 4][col % 4]) + 0.5f) / 16.0f;
}

void PixelGrid::set(std::ptrdiff_t x, std::ptrdiff_t y, const Rgb& colour) {
  // Checked while the coordinates are still signed, since a negative one would become a huge index
  // after the cast.
  if (inside(x, y)) at(static_cast<std::size_t>(x), static_cast<std::size_t>(y)) = colour;
}

void PixelGrid::add(std::ptrdiff_t x, std::ptrdiff_t y, const Rgb& colour) {
  if (!inside(x, y)) return;
  Rgb& cell = at(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
  // Sums are not clamped, so a cell can stay brighter than 1 until it is packed.
  for (std::size_t i = 0; i < 3; ++i) cell[i] += colour[i];
}

void PixelGrid::blend(std::ptrdiff_t x, std::ptrdiff_t y, const Rgb& colour, float a) {
  if (inside(x, y)) toward(at(static_cast<std::size_t>(x), static_cast<std::size_t>(y)), colour, a);
}

void PixelGrid::shade(const std::function<Rgb(std::size_t, std::size_t)>& colour_of) {
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) at(x, y) = colour_of(x, y);
  }
}

void PixelGrid::apply_scrim(float strength) {
  if (cells.empty()) return;
  for (std::size_t y = 0; y < height; ++y) {
    const float v = static_cast<float>(y) / static_cast<float>(height);
    const float a = smooth(std::clamp((v - 0.25f) / 0.75f, 0.0f, 1.0f));
    const float b = 0.45f * smooth(std::clamp((v - 0.55f) / 0.45f, 0.0f, 1.0f));
    for (std::size_t x = 0; x < width; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(width);
      const float c = smooth(std::clamp(1.0f - u / 0.62f, 0.0f, 1.0f));
      // The darkening is strongest toward the lower left, where a and c are both high; b adds a
      // weaker band along the bottom at full width.
      const float d = std::max(a * c, b);
      // Rounds to one of eight steps, with the threshold deciding which way. At d = 0.5 half the
      // pattern gets 4/8 and half gets 3/8. At d = 0 the floor can give -1, which the clamp lifts
      // to 0.
      const float level = std::clamp(std::floor(8.0f * d + threshold(y, x) - 0.5f), 0.0f, 8.0f) / 8.0f;
      if (level > 0) {
        for (float& channel : at(x, y)) channel *= 1.0f - strength * level;
      }
    }
  }
}

void PixelGrid::fade_bottom(std::size_t rows, const Rgb& colour) {
  const std::size_t band = std::min(rows, height);
  if (band == 0 || width == 0) return;
  // Counting from 1 makes t reach 1 on the last row, which therefore becomes the page colour
  // entirely. Halfway down, e is 0.5: half the cells are replaced and the others move 0.325 of the
  // way.
  for (std::size_t k = 1; k <= band; ++k) {
    const std::size_t y = height - band + k - 1;
    const float t = static_cast<float>(k) / static_cast<float>(band);
    const float e = smooth(std::min(t, 1.0f));
    for (std::size_t x = 0; x < width; ++x) {
      if (threshold(y, x) < e) {
        at(x, y) = colour;
      } else {
        toward(at(x, y), colour, 0.65f * t);
      }
    }
  }
}

void PixelGrid::fade_left(std::size_t columns, const Rgb& colour) {
  const std::size_t band = std::min(columns, width);
  if (band == 0 || height == 0) return;
  for (std::size_t x = 0; x < band; ++x) {
    // The mirror of the bottom fade: g is 1 at column 0, so that column is fully replaced, and
    // falls to 1 / band at the inner edge.
    const float g = 1.0f - static_cast<float>(x) / static_cast<float>(band);
    const float e = smooth(std::clamp(g, 0.0f, 1.0f));
    for (std::size_t y = 0; y < height; ++y) {
      if (threshold(y, x) < e) {
        at(x, y) = colour;
      } else {
        toward(at(x, y), colour, 0.65f * g);
      }
    }
  }
}

void PixelGrid::extend_to(std::size_t rows) {
  if (rows <= height || height == 0) return;
  // Copied out first because growing cells would invalidate iterators into its own last row.
  const std::vector<Rgb> last(cells.end() - static_cast<std::ptrdiff_t>(width), cells.end());
  cells.reserve(rows * width);
  for (std::size_t y = height; y < rows; ++y) cells.insert(cells.end(), last.begin(), last.end());
  height = rows;
}

// Covers each cell exactly once, row by row and left to right, an order rects depends on.
std::vector<Run> PixelGrid::runs() const {
  std::vector<Run> found;
  found.reserve(height * 16);
  for (std::size_t y = 0; y < height; ++y) {
    std::size_t x = 0;
    while (x < width) {
      const std::uint32_t colour = pack(at(x, y));
      std::size_t end = x + 1;
      while (end < width && pack(at(end, y)) == colour) ++end;
      found.push_back(Run{.row = y, .start = x, .length = end - x, .colour = colour});
      x = end;
    }
  }
  return found;
}

std::vector<Rect> PixelGrid::rects() const {
  std::vector<Rect> made;
  // Holds indices into made for the rectangles that reach the row above, ordered by column. They
  // are indices because push_back may move the elements.
  std::vector<std::size_t> previous;
  std::vector<std::size_t> current;
  const std::vector<Run> all = runs();
  std::size_t next = 0;
  for (std::size_t y = 0; y < height; ++y) {
    current.clear();
    std::size_t cursor = 0;
    for (; next < all.size() && all[next].row == y; ++next) {
      const Run& run = all[next];
      while (cursor < previous.size() && made[previous[cursor]].col < run.start) ++cursor;
      if (cursor < previous.size()) {
        Rect& above = made[previous[cursor]];
        // Only an exact match in start, width and colour extends the rectangle above, so two equal
        // rows of one run each become a single rectangle of height 2.
        if (above.col == run.start && above.width == run.length && above.colour == run.colour) {
          ++above.height;
          current.push_back(previous[cursor]);
          ++cursor;
          continue;
        }
      }
      made.push_back(Rect{.row = y, .height = 1, .col = run.start, .width = run.length, .colour = run.colour});
      current.push_back(made.size() - 1);
    }
    // Rectangles that were not extended are missing from current, so later rows cannot grow them.
    std::swap(previous, current);
  }
  return made;
}

}  // namespace tervane_ui::hero::raster
