/*
 * Paints one frame of an animated cave with a portal, worked out from the time t and the grid size
 * alone. layout turns the size into a block length and the positions that the painting steps
 * share, and ignition turns t into the 0..1 progress that drives the surface, its light and the
 * particles. render works from back to front: cavern assigns every cell, the frame covers part of
 * it, and the later steps draw over the result, so their order matters. The random look comes from
 * hashes with fixed seeds, which keeps it stable from frame to frame.
 */
#include "tervane_ui/hero/scenes/portal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tervane_ui/hero/noise.hpp"
#include "tervane_ui/hero/scenes/cells.hpp"

namespace tervane_ui::hero::scenes::portal {
namespace portal_scene {

using cells::hex;
using noise::hash2;
using raster::PixelGrid;
using raster::Rgb;

struct Spark {
  float vx, vy;
  std::uint32_t colour;
};
// render moves a spark by 4 * v * e blocks and adds a fall of 9 * e * e blocks; rows grow
// downwards, so a negative vy flies up. The first spark peaks after 4 * 1.332 / 18 = 0.30 s, about
// 0.79 blocks up, and is back near its starting row at e = 0.6, when the sparks end.
constexpr std::array<Spark, 9> strike = {{{-0.29632294f, -1.3323128f, 0xFFE08A},
                                           {0.4251551f, -1.2935448f, 0xFF8A2A},
                                           {-0.21655309f, -1.3243272f, 0xFFE08A},
                                           {0.23237109f, -1.1529603f, 0xFF8A2A},
                                           {-0.17549133f, -1.3988833f, 0xFFE08A},
                                           {0.43218768f, -0.8461914f, 0xFF8A2A},
                                           {0.37620252f, -1.2471997f, 0xFFE08A},
                                           {-0.4841916f, -0.56841624f, 0xFF8A2A},
                                           {0.30593443f, -0.5738541f, 0xFFE08A}}};

// Depends on the block column only, so the ceiling's edge falls on block borders. A noise value of
// 0.5 gives round(1.2) + 1 = 2 blocks.
int ceiling_depth(int b, int bx) {
  return b * (cells::round_int(2.4f * noise::value1(0.4f * static_cast<float>(bx), 0xCCDFAE95u)) + 1);
}

// The colour is picked per cell; then one factor per block, 0.93 to 1.07 for hashes from 0 to 1,
// sets neighbouring blocks apart.
Rgb red_block(int b, int x, int y) {
  const float u = hash2(x, y, 0x30776182u);
  const Rgb c = hex(u < 0.2f ? 0x4E1616 : u > 0.84f ? 0x8E3434 : 0x6C2322);
  return cells::scaled(c, 1.0f + 0.14f * (hash2(x / b, y / b, 0x655CAE63u) - 0.5f));
}

void cavern(PixelGrid& g, const Layout& at, float t) {
  const int w = static_cast<int>(g.width), h = static_cast<int>(g.height), b = at.block;
  const int fall_a = static_cast<int>(0.16f * static_cast<float>(w)), fall_b = static_cast<int>(0.93f * static_cast<float>(w));
  const int gb = static_cast<int>(0.44f * static_cast<float>(w)) / b;
  const std::array<Rgb, 4> molten = {hex(0xB8340C), hex(0xE8641A), hex(0xFFA030), hex(0xFFD060)};
  const Rgb sky_top = hex(0x16040A), sky_add = hex(0x340C08), fall_glow = hex(0xFF6A1A), block_glow = hex(0xFFC060);
  for (int y = 0; y < h; ++y) {
    const Rgb base = cells::plus(sky_top, cells::scaled(sky_add, std::pow(static_cast<float>(y) / static_cast<float>(h), 1.4f)));
    const int by = y / b;
    for (int x = 0; x < w; ++x) {
      const int bx = x / b;
      const int dl = std::min(std::abs(x - fall_a), std::abs(x - fall_b));
      const int depth = ceiling_depth(b, bx);
      Rgb c{};
      if (y >= at.floor_top) {
        c = red_block(b, x, y);
        if (y == at.floor_top) c = cells::scaled(c, 1.25f);
      } else if (y < depth) {
        // Three neighbouring block columns glow, each only in the lowest block of its ceiling:
        // with b = 4 and a depth of 8 that is by = 1, rows 4 to 7.
        if (bx >= gb && bx < gb + 3 && (by + 1) * b == depth) {
          const float u = hash2(x, y, 0x91C77ADFu);
          c = hex(u > 0.7f ? 0xFFF0B0 : u > 0.3f ? 0xFFCF6A : 0xB8803A);
        } else {
          c = cells::scaled(red_block(b, x, y), 0.55f);
        }
      } else if (2 * dl < (3 * b) / 4) {
        const float n = noise::value2(0.5f * static_cast<float>(x), 0.22f * static_cast<float>(y) - 4.0f * t, 0xFB9214A1u);
        // A noise value of exactly 1 would floor to 4, one past the table, so the index stops at
        // 3.
        c = molten[static_cast<std::size_t>(std::min(static_cast<int>(std::floor(4.0f * n)), 3))];
      } else {
        c = base;
        if (noise::value2(0.08f * static_cast<float>(x), 0.12f * static_cast<float>(y), 0x5CE22DFEu) > 0.62f) {
          c = cells::scaled(c, 1.25f);
        }
        // ceil cuts the falloff into three flat steps. With b = 4 the glow ends 10 cells from the
        // fall, and at dl = 4 it is ceil(3 * 0.6) / 3 = 2/3 of 0.22.
        const float g1 =
            0.22f * std::ceil(3.0f * std::max(1.0f - static_cast<float>(dl) / (2.5f * static_cast<float>(b)), 0.0f)) / 3.0f;
        // Blocks sideways from the middle glowing column plus blocks down from this column's
        // ceiling; the glow ends where they add up to 5.
        const float reach = (static_cast<float>(std::abs(bx - (gb + 1))) +
                             static_cast<float>(y - depth) / static_cast<float>(b)) / 5.0f;
        const float g2 = 0.12f * std::ceil(3.0f * std::max(1.0f - reach, 0.0f)) / 3.0f;
        c = cells::plus(cells::plus(c, cells::scaled(fall_glow, g1)), cells::scaled(block_glow, g2));
      }
      g.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y)) = c;
    }
  }
}

