/*
 * Works out how a signal spreads over a small fixed circuit and draws the circuit as it looks at
 * time t. powered_board starts from board, where only the lever has a signal, and repeats passes
 * over the entries until no level or delay improves. on_level then shifts the lever's on and off
 * times by an entry's delay, so the drawing code needs no simulation state. render paints the wall
 * first, then the glow, then the parts, so that the glow doesn't tint the parts' own colours.
 */
#include "tervane_ui/hero/scenes/redstone.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "tervane_ui/hero/noise.hpp"
#include "tervane_ui/hero/scenes/cells.hpp"

namespace tervane_ui::hero::scenes::redstone {
namespace redstone_scene {

using cells::hex;
using noise::hash2;
using raster::PixelGrid;
using raster::Rgb;

constexpr float block_delay = 1.0f / 18.0f;
constexpr float repeater_delay = 0.2f;
// Right, left, down, up. wire indexes its arms in this order, so the two must stay in step.
constexpr std::array<std::array<int, 2>, 4> directions = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

struct Offer {
  int level = 0;
  float delay = 0;
};

// A stronger signal wins even if it arrives later; the delay only breaks ties. Equal offers count
// as no improvement, which lets the loop in powered_board end.
bool better(const Offer& a, const Offer& b) { return a.level > b.level || (a.level == b.level && a.delay < b.delay); }

// Everything but the lever starts at level 0 with an infinite delay, so the first offer an entry
// receives is an improvement. Entries that get none keep the infinite delay, and on_level reads it
// as off.
std::vector<Entry> board() {
  constexpr float never = std::numeric_limits<float>::infinity();
  std::vector<Entry> out;
  out.reserve(37);
  const auto add = [&](int x, int y, Part part) {
    out.push_back({.x = x, .y = y, .part = part, .level = 0, .delay = never});
  };
  out.push_back({.x = 0, .y = 4, .part = Part::Lever, .level = 15, .delay = 0});
  add(1, 4, Part::Wire);
  add(2, 4, Part::Wire);
  add(5, 7, Part::Repeater);
  add(16, 1, Part::Lamp);
  add(16, 7, Part::Lamp);
  for (const int y : {1, 2, 3, 5, 6, 7}) add(2, y, Part::Wire);
  for (int x = 3; x <= 15; ++x) add(x, 1, Part::Wire);
  // Column 5 is left out because the repeater stands there.
  for (const int x : {3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) add(x, 7, Part::Wire);
  return out;
}

// Returns null for an empty place. The pointer goes into the vector, so it lasts only while the
// vector isn't resized.
const Entry* at(const std::vector<Entry>& entries, int x, int y) {
  for (const Entry& e : entries) {
    if (e.x == x && e.y == y) return &e;
  }
  return nullptr;
}

// What one entry gives to a neighbour; powered_board calls it for wires and lamps, while a
// repeater reads its input directly.
std::optional<Offer> offer_of(const Entry& from, const Entry& to) {
  switch (from.part) {
    case Part::Lamp: return std::nullopt;
    case Part::Repeater:
      // Gives to the right only, so the wire on its input side gets nothing back. Its own delay
      // already includes the repeater's lag, and no block delay is added.
      if (from.x == to.x - 1 && from.y == to.y && from.level != 0) return Offer{15, from.delay};
      return std::nullopt;
    case Part::Wire:
      // A wire at level 2 still gives 1; at level 1 the next would get 0, so it gives nothing.
      if (from.level >= 2) return Offer{from.level - 1, from.delay + block_delay};
      return std::nullopt;
    case Part::Lever: return Offer{15, from.delay + block_delay};
  }
  return std::nullopt;
}

void fill(PixelGrid& g, int left, int top, int width, int height, const Rgb& c) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) g.set(x, y, c);
  }
}

void add_box(PixelGrid& g, int left, int top, int width, int height, const Rgb& c) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) g.add(x, y, c);
  }
}

