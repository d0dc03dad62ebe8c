// The caves scene: a cut through rock with a lit entrance on the left and a lava room on the
// right; a two-block tunnel is mined toward the room block by block, a torch on every fifth
// block, and torch and lava light spread through the open blocks one level per block. The cave
// is generated from the grid size on every frame (the generation is deterministic).
//
//   Cave cave = Cave::generate(columns, rows);
//   caves::render(grid, t);
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tervane_ui/hero/raster.hpp"

namespace tervane_ui::hero::scenes::caves {

enum class Kind : std::uint8_t { Stone, DeepStone, Air, Lava };
inline constexpr std::uint8_t no_ore = 255;

struct Cell {
  Kind kind = Kind::Stone;
  std::uint8_t ore = no_ore;  // 0..5 for stone and deep stone
};

struct Block {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Block&) const = default;
};

struct Torch {
  std::int32_t x = 0;
  std::int32_t y = 0;
  float time = 0;
};

class Cave {
 public:
  // The cave behind a grid of width × height cells.
  static Cave generate(std::int32_t width, std::int32_t height);

  const Cell& cell(std::int32_t x, std::int32_t y) const { return cells[index(x, y)]; }
  std::size_t index(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(x);
  }
  bool contains(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < cols && y < rows; }
  // The block's kind at time t: air once it is mined.
  Kind kind_at(std::int32_t x, std::int32_t y, float t) const;
  bool open_at(std::int32_t x, std::int32_t y, float t) const;

  // Raises `light` (one level per block) from the sources through the blocks open at t.
  void flood(const std::vector<Block>& sources, std::vector<float>& light, float level, float t) const;
  // `light` with every unopened rock block taking the light of its brightest open neighbour.
  std::vector<float> lit_faces(const std::vector<float>& light, float t) const;
  // The path block being mined at time t, if any.
  std::optional<std::size_t> being_mined(float t) const;
  // The torches placed by time t (the entrance torch from the start).
  std::size_t torches_by(float t) const;

  std::vector<Cell> cells;
  std::vector<Block> path;    // in mining order
  std::vector<float> opened;  // per block, infinite off the path
  std::vector<Torch> torches;
  std::int32_t scale = 4;
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  float step = 0;  // seconds per mined block
};

void render(raster::PixelGrid& grid, float t);

}  // namespace tervane_ui::hero::scenes::caves