// The opening is 2 blocks wide and 3 high, with one block of frame on each side.
bool inside(const Layout& at, int x, int y) {
  const int b = at.block;
  return x >= at.frame_left + b && x < at.frame_left + 3 * b && y >= at.frame_top + b && y < at.frame_top + 4 * b;
}

void frame(PixelGrid& g, const Layout& at) {
  const int b = at.block;
  for (int y = at.frame_top; y < at.floor_top; ++y) {
    for (int x = at.frame_left; x < at.frame_left + 4 * b; ++x) {
      if (inside(at, x, y)) continue;
      const float u = hash2(x, y, 0x27FCE11Du);
      Rgb c = hex(u > 0.95f ? 0x3C2766 : u > 0.8f ? 0x2A1A44 : 0x130B20);
      if ((x - at.frame_left) % b == 0 || (y - at.frame_top) % b == 0) c = cells::scaled(c, 0.8f);
      g.set(x, y, c);
    }
  }
}

// Must not run at ig = 0: a column whose jitter is 1 or more would already show its bottom row, so
// render skips the call until ignition starts.
void surface(PixelGrid& g, const Layout& at, float t, float ig) {
  const int b = at.block;
  const float fb = static_cast<float>(b);
  const float cx = static_cast<float>(at.frame_left + 2 * b), cy = static_cast<float>(at.frame_top) + 2.5f * fb;
  const std::array<Rgb, 4> shades = {hex(0x2C0A64), hex(0x4B17A3), hex(0x6F2BD6), hex(0x9A55F5)};
  for (int y = at.frame_top + b; y < at.frame_top + 4 * b; ++y) {
    for (int x = at.frame_left + b; x < at.frame_left + 3 * b; ++x) {
      // Height above the opening's lower edge: 1 on the lowest row, 3 * b on the highest.
      const float m = static_cast<float>(at.frame_top + 4 * b - y);
      // filled repeats this formula and seed, so change both together. The factor is 3.3 for 3
      // blocks of height to make up for a jitter of -1.5: with b = 5, 16.5 - 1.5 = 15 just reaches
      // the top row.
      const float e = 3.3f * fb * ig + 3.0f * (hash2(x, 0, 0xF317943Cu) - 0.5f);
      if (m > e) continue;
      const float nx = (static_cast<float>(x) - cx) / fb, ny = (static_cast<float>(y) - cy) / fb;
      // atan2 jumps by 2 * pi on the left of the centre. The whole factor 2 turns that into full
      // periods of sin, so no seam shows, and gives the swirl two arms.
      const float v = std::sin(2.0f * std::atan2(ny, nx) + 2.2f * std::sqrt(nx * nx + ny * ny) - 2.6f * t);
      const float n = noise::value2(0.32f * static_cast<float>(x) + 0.9f * t, 0.32f * static_cast<float>(y) - 1.7f * t,
                                    0xBE32475Bu);
      const float c = 0.6f * n + 0.55f * (0.5f + 0.5f * v);
      // c can pass 1, up to 1.15 for a noise value of 1, so the clamp to 3.99 keeps the index
      // within the four shades.
      Rgb colour = shades[static_cast<std::size_t>(std::floor(std::clamp(4.0f * c, 0.0f, 3.99f)))];
      if (ig < 1 && e - m < 1.5f) colour = hex(0xD7B2FF);
      g.blend(x, y, colour, 0.9f);
    }
  }
}

