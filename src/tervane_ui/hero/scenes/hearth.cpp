/*
 * Paints one camp frame from back to front, later painters overwriting or tinting what earlier
 * ones left in the grid. The grid size is first turned into anchor positions that all painters
 * share, so props, trees, cabin and fire stay aligned at any size. Ground and cabin take their
 * shading from the distance to the fire, while the flame height found by the campfire painter
 * tells smoke and sparks where to start. Variation comes from hashes of cells, indices and time
 * steps, so equal inputs give the same frame and nothing is kept between calls.
 */
#include "tervane_ui/hero/scenes/hearth.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tervane_ui/hero/noise.hpp"
#include "tervane_ui/hero/scenes/cells.hpp"

namespace tervane_ui::hero::scenes::hearth {
namespace hearth_scene {

using cells::hex;
using noise::hash2;
using raster::PixelGrid;
using raster::Rgb;

// Multiplies a whole time step into a hash seed, so a pattern holds within a step and changes at
// the next.
constexpr std::uint32_t step_key = noise::lattice_c;

// Tints by firelight as well as dimming: at level 0 the channel factors are 0.5, 0.58 and 0.92, a
// cold blue, and from level 5 up they are 1, 0.8 and 0.56, a warm orange.
Rgb lit(const Rgb& c, float light) {
  const float b = std::min(light / 15.0f, 1.0f);
  const float k = cells::brightness(b);
  const float w = cells::smoothstep(std::min(light / 5.0f, 1.0f));
  return {c[0] * (0.5f + 0.5f * w) * k, c[1] * (0.58f + 0.22f * w) * k, c[2] * (0.92f - 0.36f * w) * k};
}

// Terrain moves in blocks of three columns and three rows: noise 0.4 gives 2 steps, so the top is
// 6 rows above the horizon. Floor division keeps the blocks even for negative columns, which the
// prop code can ask for on narrow grids.
int hill_top(const Anchors& at, int x) {
  const float s = 0.13f * static_cast<float>(cells::floor_div(x, 3));
  return at.horizon - 3 * cells::round_int(5.0f * noise::value1(s, 0x27BB9210u));
}

void sky(PixelGrid& g, const Anchors& at, float t) {
  const int w = static_cast<int>(g.width), h = static_cast<int>(g.height);
  const Rgb top = hex(0x060A1C), toward = hex(0x171A2A), star = hex(0xEEF0FF);
  const int star_rows = (4 * at.horizon) / 10;
  // A one-row grid has horizon 0, which would otherwise be a divisor below.
  const float horizon = static_cast<float>(std::max(at.horizon, 1));
  for (int y = 0; y < h; ++y) {
    // Quantises the gradient to twelfths: with horizon 33, row 10 gives 3.6, floored to 3, so band
    // is 0.25. Rows below the horizon stay at 1.
    const float band = std::floor(cells::clamp01(static_cast<float>(y) / horizon) * 12.0f) / 12.0f;
    const Rgb base = cells::plus(top, cells::scaled(toward, std::pow(band, 1.3f)));
    for (int x = 0; x < w; ++x) {
      Rgb c = base;
      if (y < star_rows && hash2(x, y, 0x327DAC05u) > 0.984f) {
        // The second hash gives each star its own phase; the blend weight swings between 0.35 and
        // 0.95, so a star never goes out.
        const float a = (std::sin(1.9f * t + 40.0f * hash2(x, y, 0xFD985F24u)) * 0.5f + 0.5f) * 0.6f + 0.35f;
        for (std::size_t i = 0; i < 3; ++i) c[i] += (star[i] - c[i]) * a;
      }
      g.at(static_cast<std::size_t>(x), static_cast<std::size_t>(y)) = c;
    }
  }
  const int r = at.moon_radius;
  const Rgb halo = hex(0x7F90C8);
  for (int y = at.moon_y - 3 * r; y <= at.moon_y + 3 * r; ++y) {
    for (int x = at.moon_x - 3 * r; x <= at.moon_x + 3 * r; ++x) {
      const int d = std::max(std::abs(x - at.moon_x), std::abs(y - at.moon_y));
      if (d <= r || d > 3 * r) continue;
      // Three flat rings around the square moon. With r = 2, distances 3, 4 and 5 add 0.1, 0.067
      // and 0.033, and distance 6 adds nothing.
      const float ring =
          std::ceil((1.0f - static_cast<float>(d - r) / static_cast<float>(2 * r)) * 3.0f) / 3.0f * 0.1f;
      g.add(x, y, cells::scaled(halo, ring));
    }
  }
  for (int j = -r; j <= r; ++j) {
    for (int u = -r; u <= r; ++u) {
      std::uint32_t c = 0xE9EDF7;
      // The radius is at least 2, so these two darker spots stay clear of the shaded left and
      // bottom edges.
      if ((u == 1 && j == -1) || (u == -1 && j == 1)) {
        c = 0xB9C1D6;
      } else if (j == r || u == -r) {
        c = 0xD3D9E8;
      }
      g.set(at.moon_x + u, at.moon_y + j, hex(c));
    }
  }
}

void hills(PixelGrid& g, const Anchors& at) {
  const int w = static_cast<int>(g.width), h = static_cast<int>(g.height);
  for (int x = 0; x < w; ++x) {
    const int top = hill_top(at, x);
    for (int y = std::max(top, 0); y < h; ++y) g.set(x, y, hex(y == top ? 0x1F2A4E : 0x141B36));
  }
}

void site_prop(PixelGrid& g, const Anchors& at, std::uint8_t variant, float t) {
  const int sx = at.site;
  int gs = hill_top(at, sx - 4);
  // Rows grow downwards, so the maximum is the lowest hilltop under the prop. Standing there, it
  // cuts into higher neighbours instead of floating over a dip.
  for (int c = sx - 3; c <= sx + 3; ++c) gs = std::max(gs, hill_top(at, c));
  switch (variant) {
    case 0: {
      // The step advances every 1 / 0.7, about 1.4 seconds, and each spot is then lit or dark by
      // its own seed.
      const auto p = static_cast<std::uint32_t>(static_cast<int>(0.7f * t));
      const std::array<std::array<int, 2>, 3> spots = {{{sx - 6, gs + 2}, {sx - 1, gs + 4}, {sx + 4, gs + 3}}};
      const std::array<std::uint32_t, 3> seeds = {0xB44AB343u, 0x788C3392u, 0x3CCDB3E1u};
      for (std::size_t i = 0; i < 3; ++i) {
        if (noise::unit_hash(p * step_key + seeds[i]) > 0.08f) g.set(spots[i][0], spots[i][1], hex(0xFFC864));
      }
      break;
    }
    case 1: {
      const std::array<Rgb, 3> inside = {hex(0x3A0F7A), hex(0x6F2BD6), hex(0xA565FF)};
      for (int y = gs - 10; y <= gs - 1; ++y) {
        for (int x = sx - 4; x <= sx + 3; ++x) {
          if (y >= gs - 8 && y <= gs - 2 && x >= sx - 2 && x <= sx + 1) {
            // Subtracting 1.4·t from a coordinate scaled by 0.7 makes the pattern drift down two
            // rows per second.
            const float v = noise::value2(0.7f * static_cast<float>(x), 0.7f * static_cast<float>(y) - 1.4f * t,
                                          0x7A5E4433u);
            // The remainder keeps the index inside the array when the noise is exactly 1, where
            // 3·v would be 3.
            g.set(x, y, inside[static_cast<std::size_t>(static_cast<int>(std::floor(3.0f * v)) % 3)]);
          } else {
            g.set(x, y, hex(0x150C24));
          }
        }
      }
      const Rgb glow = hex(0x7A3CFF);
      for (int y = gs - 13; y <= gs - 1; ++y) {
        for (int x = sx - 7; x <= sx + 6; ++x) {
          const int h = std::max({sx - 4 - x, x - (sx + 3), 0});
          const int v = std::max(gs - 10 - y, 0);
          // Glow surrounds the frame on the sides and top only. The sum trims the corners: one
          // across and two up is lit at 0.05, two and two is skipped.
          if (std::max(h, v) >= 1 && h + v < 4) g.add(x, y, cells::scaled(glow, std::max(h, v) == 1 ? 0.1f : 0.05f));
        }
      }
      break;
    }
    case 2: {
      const Rgb wood = hex(0x4A3220);
      for (int x = sx - 3; x <= sx + 3; ++x) g.set(x, gs + 1, wood);
      for (int y = gs + 2; y <= gs + 5; ++y) {
        for (int x = sx - 3; x <= sx + 3; ++x) g.set(x, y, x == sx - 3 || x == sx + 3 ? wood : hex(0x04060C));
      }
      g.set(sx + 4, gs + 2, hex(0x7A5530));
      g.set(sx + 4, gs + 1, hex(hash2(static_cast<int>(8.0f * t), 0, 0x4BABDE27u) > 0.4f ? 0xFFD65A : 0xFFA42E));
      g.add(sx + 4, gs, {0.25f, 0.1509804f, 0.0627451f});
      break;
    }
    default: {
      for (int y = gs - 5; y <= gs - 1; ++y) g.set(sx, y, hex(0x4A3220));
      // On for 0.8 s, then off for 0.8 s: t = 0.5 gives step 0 and on, t = 1 gives step 1 and off.
      const bool on = static_cast<int>(t / 0.8f) % 2 == 0;
      const Rgb first = hex(on ? 0xFFE6A0 : 0x6A4A2C), second = hex(on ? 0xF2A848 : 0x3A2616);
      for (int k = 0; k < 4; ++k) {
        for (int x = sx - 2; x <= sx + 1; ++x) {
          const bool first_column = x == sx - 2 || x == sx;
          // Comparing column parity with row parity swaps the two colours on each row, giving a
          // checkerboard.
          g.set(x, gs - 9 + k, first_column == (k % 2 == 0) ? first : second);
        }
      }
      if (on) {
        for (int y = gs - 11; y <= gs - 4; ++y) {
          for (int x = sx - 6; x <= sx + 3; ++x) g.add(x, y, {0.05f, 0.0345098f, 0.0156863f});
        }
      }
      break;
    }
  }
}

void conifers(PixelGrid& g, const Anchors& at) {
  for (int c = 0; c < static_cast<int>(g.width); c += 7) {
    if (hash2(c, 0, 0x651B5F56u) < 0.45f) continue;
    // Each slot is seven columns wide and the trunk shifts inside it by its hash, which hides the
    // regular spacing.
    const int column = c + static_cast<int>(4.0f * hash2(c, 0, 0x9A00AC37u));
    const int h = static_cast<int>(7.0f * hash2(c, 0, 0x30361275u)) + 7;
    if (!tree_allowed(at, column)) continue;
    for (int k = 0; k < h; ++k) {
      // The half-width shrinks by one every three rows from the base up: height 10 starts at 3.
      // The minimum of 1 below keeps the tip three cells wide.
      int a = (h - k) / 3;
      if (k > 1) a = std::max(a, 1);
      for (int x = column - a; x <= column + a; ++x) g.set(x, at.ground - 1 - k, hex(0x0B1122));
    }
  }
}

void ground(PixelGrid& g, const Anchors& at, float level) {
  const int w = static_cast<int>(g.width), h = static_cast<int>(g.height);
  for (int y = std::max(at.ground, 0); y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float n = hash2(x, y, 0xF51DDEBFu);
      // The second row is grass only in columns picked by a hash of x alone, which leaves a ragged
      // edge over the soil.
      const bool grass = y == at.ground || (y == at.ground + 1 && hash2(x, 0, 0xC66B78B3u) > 0.5f);
      std::uint32_t c = 0x5B3D26;
      if (grass) {
        c = n > 0.7f ? 0x4F8E3C : 0x3F7A33;
      } else if (n < 0.18f) {
        c = 0x4A311E;
      } else if (n > 0.88f) {
        c = 0x6B4A2F;
      }
      g.set(x, y, lit(hex(c), light_level(at, x, y, level)));
    }
  }
}

void cabin(PixelGrid& g, const Anchors& at, float t, float level) {
  const int gy = at.ground, hx = at.cabin;
  const auto light = [&](int x, int y) { return light_level(at, x, y, level); };
  for (int y = gy - 12; y <= gy - 1; ++y) {
    for (int x = hx - 11; x <= hx + 11; ++x) {
      std::uint32_t c = (y - (gy - 12)) % 3 == 2 ? 0x5A3D24 : 0x6E4C2E;
      if (x == hx - 11 || x == hx + 11) c = 0x4A3220;
      g.set(x, y, lit(hex(c), light(x, y)));
    }
  }
  for (int k = 0; k <= 6; ++k) {
    const int y = gy - 13 - k;
    // The roof loses two columns on each side per row, from 27 cells at the eaves, two past each
    // wall, to 3 at the ridge.
    const int left = hx - 13 + 2 * k, right = hx + 13 - 2 * k;
    for (int x = left; x <= right; ++x) {
      g.set(x, y, lit(hex(x == left || x == right ? 0x2A1D17 : 0x3A2A22), light(x, y) * 0.8f));
    }
  }
  const float flicker = 0.9f + 0.1f * std::sin(3.3f * t);
  for (int y = gy - 9; y <= gy - 6; ++y) {
    for (int x = hx - 7; x <= hx - 3; ++x) {
      const bool bar = x == hx - 5 || y == gy - 7;
      // Panes glow by themselves, at 0.8 to 1 of their colour, and ignore the firelight. The bars
      // take the light of the window's top row throughout, so no level change splits them.
      g.set(x, y, bar ? lit(hex(0x6E4C2E), light(x, gy - 9)) : cells::scaled(hex(0xFFD27A), flicker));
    }
  }
  for (int y = gy - 7; y <= gy - 1; ++y) {
    for (int x = hx + 4; x <= hx + 7; ++x) g.set(x, y, lit(hex(0x3A2616), light(x, y)));
  }
}

// Logs, embers and flames; returns the row above the flames.
int campfire(PixelGrid& g, const Anchors& at, float t, float level) {
  const int gy = at.ground, fx = at.fire;
  // Comparing with zero matters for the left half, since -3 % 2 is -1 in C++.
  for (int m = -3; m <= 3; ++m) g.set(fx + m, gy - 1, hex(m % 2 != 0 ? 0x5A3A22 : 0x3E2818));
  // Changes twelve times a second and drives both the embers and the gaps in the flames.
  const std::uint32_t ember_key = static_cast<std::uint32_t>(static_cast<int>(12.0f * t)) * step_key;
  for (int x = fx - 1; x <= fx + 1; ++x) g.set(x, gy - 2, hex(hash2(x, 0, ember_key) > 0.4f ? 0xFF8A2A : 0xC24A18));
  const int n = flame_rows(t, level);
  for (int l = 0; l < n; ++l) {
    const int y = gy - 3 - l;
    const float k = static_cast<float>(l) / static_cast<float>(n);
    // Half-width tapers with height: at level 0 the lowest row has 3 and the last of six rows has
    // ceil(0.5) = 1. Sway also scales with k, so the base stays on the logs.
    const int a = static_cast<int>(std::ceil((level + 3.0f) * (1.0f - k)));
    const float sway = k * 1.2f * std::sin(9.0f * t + 0.7f * static_cast<float>(l));
    for (int m = -a; m <= a; ++m) {
      if (k > 0.5f && hash2(fx + m, y, ember_key) > 0.78f) continue;
      std::uint32_t c = 0xFF6A1A;
      // The bright core fills the inner part of the lowest rows: for a = 3 that is |m| up to 1, as
      // 2 / 3 exceeds 0.6.
      if (k < 0.35f && static_cast<float>(std::abs(m)) / static_cast<float>(std::max(a, 1)) < 0.6f) {
        c = 0xFFF4B0;
      } else if (k < 0.7f) {
        c = 0xFFB43A;
      }
      g.set(fx + cells::round_int(sway) + m, y, hex(c));
    }
  }
  return gy - 3 - n;
}

void smoke(PixelGrid& g, const Anchors& at, float t, int top) {
  const float rise = std::max(0.62f * static_cast<float>(g.height), 20.0f);
  for (int p = 0; p < 16; ++p) {
    // Sixteen puffs share one cycle of about 11 seconds, spaced evenly, so the column has no gaps.
    // The fraction a is a puff's age.
    const float a = cells::fraction(0.09f * t + static_cast<float>(p) / 16.0f);
    const int z = static_cast<int>(2.6f * a);
    const int x0 = static_cast<int>(12.0f * a * a + 1.4f * std::sin(5.0f * a + static_cast<float>(p)) +
                                    static_cast<float>(at.fire));
    const int y0 = static_cast<int>(static_cast<float>(top) - rise * a);
    const float e = cells::smoothstep(cells::clamp01(4.0f * a));
    const Rgb target{0.7882353f - 0.2470588f * e, 0.6274510f - 0.0627451f * e, 0.5019608f + 0.1254902f * e};
    // Opacity rises over the first 6% of the life and falls to zero at its end, which hides the
    // jump back to the fire.
    const float o = cells::clamp01((1.0f - a) * 0.42f * cells::smoothstep(cells::clamp01(a / 0.06f)));
    for (int y = y0 - z; y <= y0; ++y) {
      for (int x = x0; x <= x0 + z; ++x) g.blend(x, y, target, o);
    }
  }
}

void sparks(PixelGrid& g, const Anchors& at, float t, float level, int top) {
  const int count = spark_count(level);
  for (int i = 0; i < count; ++i) {
    const float d = cells::fraction(hash2(i, 0, 0x1F4111ABu) +
                                    t * (0.5f * level + 0.7f * hash2(i, 0, 0x54265E8Cu) + 0.7f));
    // The last 15% of each cycle is not drawn, leaving a pause before the spark starts again.
    if (d > 0.85f) continue;
    const int x = static_cast<int>((hash2(i, 0, 0xEA5BC4CAu) - 0.5f) * 7.0f * d + static_cast<float>(at.fire) +
                                   2.0f * noise::value2(2.0f * t, static_cast<float>(i), 0xAF439114u) - 1.0f);
    // Sparks start two rows inside the flames, and a higher level lengthens the climb from 12 rows
    // per cycle to 24.
    const int y = static_cast<int>(static_cast<float>(top + 2) - (12.0f * level + 12.0f) * d);
    g.set(x, y, {1.0f, 0.8235294f - 0.4705882f * d, 0.3529412f - 0.2509804f * d});
  }
}

void fireflies(PixelGrid& g, const Anchors& at, float t) {
  const Rgb glow = hex(0xD8FF6A);
  for (int i = 0; i < 12; ++i) {
    const float b = std::sin(2.1f * t + 9.0f * hash2(i, 0, 0x890BAB6Du));
    // Skipping the low part of the wave leaves each firefly dark for over half its cycle; when
    // visible its weight runs from about 0.45 to 0.9.
    if (b <= 0.1f) continue;
    const float q = 0.25f * t + 50.0f * hash2(i, 0, 0x91862BD2u);
    // Subtracting 8 centres the wander on the home column: noise 0.5 gives 8 - 8 = 0.
    const int x = static_cast<int>(hash2(i, 0, 0x5CA0DEF1u) * static_cast<float>(g.width) +
                                   16.0f * noise::value1(q, 0xF2D6452Fu) - 8.0f);
    const int y = (at.ground - 2) - static_cast<int>(10.0f * noise::value1(q + 7.0f, 0xBDF0F84Eu));
    g.blend(x, y, glow, std::min(0.5f * b + 0.4f, 1.0f));
  }
}

}  // namespace hearth_scene

