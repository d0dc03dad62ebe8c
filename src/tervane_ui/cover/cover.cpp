/*
 * Generates a small landscape of coloured cells from a seed and stretches it over a box. `paint`
 * turns the parameters and the box's size in device pixels into a `Key`; `cached` returns the
 * picture stored under it, or sizes a grid with `grid_size`, fills it with `render` and converts
 * it to a `QImage` of one pixel per cell. Pictures are kept per thread, so `cached_count` and
 * `release` concern only the calling thread.
 */
#include "tervane_ui/cover/cover.hpp"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "tervane_ui/hero/noise.hpp"

namespace tervane_ui::cover {
namespace {

using hero::raster::quantise;
using hero::raster::threshold;

// Splits 0xRRGGBB into channels from 0 to 1: 0x3B6EA8 becomes 59, 110 and 168 over 255, about
// 0.23, 0.43 and 0.66.
Rgb rgb(std::uint32_t hex) {
  return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
          static_cast<float>(hex & 0xFF) / 255.0f};
}

struct Landscape {
  std::uint32_t top, horizon, far, middle, near;
};
// `render` limits the palette to index 4, and the accent below to 3, so a longer table needs a
// higher limit there.
constexpr Landscape landscapes[] = {
    {0x3B6EA8, 0x9FD0E8, 0x5D8F7A, 0x3F7A4E, 0x2B5A38}, {0x2A4D6B, 0xA9C9C0, 0x5A8A86, 0x3C6F6A, 0x274C4B},
    {0x5A3A45, 0xF0B27A, 0x8A5A4A, 0x6A4038, 0x422A2A}, {0x4A2F52, 0xF59A6A, 0x82506A, 0x633A5A, 0x3E2540},
    {0x33366E, 0xB6A4E6, 0x6A63A8, 0x4D4886, 0x322F5E},
};
struct Accent {
  std::uint32_t disc, sprinkles;
};
constexpr Accent accents[] = {{0xFFE6A0, 0xF2D16B}, {0x9FE8FF, 0x7FE0FF}, {0xFF4A3A, 0xFF5A4A}, {0xFF8A3A, 0xFFB04A}};

float cell_hash(std::uint32_t s, std::int64_t x, std::int64_t y) {
  return hero::noise::hash2(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), s * hero::noise::lattice_c);
}

// Nearest whole number, halves away from zero.
std::int64_t nearest(float value) { return static_cast<std::int64_t>(std::lround(value)); }

using Table = std::unordered_map<Key, QImage, KeyHash>;
Table& table() {
  thread_local Table cache;
  return cache;
}

void repaint_windows() {
  for (QWidget* window : QApplication::topLevelWidgets()) window->update();
}

}  // namespace

// Folds the fields one after another, so their order counts and swapping width and height normally
// gives another hash. A field left out here would only cost more collisions, as the map still
// compares whole keys.
std::size_t KeyHash::operator()(const Key& key) const noexcept {
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto feed = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
  feed(key.seed);
  feed(key.palette);
  feed(key.accent);
  feed(key.width);
  feed(key.height);
  feed(key.fade);
  feed(key.fade_left);
  feed(key.background);
  feed(key.translucent ? 1 : 0);
  return static_cast<std::size_t>(h);
}

// A box of 300 × 200 with a fade of 50 gets 60 columns of 5 px, 40 rows and 10 fading rows; with
// `fade_left` at 1, 54 columns fade as well.
GridSize grid_size(float width, float height, float fade, std::uint8_t fade_left) {
  GridSize size;
  // The limits take over at the extremes: 20 px wide gives 8 cells of 2.5 px, and 2000 px gives
  // 200 cells of 10 px.
  size.cols = static_cast<std::size_t>(std::clamp<std::int64_t>(nearest(width / 5.0f), 8, 200));
  const float cell = width / static_cast<float>(size.cols);
  size.rows = static_cast<std::size_t>(std::max<std::int64_t>(nearest(height / cell), 4));
  const float row_height = height / static_cast<float>(size.rows);
  // At most half the rows fade, however large the fade is.
  size.fade_rows =
      std::min(size.rows / 2, static_cast<std::size_t>(std::max<std::int64_t>(nearest(fade / row_height), 0)));
  size.fade_cols = fade_left == 1 ? 9 * size.cols / 10 : 0;
  return size;
}

