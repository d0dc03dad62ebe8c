/*
 * Paints a sunrise landscape at time t and formats the clock text that goes with it. One daylight
 * value drives the colours, and from it come the sun's height, the stars, the glow and the tint of
 * the layers. The layers are painted from back to front, each covering what lies behind it, so
 * their order is part of the picture. Nearer land and nearer clouds scroll faster than the farther
 * ones. No state is kept: scrolling, twinkling and glitter are worked out from t, and the shapes
 * come from hashes and noise.
 */
#include "tervane_ui/hero/scenes/dawn.hpp"

#include <algorithm>
#include <cmath>

#include "tervane_ui/hero/noise.hpp"

namespace tervane_ui::hero::scenes::dawn {
namespace {

using noise::hash2;
using noise::value1;
using raster::PixelGrid;
using raster::Rgb;

constexpr Rgb bytes(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f};
}

// Three key colours each for the upper sky, the horizon and the light falling on the land;
// daylight blends between neighbouring ones.
constexpr Rgb night_top = bytes(8, 12, 38), sunrise_top = bytes(38, 56, 122), day_top = bytes(75, 127, 216);
constexpr Rgb night_horizon = bytes(42, 35, 80), sunrise_horizon = bytes(240, 149, 106),
              day_horizon = bytes(242, 207, 162);
constexpr Rgb night_light = bytes(58, 64, 112), sunrise_light = bytes(242, 184, 148), day_light = bytes(255, 243, 230);
constexpr Rgb sun_rim = bytes(255, 195, 92), sun_middle = bytes(255, 230, 160), sun_core = bytes(255, 248, 220);
constexpr Rgb sun_glow = bytes(255, 138, 72), star = bytes(244, 242, 255);
// These two are added to a colour rather than mixed in, so a channel may go above 1; packing
// clamps it.
constexpr Rgb halo_tint{1.0f, 0.6901961f, 0.4392157f}, ridge_tint{1.0f, 0.6039216f, 0.3137255f};
constexpr Rgb cloud_shadow = bytes(106, 90, 138), far_mountain = bytes(86, 97, 140), snow = bytes(223, 230, 245);
constexpr Rgb hill_grass = bytes(79, 143, 58), hill_body = bytes(58, 90, 44), trunk = bytes(90, 61, 34);
constexpr Rgb leaves = bytes(61, 122, 44);
constexpr Rgb ground_grass = bytes(98, 163, 56), bright_grass = bytes(124, 189, 70);
constexpr Rgb dirt = bytes(122, 82, 48), dark_dirt = bytes(92, 59, 34), light_dirt = bytes(148, 106, 68);
constexpr Rgb stone = bytes(108, 108, 108), light_stone = bytes(133, 133, 133);
constexpr Rgb sand = bytes(196, 178, 122), light_sand = bytes(216, 200, 144);
constexpr Rgb water = bytes(45, 95, 180), water_surface = bytes(106, 156, 230), glitter = bytes(255, 226, 168);
constexpr Rgb flower_red = bytes(216, 64, 46), flower_yellow = bytes(240, 208, 58), flower_green = bytes(134, 198, 78);

float smooth(float v) noexcept {
  v = std::clamp(v, 0.0f, 1.0f);
  return v * v * (3.0f - 2.0f * v);
}

// k is not clamped here, so callers keep it within 0 to 1.
Rgb lerp(const Rgb& a, const Rgb& b, float k) noexcept {
  return {a[0] + (b[0] - a[0]) * k, a[1] + (b[1] - a[1]) * k, a[2] + (b[2] - a[2]) * k};
}

Rgb scaled(const Rgb& c, float k) noexcept { return {c[0] * k, c[1] * k, c[2] * k}; }
Rgb tinted(const Rgb& c, const Rgb& light) noexcept { return {c[0] * light[0], c[1] * light[1], c[2] * light[2]}; }
Rgb plus(const Rgb& a, const Rgb& b) noexcept { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// Integer division rounding toward minus infinity.
std::int32_t floor_div(std::int32_t a, std::int32_t b) noexcept {
  // Plain division would turn -1 / 4 into 0 and make the block around zero twice as wide; the
  // correction gives -1.
  const std::int32_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// h runs from 0.06 at night to 1 in full day.
struct Daylight {
  float h;
  float glow;   // O: strongest at sunrise
  Rgb top;      // T
  Rgb horizon;  // Z
  Rgb light;    // L
};

// The night colour holds until 0.4 s and full day is reached at 8.8 s. Halfway, at 4.6 s, h is
// 0.53 and the glow about 0.96. Both halves meet at h = 0.55 in the sunrise colours, so nothing
// jumps there.
Daylight daylight(float t) noexcept {
  const float h = 0.06f + 0.94f * smooth((t - 0.4f) / 8.4f);
  const float glow = std::clamp(1.0f - std::abs(h - 0.55f) / 0.45f, 0.0f, 1.0f);
  if (h < 0.55f) {
    const float k = h / 0.55f;
    return {h, glow, lerp(night_top, sunrise_top, k), lerp(night_horizon, sunrise_horizon, k),
            lerp(night_light, sunrise_light, k)};
  }
  const float k = (h - 0.55f) / 0.45f;
  return {h, glow, lerp(sunrise_top, day_top, k), lerp(sunrise_horizon, day_horizon, k),
          lerp(sunrise_light, day_light, k)};
}

}  // namespace

// Decides for each column whether it belongs to a cloud, by the noise of the step-wide block it
// falls in. The cloud edges therefore stand on block borders and move left as the offset grows.
// The step must not be zero; render passes at least 5.
void CloudLayer::draw(PixelGrid& grid, const Rgb& main, const Rgb& underside) const {
  const auto w = static_cast<std::int32_t>(grid.width);
  if (w < 1 || thickness < 1) return;
  // Mixing in the seed gives each layer its own pattern.
  const std::uint32_t key = static_cast<std::uint32_t>(seed) * noise::lattice_c + 0x0632E6D5u;
  const float a = std::clamp(opacity, 0.0f, 1.0f);
  for (std::int32_t x = 0; x < w; ++x) {
    const std::int32_t m = floor_div(static_cast<std::int32_t>(offset) + x, step);
    if (value1(0.45f * static_cast<float>(m), key) < 0.55f) continue;
    for (std::int32_t y = top; y < top + thickness; ++y) {
      // A layer one row thick has no underside and keeps the main colour.
      const bool bottom = thickness > 1 && y == top + thickness - 1;
      grid.blend(x, y, bottom ? underside : main, a);
    }
  }
}

void render(PixelGrid& grid, float t) {
  const auto cols = static_cast<std::int32_t>(grid.width);
  const auto rows = static_cast<std::int32_t>(grid.height);
  if (cols < 1 || rows < 1) return;
  const Daylight day = daylight(t);
  const Rgb& low_sky = day.horizon;
  const Rgb& light = day.light;
  const auto haze = [&](const Rgb& c, float a) { return lerp(c, low_sky, a); };

  const auto horizon = static_cast<std::int32_t>(0.62f * static_cast<float>(rows));
  const std::int32_t sun_half = std::max(rows / 16, 3);
  const auto sun_x = static_cast<std::int32_t>(0.7f * static_cast<float>(cols));
  // The sun's centre starts low enough that its top edge is two rows below the horizon. With 80
  // rows the horizon is 49 and the half size 5, so the centre climbs from row 56 to row 16,
  // starting once h passes 0.1.
  const std::int32_t sun_low = horizon + sun_half + 2;
  const auto sun_y = static_cast<std::int32_t>(
      std::round(static_cast<float>(sun_low) +
                 smooth((day.h - 0.1f) / 0.9f) * (0.2f * static_cast<float>(rows) - static_cast<float>(sun_low))));

  // Sky: fourteen dithered bands, the sunrise glow, stars and the sun's stepped halo.
  const float star_strength = std::max(1.0f - 1.8f * day.h, 0.0f);
  for (std::int32_t y = 0; y < rows; ++y) {
    // A grid of a single row has its horizon at 0; depth is then taken as 1 instead of dividing by
    // it.
    const float depth =
        horizon > 0 ? std::clamp(static_cast<float>(y) / static_cast<float>(horizon), 0.0f, 1.0f) : 1.0f;
    const float b = depth * 14.0f;
    const float band = std::floor(b);
    const float f = b - static_cast<float>(static_cast<std::int32_t>(b));
    for (std::int32_t x = 0; x < cols; ++x) {
      // Only the last 18 % of a band is dithered. At a depth of 0.35, b is 4.9, so half of the
      // Bayer cells already take band 5 while the others stay in band 4.
      const float step =
          f > 0.82f && raster::threshold(static_cast<std::size_t>(y), static_cast<std::size_t>(x)) > 0.5f ? 1.0f : 0.0f;
      const float base = std::clamp((band + step) / 14.0f, 0.0f, 1.0f);
      const float g = std::pow(base, 1.5f);
      Rgb colour = lerp(day.top, low_sky, g);
      const std::int32_t dx = std::abs(x - sun_x);
      const float spread = std::max(1.0f - static_cast<float>(dx) / (0.5f * static_cast<float>(cols)), 0.0f);
      // The glow is cut into quarters before scaling, which gives visible steps. It fades to
      // nothing half a grid width away from the sun's column.
      const float glow = std::min(std::floor(day.glow * base * base * spread * 4.0f) / 4.0f, 1.0f) * 0.45f;
      colour = lerp(colour, sun_glow, glow);
      // Stars are limited to the upper two thirds of the sky and fade out at an h of about 0.56.
      // The hash uses grid positions, so they do not scroll.
      if (star_strength > 0 && y < (2 * horizon) / 3 && hash2(x, y, 0x8DBAE5D9u) > 0.986f) {
        const float twinkle = 0.55f + 0.45f * std::sin(2.3f * t + 40.0f * hash2(x, y, 0x58D598F8u));
        colour = lerp(colour, star, star_strength * twinkle);
      }
      // The larger of the two distances makes the halo square like the sun. It has four steps:
      // with a half size of 5, distance 6 gives ring 1 and distance 20 gives 0.
      const std::int32_t d = std::max(dx, std::abs(y - sun_y));
      if (d > sun_half && d <= 4 * sun_half) {
        const float ring =
            std::ceil((1.0f - static_cast<float>(d - sun_half) / static_cast<float>(3 * sun_half)) * 4.0f) / 4.0f;
        colour = plus(colour, scaled(halo_tint, ring * ring * 0.22f));
      }
      grid.set(x, y, colour);
    }
  }

  // Sun.
  for (std::int32_t j = -sun_half; j <= sun_half; ++j) {
    for (std::int32_t i = -sun_half; i <= sun_half; ++i) {
      const std::int32_t ring = std::max(std::abs(i), std::abs(j));
      // The half size is at least 3, so the rim, one middle ring and the core all appear.
      grid.set(sun_x + i, sun_y + j, ring == sun_half ? sun_rim : ring < sun_half - 1 ? sun_core : sun_middle);
    }
  }

  // The light is tinted by 30 % of the horizon colour, so the clouds follow the sky through the
  // sunrise.
  const Rgb cloud{light[0] * (1.0f + 0.3f * (low_sky[0] - 1.0f)), light[1] * (1.0f + 0.3f * (low_sky[1] - 1.0f)),
                  light[2] * (1.0f + 0.3f * (low_sky[2] - 1.0f))};
  const Rgb cloud_under = lerp(cloud, cloud_shadow, 0.35f);
  const CloudLayer far_clouds{.top = static_cast<std::int32_t>(0.07f * static_cast<float>(rows)),
                              .thickness = std::max(rows / 28, 1),
                              .step = std::max(cols / 18, 6),
                              .offset = 0.9f * t + 13.0f,
                              .seed = 21,
                              .opacity = 0.5f};
  const CloudLayer near_clouds{.top = static_cast<std::int32_t>(0.17f * static_cast<float>(rows)),
                               .thickness = std::max(rows / 20, 2),
                               .step = std::max(cols / 26, 5),
                               .offset = 1.7f * t + 71.0f,
                               .seed = 22,
                               .opacity = 0.88f};
  // Drawn before the mountains so that peaks cover these clouds; the near layer comes after them
  // and passes in front.
  far_clouds.draw(grid, cloud, cloud_under);

  // Far mountains, stepping in blocks of w.
  {
    const std::int32_t w = std::max(rows / 26, 2);
    // Truncated to whole cells, so the layer moves one cell at a time. The same holds for the
    // hills and the ground.
    const auto scroll = static_cast<std::int32_t>(0.6f * t + 60.0f);
    for (std::int32_t x = 0; x < cols; ++x) {
      const std::int32_t ridge_block = floor_div(x + scroll, w);
      // The height in blocks joins a broad wave and a weaker, faster one. It depends only on the
      // block number, so the ridge keeps its shape while it scrolls.
      const auto a =
          static_cast<std::int32_t>(std::round(9.0f * value1(0.09f * static_cast<float>(ridge_block), 0x67830032u) +
                                               3.0f * value1(0.27f * static_cast<float>(ridge_block), 0x329DB351u)));
      const std::int32_t r0 = horizon - (a + 1) * w;
      const Rgb rock = scaled(far_mountain, 1.0f - 0.06f * hash2(ridge_block, 0, 0xFDB86670u));
      // Filled down to the last row; the hills and the ground later cover the lower part.
      for (std::int32_t y = std::max(r0, 0); y < rows; ++y) {
        // Only peaks of at least 7 blocks carry snow, and only on their top block.
        const Rgb& base = a >= 7 && y < r0 + w ? snow : rock;
        Rgb colour = haze(tinted(base, light), 0.5f);
        if (y == r0) colour = plus(colour, scaled(ridge_tint, 0.22f * day.glow));
        grid.set(x, y, colour);
      }
    }
  }

  near_clouds.draw(grid, cloud, cloud_under);

  // Near hills with trees.
  {
    const std::int32_t block_size = std::max(rows / 18, 3);
    const auto scroll = static_cast<std::int32_t>(1.4f * t + 140.0f);
    // Shared by the slope and the trees, so a tree stands on the ground of its own block even when
    // a neighbouring column draws part of it. A noise value of 0.5 puts the top at the horizon,
    // and 1 puts it two blocks higher.
    const auto hill_top = [&](std::int32_t block) {
      return horizon + block_size * (2 - static_cast<std::int32_t>(std::round(
                                             4.0f * value1(0.16f * static_cast<float>(block), 0x2A2332ECu))));
    };
    for (std::int32_t x = 0; x < cols; ++x) {
      const std::int32_t world_x = x + scroll;
      const std::int32_t column_block = floor_div(world_x, block_size);
      const std::int32_t r0 = hill_top(column_block);
      for (std::int32_t y = std::max(r0, 0); y < rows; ++y) {
        const Rgb colour = y == r0 ? plus(hill_grass, scaled(ridge_tint, 0.16f * day.glow))
                                   : scaled(hill_body, 1.0f - 0.12f * hash2(world_x, y, 0xBA25B255u));
        grid.set(x, y, haze(tinted(colour, light), 0.26f));
      }
      // A crown reaches one block to either side, so each column also looks for trees rooted in
      // the two neighbouring blocks.
      for (std::int32_t tree_block = column_block - 1; tree_block <= column_block + 1; ++tree_block) {
        if (hash2(tree_block, 0, 0xF53DE60Bu) <= 0.8f || hash2(tree_block, 0, 0x679732C8u) > 0.8f) continue;
        const std::int32_t g = hill_top(tree_block);
        for (std::int32_t y = std::max(g - 5 * block_size, 0); y < g; ++y) {
          // Trees are five blocks high. The tree's own block shows trunk on levels 0 and 1 and
          // leaves above; the blocks beside it get leaves on levels 2 and 3 only.
          const std::int32_t level = (g - 1 - y) / block_size;  // 0 at the ground
          const bool own = tree_block == column_block;
          if (!own && (level < 2 || level > 3)) continue;
          Rgb colour = trunk;
          if (!own || level >= 2) colour = hash2(world_x, y, 0x85406574u) > 0.8f ? scaled(leaves, 1.15f) : leaves;
          grid.set(x, y, haze(tinted(colour, light), 0.26f));
        }
      }
    }
  }

  // Ground: grass, dirt, stone, sand and water, with flowers and the sun's glitter.
  {
    const std::int32_t u = std::max(rows / 6, 4);
    const auto scroll = static_cast<std::int32_t>(2.8f * t + 230.0f);
    // With 80 rows, u is 13 and the water line is row 48. Ground lifted by 0 or 1 starts at row 67
    // or 54 and lies under water; a lift of 2 starts at row 41 and stays dry.
    const std::int32_t water_line = rows - 2 * u - u / 2;
    // Glitter starts at an h of 0.25 and is full at 0.6.
    const float sg = smooth((day.h - 0.25f) / 0.35f);
    const std::uint32_t glitter_key = static_cast<std::uint32_t>(-static_cast<std::int32_t>(5.0f * t)) * 0x34E54CE1u;
    for (std::int32_t x = 0; x < cols; ++x) {
      const std::int32_t world_x = x + scroll;
      const auto lift = static_cast<std::int32_t>(
          std::round(4.4f * value1(0.12f * static_cast<float>(floor_div(world_x, u)), 0x568DFF68u)));
      const std::int32_t j = rows - u * (lift + 1);
      for (std::int32_t y = std::max(j, 0); y < rows; ++y) {
        const std::int32_t d = y - j;
        const float c = hash2(world_x, y, 0x1B75CBB2u);
        Rgb colour;
        // This test comes first so that the top two rows of flooded ground are sand instead of
        // grass.
        if (j > water_line && d < 2) {
          colour = c > 0.5f ? light_sand : sand;
        } else if (d == 0 || (d == 1 && hash2(world_x, 0, 0xECC365A6u) > 0.45f)) {
          colour = c > 0.7f ? bright_grass : ground_grass;
        } else if (d < 2 * u) {
          colour = c < 0.18f ? dark_dirt : c > 0.88f ? light_dirt : dirt;
        } else {
          colour = c > 0.8f ? light_stone : stone;
        }
        grid.set(x, y, tinted(colour, light));
      }
      if (j <= water_line) {
        // Flowers grow only on dry columns, one cell above the grass. If the ground begins at row
        // 0, the write falls outside the grid and is dropped.
        if (hash2(world_x, 0, 0xB7DE18C5u) > 0.92f) {
          const float q = hash2(world_x, 0, 0x82F8CBE4u);
          grid.set(x, j - 1, tinted(q > 0.7f ? flower_red : q > 0.45f ? flower_yellow : flower_green, light));
        }
      } else if (j > 0) {
        // Measured in grid columns, not scrolled ones, so the glitter stays beneath the sun while
        // the water moves on.
        const bool under_sun = std::abs(x - sun_x) <= sun_half + 1 && sg > 0;
        for (std::int32_t y = std::max(water_line, 0); y < j; ++y) {
          Rgb colour = haze(tinted(y == water_line ? water_surface : water, light), 0.28f);
          if (under_sun && hash2(x, y, glitter_key) > 0.55f) colour = lerp(colour, glitter, 0.75f * sg);
          grid.set(x, y, colour);
        }
      }
    }
  }
}

std::string hud_time(float t) {
  // The clock runs from 304 minutes, 05:04, to 396 minutes, 06:36, and stops there after 9.5 s
  // because smooth clamps. At 4.75 s it shows 05:50.
  const float p = smooth(t / 9.5f);
  const auto n = static_cast<int>(304.0f + 92.0f * p);
  const auto two = [](int v) {
    return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
  };
  return two(n / 60) + ":" + two(n % 60);
}

}  // namespace tervane_ui::hero::scenes::dawn