// Fractions are truncated to whole cells: 190×58 gives horizon 33, moon at (57, 9), ground 45,
// fire 95, cabin 125 and site 167.
Anchors anchors(int width, int height) {
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  return {.horizon = static_cast<int>(0.58f * h),
          .moon_x = static_cast<int>(0.3f * w),
          .moon_y = static_cast<int>(0.17f * h),
          .moon_radius = std::max(height / 22, 2),
          .ground = static_cast<int>(0.78f * h),
          .fire = static_cast<int>(0.5f * w),
          .cabin = static_cast<int>(0.66f * w),
          .site = static_cast<int>(0.88f * w)};
}

float light_level(const Anchors& at, int x, int y, float level) {
  const int blocks = std::abs(cells::floor_div(x, 4) - cells::floor_div(at.fire, 4)) +
                     std::abs(cells::floor_div(y, 4) - cells::floor_div(at.ground - 1, 4));
  // Block steps across and down are added, so light spreads as a diamond. Clamping comes last, so
  // a raised level widens the full-bright area instead of exceeding 15.
  return std::clamp(15.0f + 3.0f * level - static_cast<float>(blocks), 0.0f, 15.0f);
}

int flame_rows(float t, float level) {
  // The hash adds zero or one row and is redrawn ten times a second, which makes the fire flicker.
  // The constant 6 also keeps the row count above zero for the division in campfire.
  return static_cast<int>(2.0f * noise::hash2(static_cast<int>(10.0f * t), 0, 0x16C69146u)) +
         cells::round_int(5.0f * level) + 6;
}

int spark_count(float level) { return static_cast<int>(12.0f * level) + 8; }

// Crowns reach four cells from the trunk, so the nearest left tree ends at fire - 5 and the
// nearest right one starts at cabin + 12, just past the wall.
bool tree_allowed(const Anchors& at, int column) { return column < at.fire - 8 || column >= at.cabin + 16; }

void render(raster::PixelGrid& grid, std::uint8_t variant, float t, float level) {
  using namespace hearth_scene;
  const Anchors at = anchors(static_cast<int>(grid.width), static_cast<int>(grid.height));
  sky(grid, at, t);
  hills(grid, at);
  site_prop(grid, at, variant, t);
  conifers(grid, at);
  ground(grid, at, level);
  cabin(grid, at, t, level);
  // Must run before smoke and sparks, which both rise from the row it returns.
  const int top = campfire(grid, at, t, level);
  smoke(grid, at, t, top);
  sparks(grid, at, t, level, top);
  fireflies(grid, at, t);
}

}  // namespace tervane_ui::hero::scenes::hearth
