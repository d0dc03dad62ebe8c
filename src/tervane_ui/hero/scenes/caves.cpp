/*
 * Lays out a cave in square blocks from the grid size and paints it as it looks at time t. The
 * layout itself never changes with time: each tunnel block carries the moment it opens, and
 * kind_at turns that into rock or air. Light is flooded through the open blocks and then copied
 * onto the rock faces beside them. The painter does rock, lava and back wall first, then cracks,
 * flying debris and torches on top. Nothing is kept between frames; all variation comes from
 * hashes of positions and time steps, so equal inputs give equal pictures.
 */
#include "tervane_ui/hero/scenes/caves.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tervane_ui/hero/noise.hpp"
#include "tervane_ui/hero/scenes/cells.hpp"

namespace tervane_ui::hero::scenes::caves {
namespace caves_scene {

using cells::hex;
using noise::hash2;
using raster::PixelGrid;
using raster::Rgb;

// No diagonals, so light travels in steps along rows and columns and does not slip between two
// rocks that touch at a corner.
constexpr std::array<std::array<std::int32_t, 2>, 4> neighbours = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
// Indexed by Cell::ore. Generation gives 0 to 2 to stone and 3 to 5 to deep stone, except for one
// stone block that is set to 5 by hand.
constexpr std::array<std::uint32_t, 6> ore_colours = {0x262626, 0xE0784A, 0xD9B095, 0x2D55C8, 0xF02818, 0x62ECE2};
constexpr float mining_start = 0.7f;

bool rock(Kind kind) { return kind == Kind::Stone || kind == Kind::DeepStone; }

float square(float v) { return v * v; }

// Hashed from the grid cell, so the grain stays put from frame to frame. Deep stone has a darker
// line on every third row.
Rgb rock_texture(bool deep, int x, int y) {
  const float u = hash2(x, y, 0x6150195Du);
  if (deep) return cells::scaled(hex(y % 3 == 0 ? 0x42424A : 0x4E4E58), u > 0.86f ? 1.18f : 1.0f);
  return hex(u < 0.2f ? 0x6B6B6B : u > 0.86f ? 0x939393 : 0x7E7E7E);
}

// Warm under torches, redder under lava, blue-grey in the dark; times the brightness.
Rgb lighting(float l, float lava_share) {
  // The warm tint is complete at level 4, while brightness keeps rising to level 15. At level 0
  // the result is about (0.10, 0.12, 0.17); at level 15 with torch light only it is (1, 0.88,
  // 0.69).
  const float w = cells::smoothstep(cells::clamp01(l / 4.0f));
  const float k = cells::brightness(std::min(l / 15.0f, 1.0f));
  return {(0.5f + 0.5f * w) * k, (0.58f + w * (0.8784f - 0.2745f * lava_share - 0.58f)) * k,
          (0.85f + w * (0.6902f - 0.3451f * lava_share - 0.85f)) * k};
}

}  // namespace caves_scene

// Works in a fixed order: room and entrance shapes, the tunnel path, the block kinds, opening
// times, then torches. The path has to exist before the kinds, which keep its blocks solid, and
// the opening times before the torches, which are timed from them.
Cave Cave::generate(std::int32_t width, std::int32_t height) {
  using namespace caves_scene;
  Cave cave;
  // A height of 58 gives blocks of 5 cells. The result stays within 4 to 9, so the divisions by
  // scale are sound even for a height of zero.
  cave.scale = height < 44 ? 4 : std::min(height / 11, 9);
  // Rounded up so that a partly visible block at the right or bottom edge still exists: 190 cells
  // at scale 5 make 38 columns, 58 cells make 12 rows. The painter looks up a block for every grid
  // cell and relies on this.
  cave.cols = (std::max(width, 0) + cave.scale - 1) / cave.scale;
  cave.rows = (std::max(height, 0) + cave.scale - 1) / cave.scale;
  const float cols = static_cast<float>(cave.cols), rows = static_cast<float>(cave.rows);
  const std::int32_t g = static_cast<std::int32_t>(0.42f * rows);
  // An ellipse that scales with the cave, unlike the entrance below, whose size is fixed in
  // blocks.
  const auto in_room = [&](std::int32_t x, std::int32_t y) {
    return square((static_cast<float>(x) - 0.83f * cols) / (0.17f * cols)) +
               square((static_cast<float>(y) - 0.72f * rows) / (0.34f * rows)) <
           1.0f;
  };
  const auto in_entrance = [&](std::int32_t x, std::int32_t y) {
    return square((static_cast<float>(x) - 2.2f) / 2.6f) + square((static_cast<float>(y - g) - 0.5f) / 1.9f) < 1.0f;
  };
  if (cave.cols >= 5) {
    for (std::int32_t x = 4; x < cave.cols; ++x) {
      // The tunnel ends just before the first column where either of its rows meets the room. For
      // a 190 × 58 grid it covers columns 4 to 26, which makes 46 blocks, upper before lower in
      // each column.
      if (in_room(x, g) || in_room(x, g + 1)) break;
      cave.path.push_back({x, g});
      cave.path.push_back({x, g + 1});
    }
  }
  const std::size_t count = static_cast<std::size_t>(cave.cols) * static_cast<std::size_t>(cave.rows);
  cave.cells.assign(count, Cell{});
  // Infinity never compares <= a finite t, so blocks off the path keep their kind.
  cave.opened.assign(count, std::numeric_limits<float>::infinity());
  const std::int32_t deep_from = static_cast<std::int32_t>(0.66f * rows);
  const std::int32_t lava_fall = static_cast<std::int32_t>(0.9f * cols);
  for (std::int32_t y = 0; y < cave.rows; ++y) {
    for (std::int32_t x = 0; x < cave.cols; ++x) {
      Cell& c = cave.cells[cave.index(x, y)];
      // The order of the tests decides overlaps. Room and entrance win over the path, so the first
      // tunnel blocks can be air already; past them the path is forced to rock before the noise
      // can open a pocket there.
      if (in_room(x, y)) {
        c.kind = x == lava_fall || y >= cave.rows - 2 ? Kind::Lava : Kind::Air;
      } else if (in_entrance(x, y)) {
        c.kind = Kind::Air;
      } else if (y == 0 || std::ranges::find(cave.path, Block{x, y}) != cave.path.end() ||
                 noise::fbm2(31, 0.21f * static_cast<float>(x), 0.34f * static_cast<float>(y)) <= 0.66f) {
        const bool deep = y >= deep_from;
        c.kind = deep ? Kind::DeepStone : Kind::Stone;
        // Tested from the highest limit down: 0.96 gives ore 1 in stone and 4 in deep stone, and
        // 0.91 or less gives none.
        const float u = hash2(x, y, 0xBA25B255u);
        if (u > 0.975f) {
          c.ore = deep ? 5 : 2;
        } else if (u > 0.95f) {
          c.ore = deep ? 4 : 1;
        } else if (u > 0.91f) {
          c.ore = deep ? 3 : 0;
        }
      } else {
        c.kind = Kind::Air;
      }
    }
  }
  // Spreads 7.7 seconds over the path, so the last block opens at 8.4 whatever the length; 46
  // blocks take about 0.167 s each. The floor of 1 avoids a division by zero and keeps step usable
  // as a divisor in being_mined.
  cave.step = 7.7f / static_cast<float>(std::max<std::size_t>(cave.path.size(), 1));
  for (std::size_t k = 0; k < cave.path.size(); ++k) {
    cave.opened[cave.index(cave.path[k].x, cave.path[k].y)] = cave.step * static_cast<float>(k + 1) + mining_start;
  }
  if (cave.cols > 11 && g + 2 < cave.rows) {
    // Column 11 is also a torch column, since (11 − 4) % 5 is 2. When the tunnel reaches it, this
    // ore lies directly under a torch. An air or lava block is left alone.
    Cell& sparkling = cave.cells[cave.index(11, g + 2)];
    if (rock(sparkling.kind)) sparkling = {Kind::Stone, 5};
  }
  // In a very small cave this position can fall outside. Both flood and PixelGrid::set ignore it
  // then.
  cave.torches.push_back({2, g + 1, 0});
  for (const Block& b : cave.path) {
    if (b.y == g + 1 && (b.x - 4) % 5 == 2) cave.torches.push_back({b.x, b.y, cave.opened[cave.index(b.x, b.y)] + 0.12f});
  }
  return cave;
}

// The opening moment itself already counts as air. The coordinates are not checked, so callers
// test contains first or loop within the cave.
Kind Cave::kind_at(std::int32_t x, std::int32_t y, float t) const {
  const std::size_t i = index(x, y);
  return opened[i] <= t ? Kind::Air : cells[i].kind;
}

// Lava counts as open, so light passes through it and rock beside it is lit.
bool Cave::open_at(std::int32_t x, std::int32_t y, float t) const {
  const Kind kind = kind_at(x, y, t);
  return kind == Kind::Air || kind == Kind::Lava;
}

// A breadth-first search: blocks leave the queue in order of distance, so the first visit is the
// shortest way. Light is raised with max, never added, which lets render flood one torch after
// another into the same field. That field must have one entry per block.
void Cave::flood(const std::vector<Block>& sources, std::vector<float>& light, float level, float t) const {
  constexpr std::uint16_t unvisited = 0xFFFF;
  std::vector<std::uint16_t> distance(cells.size(), unvisited);
  std::vector<Block> queue;
  queue.reserve(cells.size());
  for (const Block& s : sources) {
    if (!contains(s.x, s.y)) continue;
    distance[index(s.x, s.y)] = 0;
    queue.push_back(s);
  }
  for (std::size_t head = 0; head < queue.size(); ++head) {
    // Copied rather than referenced, because push_back below may move the queue's storage.
    const Block b = queue[head];
    const std::uint16_t d = distance[index(b.x, b.y)];
    const float v = level - static_cast<float>(d);
    // A block with no light left is not expanded. This bounds the search and keeps the distances
    // tiny, far from the unvisited marker.
    if (v <= 0) continue;
    float& here = light[index(b.x, b.y)];
    here = std::max(here, v);
    for (const auto& n : caves_scene::neighbours) {
      const std::int32_t x = b.x + n[0], y = b.y + n[1];
      if (!contains(x, y) || !open_at(x, y, t) || distance[index(x, y)] != unvisited) continue;
      distance[index(x, y)] = static_cast<std::uint16_t>(d + 1);
      queue.push_back({x, y});
    }
  }
}

// Reads the input and writes a copy, so light enters rock one block deep and never passes from
// rock to rock.
std::vector<float> Cave::lit_faces(const std::vector<float>& light, float t) const {
  std::vector<float> out = light;
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < cols; ++x) {
      if (!caves_scene::rock(kind_at(x, y, t))) continue;
      float brightest = 0;
      for (const auto& n : caves_scene::neighbours) {
        const std::int32_t nx = x + n[0], ny = y + n[1];
        if (contains(nx, ny) && open_at(nx, ny, t)) brightest = std::max(brightest, light[index(nx, ny)]);
      }
      out[index(x, y)] = brightest;
    }
  }
  return out;
}