void wall(PixelGrid& g, const Layout& lay) {
  const int w = static_cast<int>(g.width), h = static_cast<int>(g.height), s = lay.tile;
  for (int y = 0; y < h; ++y) {
    // Left of and above the board the differences are negative. Floor division keeps the tile
    // pattern regular there, where truncation would fold it around 0.
    const int fy = cells::floor_mod(y - lay.top, s), by = cells::floor_div(y - lay.top, s);
    for (int x = 0; x < w; ++x) {
      const int fx = cells::floor_mod(x - lay.left, s), bx = cells::floor_div(x - lay.left, s);
      std::uint32_t c = 0x1B1B21;
      if (fx != 0 && fy != 0) c = hash2(x, y, 0x416C624Cu) > 0.9f ? 0x34343C : 0x27272E;
      g.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y)) =
          cells::scaled(hex(c), 1.0f + 0.1f * (hash2(bx, by, 0x7651AF2Du) - 0.5f));
    }
  }
}

// The bar is the wire's thickness and offset centres it: a size of 5 gives a bar of 2 at offset 1.
struct Tile {
  int left, top, size, bar, offset;  // S, N and w
};

// Draws arms towards each occupied neighbour, whatever its part. The halo goes down before the
// bar, so the bar keeps its exact colour. halo is scratch space of size * size cells, owned by
// render and cleared here for each lit wire.
void wire(PixelGrid& g, const std::vector<Entry>& entries, const Entry& e, const Tile& tile, int level, float t,
          std::vector<char>& halo) {
  const int s = tile.size, n = tile.bar, w = tile.offset, left = tile.left, top = tile.top;
  std::array<bool, 4> arms{};
  for (std::size_t d = 0; d < 4; ++d) arms[d] = at(entries, e.x + directions[d][0], e.y + directions[d][1]) != nullptr;
  if (level > 0) {
    // The arms' grown rectangles overlap at the centre; each cell gets the halo once.
    std::fill(halo.begin(), halo.end(), 0);
    // Takes inclusive bounds in grid cells and cuts them to the tile, which keeps the index within
    // halo and the glow off the neighbouring tiles.
    const auto mark = [&](int x0, int x1, int y0, int y1) {
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          if (x >= left && x < left + s && y >= top && y < top + s) {
            const int cell = (y - top) * s + (x - left);
            halo[static_cast<std::size_t>(cell)] = 1;
          }
        }
      }
    };
    if (arms[0]) mark(left + w - 1, left + s - 1, top + w - 1, top + w + n);
    if (arms[1]) mark(left, left + w + n, top + w - 1, top + w + n);
    if (arms[2]) mark(left + w - 1, left + w + n, top + w - 1, top + s - 1);
    if (arms[3]) mark(left + w - 1, left + w + n, top, top + w + n);
    const Rgb glow = cells::scaled({1.0f, 0.2274510f, 0.0784314f}, 0.16f * static_cast<float>(level) / 15.0f);
    for (int y = 0; y < s; ++y) {
      for (int x = 0; x < s; ++x) {
        const int cell = y * s + x;
        if (halo[static_cast<std::size_t>(cell)] != 0) g.add(left + x, top + y, glow);
      }
    }
  }
  // Level 15 gives the full sum 0xFF3E1E. The exponent 0.8 lifts weak levels a little: level 1
  // adds 0.115 of the second colour instead of 0.067.
  const Rgb c = level > 0 ? cells::plus(hex(0x7A1408), cells::scaled(hex(0x852A16), std::pow(static_cast<float>(level) / 15.0f, 0.8f)))
                          : hex(0x4A0C08);
  fill(g, left + w, top + w, n, n, c);
  if (arms[0]) fill(g, left + w, top + w, s - w, n, c);
  if (arms[1]) fill(g, left, top + w, w + n, n, c);
  if (arms[2]) fill(g, left + w, top + w, n, s - w, c);
  if (arms[3]) fill(g, left + w, top, n, w + n, c);
  if (level > 0) {
    // k steps six times a second, with a phase per wire, and both the choice and the place of a
    // spark hang on it, so a spark stands still for a sixth of a second. The threshold is 0.28 at
    // level 15 and shrinks with the level.
    const int k = static_cast<int>(6.0f * t + 6.0f * hash2(e.x, e.y, 0x0C87156Bu));
    if (hash2(k + 31 * e.x, e.y, 0xD7A1C88Au) < 0.28f * static_cast<float>(level) / 15.0f) {
      g.set(left + static_cast<int>(static_cast<float>(s) * hash2(e.x, k, 0xA2BC7BA9u)),
            top + static_cast<int>(static_cast<float>(s) * hash2(e.y, k, 0x6DD72EC8u)), hex(0xFF8A6A));
    }
  }
}

