// Generated covers: a small pixel-art landscape (a dithered sky with stars, three ranges of
// hills, a glowing disc, bright dots on the ground) for every game or project without a
// picture, the same for the same seed, in whatever size it is drawn.
//
//   cover::paint(painter, rect, {.seed = 7, .palette = 1, .accent = 2, .background = bg}, dpr);
//   cover::release();                            // drops every cached picture, repaints
//
// Pictures are cached per key on the UI thread (at most 96) as one pixel per cell, which
// the painter stretches into blocks.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "tervane_ui/hero/raster.hpp"

class QPainter;

namespace tervane_ui::cover {

using hero::raster::PixelGrid;
using hero::raster::Rgb;

inline constexpr std::size_t cache_most = 96;

struct Params {
  std::uint32_t seed = 0;
  std::uint8_t palette = 0;  // 0..4
  std::uint8_t accent = 0;   // 0..3
  Rgb background{0, 0, 0};
  float background_alpha = 1;
  float fade = 0;              // bottom fade in logical pixels
  std::uint8_t fade_left = 0;  // 1: the left nine tenths fade into the background
};

struct Key {
  std::uint32_t seed = 0;
  std::uint8_t palette = 0;
  std::uint8_t accent = 0;
  std::uint32_t width = 0;   // device pixels
  std::uint32_t height = 0;  // device pixels
  std::uint32_t fade = 0;    // device pixels
  std::uint8_t fade_left = 0;
  std::uint32_t background = 0;  // 0xRRGGBB, quantised
  bool translucent = false;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  std::size_t operator()(const Key& key) const noexcept;
};

struct RenderParams {
  std::size_t fade_rows = 0;
  std::size_t fade_cols = 0;
  Rgb background{0, 0, 0};
  bool translucent = false;
};

struct GridSize {
  std::size_t cols = 0;
  std::size_t rows = 0;
  std::size_t fade_rows = 0;
  std::size_t fade_cols = 0;
  bool operator==(const GridSize&) const = default;
};

// The cell grid of a cover `width` × `height` logical pixels.
GridSize grid_size(float width, float height, float fade, std::uint8_t fade_left);
// The key of a cover drawn at `width` × `height` logical pixels and scale `scale`.
Key key_of(const Params& params, float width, float height, float scale);

PixelGrid render(std::uint32_t seed, std::uint8_t palette, std::uint8_t accent, std::size_t cols, std::size_t rows,
                 const RenderParams& params);

// The picture for the key, one pixel per cell (`grid_size`), made and cached when new; none
// for an empty size.
std::optional<QImage> cached(const Key& key, float width, float height, const Params& params);
// Entries held now on this thread.
std::size_t cached_count();
// Empties the table and repaints every window.
void release();

// Paints the cover over `box` (logical pixels) at the device scale `scale`.
void paint(QPainter& painter, const QRectF& box, const Params& params, float scale);

}  // namespace tervane_ui::cover