std::optional<std::size_t> Cave::being_mined(float t) const {
  const float k = std::floor((t - caves_scene::mining_start) / step);
  // Block k is worked on from 0.7 + k·step up to its opening time. The range is checked while k is
  // still a float, since a negative value must not be cast to an unsigned index.
  if (k < 0 || k >= static_cast<float>(path.size())) return std::nullopt;
  return static_cast<std::size_t>(k);
}

std::size_t Cave::torches_by(float t) const {
  return static_cast<std::size_t>(std::ranges::count_if(torches, [t](const Torch& torch) { return torch.time <= t; }));
}

void render(raster::PixelGrid& grid, float t) {
  using namespace caves_scene;
  const int w = static_cast<int>(grid.width), h = static_cast<int>(grid.height);
  const Cave cave = Cave::generate(w, h);
  const int c = cave.scale;
  // Lava and torch light are kept apart because their ratio sets the tint of each block.
  std::vector<float> lava(cave.cells.size(), 0.0f), torch(cave.cells.size(), 0.0f);
  std::vector<Block> sources;
  for (std::int32_t y = 0; y < cave.rows; ++y) {
    for (std::int32_t x = 0; x < cave.cols; ++x) {
      if (cave.cell(x, y).kind == Kind::Lava) sources.push_back({x, y});
    }
  }
  cave.flood(sources, lava, 15, t);
  for (const Torch& placed : cave.torches) {
    // A torch grows to level 14 over 0.35 seconds: halfway through, the curve gives 0.5 and the
    // level is 7. Before its time the level is 0 and the flood is skipped.
    const float m = 14.0f * cells::smoothstep(cells::clamp01((t - placed.time) / 0.35f));
    if (m > 0) cave.flood({Block{placed.x, placed.y}}, torch, m, t);
  }
  const std::vector<float> lava_faces = cave.lit_faces(lava, t), torch_faces = cave.lit_faces(torch, t);
  const auto light_of = [&](std::size_t i) { return std::max(torch_faces[i], lava_faces[i]); };

  const std::uint32_t sparkle_key = static_cast<std::uint32_t>(static_cast<int>(3.0f * t)) * noise::lattice_c;
  const int deep_rows = (2 * cave.rows) / 3;
  for (int y = 0; y < h; ++y) {
    const int by = y / c;
    for (int x = 0; x < w; ++x) {
      const int bx = x / c;
      const std::size_t i = cave.index(bx, by);
      const Kind kind = cave.kind_at(bx, by, t);
      const float l_all = light_of(i);
      const float sum = torch_faces[i] + lava_faces[i];
      const float share = sum > 0 ? lava_faces[i] / sum : 0.0f;
      Rgb colour{};
      if (rock(kind)) {
        // Rock is shown two levels darker than the open block that lights it.
        const float l = std::max(l_all - 2.0f, 0.0f);
        const int dx = x - bx * c, dy = y - by * c;
        const std::uint8_t ore = cave.cells[i].ore;
        Rgb base{};
        if (ore != no_ore && dx > 0 && dx < c - 1 && dy > 0 && dy < c - 1 && hash2(x, y, 0x7CC5E50Fu) > 0.72f) {
          // The hash takes the block and a key that changes three times a second, so a whole block
          // sparkles or rests together, on every third diagonal.
          const bool sparkle = ore == 5 && l > 5 && hash2(bx, by, sparkle_key) > 0.8f && (dx + dy) % 3 == 0;
          base = hex(sparkle ? 0xFFFFFF : ore_colours[ore]);
        } else {
          base = rock_texture(kind == Kind::DeepStone, x, y);
        }
        colour = cells::times(base, lighting(l, share));
      } else if (kind == Kind::Lava) {
        const float n = noise::value2(0.28f * static_cast<float>(x) + 0.35f * t,
                                      0.4f * static_cast<float>(y) - 0.5f * t, 0x8746AFF7u);
        constexpr std::array<std::uint32_t, 4> shades = {0xC2400E, 0xE8661A, 0xFFA030, 0xFFD566};
        // The cap covers a noise value of exactly 1, which would index past the last shade.
        colour = hex(shades[static_cast<std::size_t>(std::min(static_cast<int>(4.0f * n), 3))]);
      } else {
        colour = cells::times(cells::scaled(rock_texture(by >= deep_rows, x, y), 0.8f), lighting(l_all, share));
      }
      grid.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y)) = colour;
    }
  }

  const auto path_length = static_cast<int>(cave.path.size());
  if (const auto being_mined = cave.being_mined(t)) {
    const auto mining = static_cast<int>(*being_mined);
    const Block b = cave.path[*being_mined];
    // Counts the started tenths of the block's slot, 1 to 10. Halfway through it is 6, and cracks
    // reach cells with a spread below 0.69. A corner of a 5-cell block starts at 0.72, so it
    // cracks from stage 7 at the earliest.
    const float stage = static_cast<float>(std::min(
        static_cast<int>((t - (static_cast<float>(mining) * cave.step + mining_start)) / cave.step * 10.0f) + 1, 10));
    const float half = static_cast<float>(c - 1) / 2.0f;
    for (int i = 0; i < c; ++i) {
      for (int j = 0; j < c; ++j) {
        const int x = b.x * c + j, y = b.y * c + i;
        const float spread = (std::abs(static_cast<float>(j) - half) + std::abs(static_cast<float>(i) - half)) /
                                 static_cast<float>(c) * 0.9f +
                             0.35f * hash2(x, y, 0x3F6617C9u);
        if (spread < stage / 10.0f * 1.15f && hash2(x, y, 0x02064A83u) >= 0.4f) grid.blend(x, y, {0, 0, 0}, 0.7f);
        if (i == 0 || j == 0 || i == c - 1 || j == c - 1) grid.blend(x, y, hex(0x101010), 0.75f);
      }
    }
  }

  for (int k = 0; k < path_length; ++k) {
    const float since = t - (static_cast<float>(k + 1) * cave.step + mining_start);
    // Debris outlives the slot of its block, so with short steps several blocks throw it at once.
    if (since < 0 || since >= 0.65f) continue;
    const Block b = cave.path[static_cast<std::size_t>(k)];
    const Cell& mined = cave.cell(b.x, b.y);
    // The stored cell still holds what was there before mining. Blocks that were air from the
    // start have no ore and fall back to grey.
    const Rgb base = hex(rock(mined.kind) && mined.ore != no_ore ? ore_colours[mined.ore] : 0x8A8A8A);
    const float bright = cells::brightness(cells::clamp01((light_of(cave.index(b.x, b.y)) + 3.0f) / 15.0f));
    const Rgb colour = cells::scaled(base, bright);
    const std::uint32_t s1 = 0xF5924E76u + static_cast<std::uint32_t>(k) * 0x31771A67u;
    const std::uint32_t s2 = 0xCDA886B7u + static_cast<std::uint32_t>(k) * 0x31771A67u;
    const float fc = static_cast<float>(c);
    const float cx = static_cast<float>(b.x * c) + 0.5f * fc, cy = static_cast<float>(b.y * c) + 0.5f * fc;
    for (int p = 0; p < 7; ++p) {
      // The position is computed directly from the elapsed time, so no particle state is needed.
      // Rows grow downward: the middle term lifts, the squared one pulls back. With a hash of 0.4
      // a piece is back at its starting height after about 0.34 s.
      grid.set(static_cast<int>(cx + 3.0f * fc * (hash2(p, 0, s1) - 0.5f) * since),
               static_cast<int>(cy - 2.4f * fc * (0.6f + hash2(p, 0, s2)) * since + 7.0f * fc * since * since), colour);
    }
  }

  // With 5-cell blocks the stick is 3 cells, and the two flame cells above it just fill the block.
  const int stick = std::max((3 * c) / 5, 2);
  const std::uint32_t flicker_key = static_cast<std::uint32_t>(static_cast<int>(9.0f * t)) * noise::lattice_c;
  for (const Torch& placed : cave.torches) {
    if (placed.time > t) continue;
    const int tx = placed.x * c + c / 2, foot = (placed.y + 1) * c - 1;
    for (int k = 0; k < stick; ++k) grid.set(tx, foot - k, hex(0x7A5530));
    const bool bright = hash2(placed.x, placed.y, flicker_key) > 0.5f;
    grid.set(tx, foot - stick, hex(bright ? 0xFFD65A : 0xFFB03A));
    grid.set(tx, foot - stick - 1, hex(bright ? 0xFF9A2E : 0xFFE070));
  }
}

}  // namespace tervane_ui::hero::scenes::caves
