/*
 * Blends two pixel grids cell by cell under one overall progress. chunk_ranks orders the chunks,
 * start_of turns a rank into a start time, and local_progress turns the overall progress into the
 * chunk's own 0 to 1, from which composite chooses old, darkened or new cells. loaded_chunks uses
 * the same two timing functions, so its count agrees with what composite shows.
 */
#include "tervane_ui/hero/transition.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tervane_ui/hero/noise.hpp"

namespace tervane_ui::hero::transition {
namespace {

using raster::PixelGrid;
using raster::Rgb;

constexpr Rgb border_tint{0x9F / 255.0f, 0xE8 / 255.0f, 0xFF / 255.0f};

float smooth(float v) noexcept { return v * v * (3.0f - 2.0f * v); }

// Rounds up, so a cut-off chunk at the edge counts: 20 cells give 35 / 16 = 2 chunks.
std::size_t chunks_along(std::size_t cells) { return (cells + chunk_size - 1) / chunk_size; }

// When chunk of the given rank starts, over the first 70 % of the progress.
float start_of(std::size_t rank, std::size_t count) {
  // A single chunk starts at once, which also avoids dividing by zero; three chunks start at 0,
  // 0.35 and 0.7.
  return count < 2 ? 0.0f : 0.7f * static_cast<float>(rank) / static_cast<float>(count - 1);
}

// A chunk takes 0.3 of the progress, so the last one, starting at 0.7, ends exactly at 1.
float local_progress(float p, float start) { return std::clamp((p - start) / 0.3f, 0.0f, 1.0f); }

}  // namespace

std::size_t chunk_count(std::size_t columns, std::size_t rows) { return chunks_along(columns) * chunks_along(rows); }

std::vector<std::size_t> chunk_ranks(std::size_t across, std::size_t down) {
  struct Place {
    float ring;
    float angle;
    std::size_t chunk;
  };
  std::vector<Place> order;
  order.reserve(across * down);
  const float mid_x = (static_cast<float>(across) - 1.0f) / 2.0f;
  const float mid_y = (static_cast<float>(down) - 1.0f) / 2.0f;
  for (std::size_t i = 0; i < across * down; ++i) {
    const std::size_t column = i % across;
    const std::size_t row = i / across;
    const float dx = static_cast<float>(column) - mid_x;
    const float dy = static_cast<float>(row) - mid_y;
    float angle = std::atan2(dx, -dy);  // 0 straight up, clockwise on screen
    // The left half comes out negative; a full turn more sorts it after the right half.
    if (angle < 0) angle += 2.0f * std::numbers::pi_v<float>;
    order.push_back({std::max(std::abs(dx), std::abs(dy)), angle, i});
  }
  std::stable_sort(order.begin(), order.end(), [](const Place& a, const Place& b) {
    if (a.ring != b.ring) return a.ring < b.ring;
    return a.angle < b.angle;
  });
  std::vector<std::size_t> ranks(order.size());
  // Inverts the list, since composite looks up a rank by chunk.
  for (std::size_t rank = 0; rank < order.size(); ++rank) ranks[order[rank].chunk] = rank;
  return ranks;
}

void composite(const PixelGrid& from, PixelGrid& onto, float p) {
  // The empty check also keeps `across` from being 0 in the division below.
  if (onto.cells.empty() || from.width != onto.width || from.height != onto.height) return;
  const std::size_t across = chunks_along(onto.width);
  const std::size_t count = across * chunks_along(onto.height);
  const std::vector<std::size_t> ranks = chunk_ranks(across, count / across);
  for (std::size_t y = 0; y < onto.height; ++y) {
    for (std::size_t x = 0; x < onto.width; ++x) {
      const std::size_t chunk = x / chunk_size + across * (y / chunk_size);
      const float v = local_progress(p, start_of(ranks[chunk], count));
      if (v >= 1.0f) continue;
      Rgb cell = from.at(x, y);
      if (v > 0) {
        // The hash takes no progress, so a cell keeps its h from frame to frame and does not flip
        // back once switched.
        const float h = noise::hash2(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 0x2CEE627Fu);
        if (h < smooth(std::min(v / 0.85f, 1.0f))) {
          cell = onto.at(x, y);
        } else {
          for (float& channel : cell) channel *= 1.0f - 0.55f * v;
        }
        const std::size_t cx = x % chunk_size;
        const std::size_t cy = y % chunk_size;
        if (cx == 0 || cx == chunk_size - 1 || cy == 0 || cy == chunk_size - 1) {
          // The tint fades as the chunk completes, so no seam remains: its weight is 0.55 at the
          // start, 0.275 at v = 0.5 and 0 at the end.
          for (std::size_t i = 0; i < 3; ++i) cell[i] = cell[i] + (border_tint[i] - cell[i]) * (1.0f - v) * 0.55f;
        }
      }
      onto.at(x, y) = cell;
    }
  }
}

PixelGrid void_grid(std::size_t columns, std::size_t rows) {
  columns = std::max<std::size_t>(columns, 1);
  rows = std::max<std::size_t>(rows, 1);
  PixelGrid grid(columns, rows);
  constexpr Rgb corner{42 / 255.0f, 50 / 255.0f, 68 / 255.0f};
  for (std::size_t y = 0; y < rows; ++y) {
    const float depth = static_cast<float>(y) / static_cast<float>(rows);
    const Rgb colour{(12.0f + 8.0f * depth) / 255.0f, (14.0f + 10.0f * depth) / 255.0f,
                     (20.0f + 16.0f * depth) / 255.0f};
    for (std::size_t x = 0; x < columns; ++x) {
      grid.at(x, y) = x % chunk_size == 0 && y % chunk_size == 0 ? corner : colour;
    }
  }
  return grid;
}

std::size_t loaded_chunks(std::size_t columns, std::size_t rows, float p) {
  const std::size_t count = chunk_count(std::max<std::size_t>(columns, 1), std::max<std::size_t>(rows, 1));
  std::size_t loaded = 0;
  for (std::size_t k = 0; k < count; ++k) {
    // Which chunk holds a rank does not change the count, so no sorting is needed.
    if (local_progress(p, start_of(k, count)) >= 1.0f) ++loaded;
  }
  return loaded;
}

}  // namespace tervane_ui::hero::transition