void light(PixelGrid& g, const Layout& at, float t, float ig) {
  const int w = static_cast<int>(g.width), h = static_cast<int>(g.height), b = at.block;
  const int left = at.frame_left + b, right = at.frame_left + 3 * b - 1;
  const int top = at.frame_top + b, bottom = at.frame_top + 4 * b - 1;
  const float pulse = 0.2f * ig * (0.9f + 0.1f * std::sin(3.1f * t));
  const Rgb tint = hex(0x7A3CFF);
  for (int y = 0; y < h; ++y) {
    const int dy = std::max({top - y, y - bottom, 0});
    for (int x = 0; x < w; ++x) {
      const int d = std::max(std::max({left - x, x - right, 0}), dy);
      // Rounds up to rings one block wide: with b = 6, distances 1 to 6 are ring 1. Ring 0 is the
      // opening and gets no light; ring 1 weighs 5/6 and ring 5, the last, 1/6.
      const int k = (d + b - 1) / b;
      if (k < 1 || k > 5) continue;
      float weight = (1.0f - static_cast<float>(k) / 6.0f) * pulse;
      if (x >= at.frame_left && x < at.frame_left + 4 * b && y >= at.frame_top && y < at.floor_top) weight *= 0.7f;
      g.add(x, y, cells::scaled(tint, weight));
    }
  }
}

void particles(PixelGrid& g, const Layout& at, float t, float ig) {
  const float fb = static_cast<float>(at.block);
  const float cx = static_cast<float>(at.frame_left + 2 * at.block), cy = static_cast<float>(at.frame_top) + 2.5f * fb;
  for (int i = 0; i < 40; ++i) {
    // A life runs from 0 to 1 in 1 / 0.32 = 3.125 s, with an offset per particle so that they
    // don't restart together. Meanwhile the radius shrinks to 0 and the angle turns by 2.4
    // radians, which makes the spiral.
    const float a = cells::fraction(0.32f * t + hash2(i, 0, 0x25B5478Du));
    const float angle = 2.0f * std::numbers::pi_v<float> * hash2(i, 0, 0xF0CFFAACu) + 2.4f * a;
    const float r = (2.6f * hash2(i, 0, 0xBBEAADCBu) + 1.6f) * fb * (1.0f - a);
    const Rgb colour{0.6039216f + 0.3058824f * a, 0.3843137f + 0.4470588f * a, 1.0f};
    // Fading in over the first 15 % of a life hides the jump from the centre back to the outer
    // radius.
    g.blend(static_cast<int>(cx + r * std::cos(angle)), static_cast<int>(cy + 1.2f * r * std::sin(angle)), colour,
            cells::clamp01(ig * cells::smoothstep(cells::clamp01(a / 0.15f))));
  }
}