// Sizes are rounded to device pixels, so at scale 1 widths of 100.2 and 100.4 share one entry. The
// background is packed as 0xRRGGBB so that `cached` can compare it with packed cells.
Key key_of(const Params& params, float width, float height, float scale) {
  auto device = [scale](float logical) {
    // Negative values become 0 before the unsigned cast; `cached` draws nothing for a zero width
    // or height.
    return static_cast<std::uint32_t>(std::max<std::int64_t>(nearest(logical * scale), 0));
  };
  return Key{
      .seed = params.seed,
      .palette = params.palette,
      .accent = params.accent,
      .width = device(width),
      .height = device(height),
      .fade = device(params.fade),
      .fade_left = params.fade_left,
      .background = (std::uint32_t{quantise(params.background[0])} << 16) |
                    (std::uint32_t{quantise(params.background[1])} << 8) | quantise(params.background[2]),
      .translucent = params.background_alpha < 1.0f,
  };
}

// Paints back to front: sky and ridges cell by cell, then the disc with its halo over them, and
// the fades last so that they cover everything.
PixelGrid render(std::uint32_t seed, std::uint8_t palette, std::uint8_t accent, std::size_t cols, std::size_t rows,
                 const RenderParams& params) {
  // At least one cell each way, since the code below divides by both counts.
  cols = std::max<std::size_t>(cols, 1);
  rows = std::max<std::size_t>(rows, 1);
  const Landscape& land = landscapes[std::min<std::size_t>(palette, 4)];
  const Accent& pair = accents[std::min<std::size_t>(accent, 3)];
  const Rgb top = rgb(land.top), horizon = rgb(land.horizon), far = rgb(land.far), middle = rgb(land.middle),
            near = rgb(land.near), disc = rgb(pair.disc), sprinkle = rgb(pair.sprinkles);
  const std::uint32_t z = seed * 0x9E3779B1u;
  const float rows_f = static_cast<float>(rows);
  const float cols_f = static_cast<float>(cols);
  // The three ridge lines depend on the column only.
  struct Ridges {
    float far, middle, near;
  };
  std::vector<Ridges> ridges(cols);
  for (std::size_t c = 0; c < cols; ++c) {
    // `t` runs from 0 to just under 3.125 whatever the column count, so a finer grid shows the
    // same ridges in more detail.
    const float t = static_cast<float>(c) / (cols_f * 0.32f);
    // Noise of 0.5 puts the ridges at 50, 66 and 82 % of the height, rows 20, 26.4 and 32.8 of 40.
    // Noise of 0.7 lowers the far one to 56.8 %, about row 22.7.
    ridges[c] = {((hero::noise::fbm2(z ^ 1u, t + 3.7f, 0.5f) - 0.5f) * 0.34f + 0.5f) * rows_f,
                 ((hero::noise::fbm2(z ^ 2u, t + 7.4f, 0.5f) - 0.5f) * 0.3f + 0.66f) * rows_f,
                 ((hero::noise::fbm2(z ^ 3u, t + 11.1f, 0.5f) - 0.5f) * 0.22f + 0.82f) * rows_f};
  }
  PixelGrid grid(cols, rows);
  for (std::size_t r = 0; r < rows; ++r) {
    const float rf = static_cast<float>(r);
    // The sky reaches the horizon colour at 85 % of the height, along a smooth curve: row 17 of 40
    // gives `m` = 0.5 and `s` = 0.5.
    const float m = std::min(rf / rows_f / 0.85f, 1.0f);
    const float s = m * m * (3.0f - 2.0f * m);
    for (std::size_t c = 0; c < cols; ++c) {
      // Reduces the gradient to sixths, with the threshold dithering between neighbouring steps:
      // at `s` = 0.5 a threshold of 0.2 gives 2/6 and 0.7 gives 3/6. Near the top the floor can
      // reach -1, hence the clamp.
      const float o = std::clamp(std::floor(6.0f * s + threshold(r, c) - 0.5f) / 6.0f, 0.0f, 1.0f);
      Rgb sky;
      for (std::size_t i = 0; i < 3; ++i) sky[i] = top[i] + (horizon[i] - top[i]) * o;
      // Stars appear in the upper half only, up to 60 % of the way to white at the top and fainter
      // towards the horizon.
      if (rf < rows_f * 0.5f && cell_hash(z, static_cast<std::int64_t>(c), static_cast<std::int64_t>(r)) > 0.985f) {
        for (float& channel : sky) channel = channel + (1.0f - channel) * (1.0f - s) * 0.6f;
      }
      const float ha = ridges[c].far;
      const float hb = ridges[c].middle;
      const float hc = ridges[c].near;
      Rgb& cell = grid.at(c, r);
      // Test the nearest ridge first: a cell below it usually lies below the others too, and would
      // otherwise take their colour.
      if (rf > hc) {
        cell =
            cell_hash(z ^ 0x51u, static_cast<std::int64_t>(c), static_cast<std::int64_t>(r)) > 0.975f ? sprinkle : near;
      } else if (rf > hb) {
        cell = middle;
      } else if (rf > ha) {
        cell = far;
      } else {
        cell = sky;
      }
    }
  }
  // A tenth of the rows, but at least 2: 40 rows give 4 and 10 rows give 2.
  const auto radius = static_cast<std::int64_t>(std::max(rows_f * 0.1f, 2.0f));
  const auto centre_x = static_cast<std::int64_t>((cell_hash(z, 1, 1) * 0.6f + 0.2f) * cols_f);
  const auto centre_y = static_cast<std::int64_t>((cell_hash(z, 2, 2) * 0.12f + 0.18f) * rows_f);
  for (std::int64_t dy = -2 * radius; dy <= 2 * radius; ++dy) {
    for (std::int64_t dx = -2 * radius; dx <= 2 * radius; ++dx) {
      const std::int64_t x = centre_x + dx;
      const std::int64_t y = centre_y + dy;
      // The halo can reach past the grid. The coordinates stay signed until here so that negative
      // ones are caught before the cast.
      if (x < 0 || y < 0 || x >= static_cast<std::int64_t>(cols) || y >= static_cast<std::int64_t>(rows)) continue;
      const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
      Rgb& cell = grid.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
      if (d <= static_cast<float>(radius)) {
        cell = disc;
      } else if (d <= static_cast<float>(2 * radius) &&
                 threshold(static_cast<std::size_t>(y), static_cast<std::size_t>(x)) < 0.35f) {
        // The halo moves only the cells the threshold picks, 35 % towards the disc colour, which
        // gives a dithered ring.
        for (std::size_t i = 0; i < 3; ++i) cell[i] = cell[i] + (disc[i] - cell[i]) * 0.35f;
      }
    }
  }
  grid.fade_bottom(params.fade_rows, params.background);
  grid.fade_left(params.fade_cols, params.background);
  return grid;
}