void lever(PixelGrid& g, const Tile& tile, float t) {
  const int s = tile.size, left = tile.left, top = tile.top;
  for (int y = top + 1; y < top + s - 1; ++y) {
    for (int x = left + 1; x < left + s - 1; ++x) {
      g.set(x, y, hex(hash2(x - 1, y - 1, 0x9EAECD6Bu) > 0.7f ? 0x585858 : 0x6E6E6E));
    }
  }
  const int a = lever_on(t) ? 1 : -1;
  // The stick leans one cell sideways for every two up. The cast truncates towards 0, so both
  // positions mirror each other.
  for (int l = 0; l <= s / 2; ++l) {
    g.set(left + s / 2 + static_cast<int>(static_cast<float>(a * l) / 2.0f), top + s / 2 - l, hex(0x8A6A3A));
  }
  // Covers the stick's last cell: for a size of 5 both lie one cell to the side, on the top row.
  g.set(left + s / 2 + (s / 4) * a, top, hex(0x4A3420));
}

void repeater(PixelGrid& g, const Tile& tile, bool on) {
  const int s = tile.size, n = tile.bar, w = tile.offset, left = tile.left, top = tile.top;
  fill(g, left, top, s, s, hex(0x7C7C80));
  fill(g, left + 1, top + 1, s - 2, s - 2, hex(0xA9A9AD));
  fill(g, left + w, top + w, s - 2 * w, n, hex(0x8A8A90));
  const Rgb torch = hex(on ? 0xFF4A28 : 0x5A1A14);
  fill(g, left + 1, top + w, n, n, torch);
  fill(g, left + s - n - 1, top + w, n, n, torch);
}

void lamp(PixelGrid& g, const Tile& tile, bool on) {
  const int s = tile.size, left = tile.left, top = tile.top;
  fill(g, left, top, s, s, hex(on ? 0x9A6A3A : 0x4A3020));
  for (int y = top + 1; y < top + s - 1; ++y) {
    for (int x = left + 1; x < left + s - 1; ++x) {
      const bool odd = ((x - left) + (y - top)) % 2 != 0;
      g.set(x, y, hex(odd ? (on ? 0xF2A848 : 0x3A2616) : (on ? 0xFFEAB0 : 0x6A4A2C)));
    }
  }
}

}  // namespace redstone_scene

// Passes update entries in place, so one pass can carry the signal over several. The lower line
// drops to 9 at (4, 7) after 7/18 s, leaves the repeater as 15 after another 0.2 s and reaches the
// lamp as 5; the upper one ends with level 1 at (12, 1).
std::vector<Entry> powered_board() {
  using namespace redstone_scene;
  std::vector<Entry> entries = board();
  for (bool changed = true; changed;) {
    changed = false;
    for (Entry& e : entries) {
      if (e.part == Part::Lever) continue;
      std::optional<Offer> best;
      if (e.part == Part::Repeater) {
        const Entry* left = at(entries, e.x - 1, e.y);
        // Level 1 serves only as an on flag here; offer_of sends out 15 whatever the input was.
        if (left != nullptr && left->level != 0) best = Offer{1, left->delay + repeater_delay};
      } else {
        for (const auto& d : directions) {
          const Entry* next = at(entries, e.x + d[0], e.y + d[1]);
          if (next == nullptr) continue;
          const auto offer = offer_of(*next, e);
          if (offer && (!best || better(*offer, *best))) best = offer;
        }
      }
      if (best && better(*best, Offer{e.level, e.delay})) {
        e.level = static_cast<std::uint8_t>(best->level);
        e.delay = best->delay;
        changed = true;
      }
    }
  }
  return entries;
}