void ash(PixelGrid& g, float t) {
  const int w = static_cast<int>(g.width);
  const float fw = static_cast<float>(w), fh = static_cast<float>(g.height);
  for (int i = 0; i < 34; ++i) {
    const float p = cells::fraction(hash2(i, 0, 0x52201409u) + t * (0.03f + 0.03f * hash2(i, 0, 0x870560EAu)));
    const int x = static_cast<int>(hash2(i, 0, 0xE8557A47u) * fw +
                                   2.0f * std::sin(0.8f * t + 2.0f * std::numbers::pi_v<float> * hash2(i, 0, 0x1D3AC728u)) +
                                   0.12f * p * fw);
    // Drift and sway can carry x past the edges, so it wraps; max avoids a divisor of 0 on an
    // empty grid.
    g.blend(cells::floor_mod(x, std::max(w, 1)), static_cast<int>(p * fh), hex(0xB0A0A0), 0.55f);
  }
}

}  // namespace portal_scene

// For 60 × 108 cells b is 12, floor_top 108 - 18 = 90, frame_left 42 - 24 = 18 and frame_top 30.
// With b = 4 floor and frame need 26 rows, so frame_top is negative on lower grids.
Layout layout(int width, int height) {
  const int b = std::clamp(height / 9, 4, 12);
  const int floor_top = height - (b + b / 2);
  return {.block = b,
          .floor_top = floor_top,
          .frame_left = static_cast<int>(0.7f * static_cast<float>(width)) - 2 * b,
          .frame_top = floor_top - 5 * b};
}

float ignition(float t) { return cells::smoothstep(cells::clamp01((t - 1.3f) / 0.79999995f)); }

// Tests the height only, so the caller must pass a cell of the opening.
bool filled(const Layout& at, int x, int y, float ig) {
  const float m = static_cast<float>(at.frame_top + 4 * at.block - y);
  return m <= 3.3f * static_cast<float>(at.block) * ig + 3.0f * (noise::hash2(x, 0, 0xF317943Cu) - 0.5f);
}

void render(raster::PixelGrid& grid, float t) {
  using namespace portal_scene;
  const Layout at = layout(static_cast<int>(grid.width), static_cast<int>(grid.height));
  const float ig = ignition(t);
  cavern(grid, at, t);
  frame(grid, at);
  if (ig > 0) {
    surface(grid, at, t, ig);
    light(grid, at, t, ig);
  }
  if (t >= 0.95f && t < 1.55f) {
    const float e = t - 0.95f, fb = static_cast<float>(at.block);
    const float cx = static_cast<float>(at.frame_left + 2 * at.block);
    const float bottom = static_cast<float>(at.frame_top + 4 * at.block - 1);
    for (const Spark& s : strike) {
      grid.set(static_cast<int>(cx + 4.0f * fb * s.vx * e),
               static_cast<int>(bottom + 4.0f * fb * s.vy * e + 9.0f * fb * e * e), hex(s.colour));
    }
  }
  if (ig > 0) particles(grid, at, t, ig);
  ash(grid, t);
  // A bell curve around the moment of ignition. It falls below 0.01 about 0.24 s to either side,
  // and the pass over the grid is then skipped. It comes last so that it brightens everything
  // drawn before.
  const float flash = 0.2f * std::exp(-std::pow((t - 1.3f) / 0.14f, 2.0f));
  if (flash > 0.01f) {
    const Rgb add = cells::scaled(hex(0xC8A8FF), flash);
    for (Rgb& c : grid.cells) c = cells::plus(c, add);
  }
}

}  // namespace tervane_ui::hero::scenes::portal