std::optional<QImage> cached(const Key& key, float width, float height, const Params& params) {
  Table& cache = table();
  // A hit ignores the exact `width` and `height`: the grid of the first call with this key stays
  // in use.
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  if (key.width == 0 || key.height == 0) return std::nullopt;
  const GridSize size = grid_size(width, height, params.fade, params.fade_left);
  const PixelGrid grid = render(key.seed, key.palette, key.accent, size.cols, size.rows,
                                RenderParams{.fade_rows = size.fade_rows,
                                             .fade_cols = size.fade_cols,
                                             .background = params.background,
                                             .translucent = key.translucent});
  // One pixel per cell. Every pixel is opaque or fully clear, so premultiplied is the same
  // bytes; an opaque picture is copied rather than blended.
  QImage picture(static_cast<int>(size.cols), static_cast<int>(size.rows),
                 key.translucent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (picture.isNull()) return std::nullopt;
  for (std::size_t row = 0; row < size.rows; ++row) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(row)));
    for (std::size_t col = 0; col < size.cols; ++col) {
      const std::uint32_t colour = hero::raster::pack(grid.at(col, row));
      // Only cells in a fading zone may turn clear; a landscape cell that happens to match the
      // background elsewhere stays opaque.
      const bool faded = col < size.fade_cols || row >= size.rows - size.fade_rows;
      line[col] = key.translucent && faded && colour == key.background ? 0u : (0xFF000000u | colour);
    }
  }
  // A full cache is emptied as a whole, before the new picture goes in. Pictures already handed
  // out stay valid, because `QImage` shares its data by reference count.
  if (cache.size() >= cache_most) cache.clear();
  cache.emplace(key, picture);
  return picture;
}

std::size_t cached_count() { return table().size(); }

void release() {
  Table& cache = table();
  // With nothing stored there is no reason to repaint the windows.
  if (cache.empty()) return;
  cache.clear();
  repaint_windows();
}

void paint(QPainter& painter, const QRectF& box, const Params& params, float scale) {
  const auto width = static_cast<float>(box.width());
  const auto height = static_cast<float>(box.height());
  if (width < 1 || height < 1) return;
  const Key key = key_of(params, width, height, scale);
  const std::optional<QImage> picture = cached(key, width, height, params);
  if (!picture) return;
  // The cells are stretched as blocks: a picture the size of the box would cost a large
  // fresh allocation for every new size and show nothing more.
  const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
  // Without smoothing the cells keep hard edges; the caller's setting is put back after drawing.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(box, *picture);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

}  // namespace tervane_ui::cover