bool lever_on(float t) {
  // Needed for on_level, which passes t minus a delay. At t = 0 the lower lamp asks for -1.14,
  // which would wrap to phase 3.96 and count as on before the first pulse.
  if (t < 0.9f) return false;
  float phase = std::fmod(t - 0.9f, 6.0f);
  if (phase < 0) phase += 6.0f;
  return phase < 4.2f;
}

// Both ends of the pulse come late by the delay: the lower lamp, at 1.14 s, is lit from 2.04 s to
// 6.24 s.
int on_level(const Entry& entry, float t) {
  if (!std::isfinite(entry.delay)) return 0;
  return lever_on(t - entry.delay) ? entry.level : 0;
}

// The tighter of width and height decides: 190 × 58 gives min(7.8, 5.8), so 5, with left = 190 -
// 90 = 100 and top = 6. The board has 17 columns, so 18 tiles leave one free at the right. On a
// small grid the minimum of 3 can make left and top negative.
Layout layout(int width, int height) {
  const float fw = static_cast<float>(width), fh = static_cast<float>(height);
  const int s = std::max(static_cast<int>(std::min(0.7f * fw / 17.0f, 0.9f * fh / 9.0f)), 3);
  return {.tile = s, .left = width - 18 * s, .top = (height - 9 * s) / 2};
}

void render(raster::PixelGrid& grid, float t) {
  using namespace redstone_scene;
  const Layout lay = layout(static_cast<int>(grid.width), static_cast<int>(grid.height));
  const std::vector<Entry> entries = powered_board();
  const int s = lay.tile;
  const int n = std::max((s + 1) / 3, 1);
  const auto tile_of = [&](const Entry& e) {
    return Tile{.left = lay.left + e.x * s, .top = lay.top + e.y * s, .size = s, .bar = n, .offset = (s - n) / 2};
  };
  wall(grid, lay);
  for (const Entry& e : entries) {
    const int level = on_level(e, t);
    if (level <= 0) continue;
    const Tile tile = tile_of(e);
    if (e.part == Part::Wire) {
      add_box(grid, tile.left, tile.top, s, s,
              cells::scaled({1.0f, 0.1647059f, 0.0627451f}, 0.07f * static_cast<float>(level) / 15.0f));
    } else if (e.part == Part::Lamp) {
      // Three square rings of tiles around the lamp, weighted 0.12, 0.08 and 0.04. The lamp's own
      // tile is skipped because lamp paints all of it.
      for (int j = -3; j <= 3; ++j) {
        for (int i = -3; i <= 3; ++i) {
          if (i == 0 && j == 0) continue;
          const float d = static_cast<float>(std::max(std::abs(i), std::abs(j)));
          add_box(grid, tile.left + i * s, tile.top + j * s, s, s,
                  cells::scaled({1.0f, 0.6901961f, 0.3137255f}, (1.0f - d / 4.0f) * 0.16f));
        }
      }
    }
  }
  // Allocated once and reused by all wires of the frame.
  std::vector<char> halo(static_cast<std::size_t>(s) * static_cast<std::size_t>(s));
  for (const Entry& e : entries) {
    const Tile tile = tile_of(e);
    const int level = on_level(e, t);
    switch (e.part) {
      case Part::Lever: lever(grid, tile, t); break;
      case Part::Wire: wire(grid, entries, e, tile, level, t, halo); break;
      case Part::Repeater: repeater(grid, tile, level != 0); break;
      case Part::Lamp: lamp(grid, tile, level != 0); break;
    }
  }
}

}  // namespace tervane_ui::hero::scenes::redstone
