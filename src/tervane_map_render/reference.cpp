/*
 * Draws a whole frame on the CPU with plain loops, in the order the GPU scene uses: clear colour,
 * tiles in list order, then sprites. Placement, uniform values and sprite scaling come from the
 * same functions the scene calls, so a difference between the two pictures points to sampling,
 * line drawing or blending. The helpers mimic what an 8-bit render target does, rounding each
 * stored colour once per layer. Pixels are stored as blue, green, red, alpha throughout.
 */
#include "tervane_map_render/reference.hpp"

#include <algorithm>
#include <cmath>

#include "tervane_map_render/globals.hpp"
#include "tervane_map_render/placement.hpp"
#include "tervane_map_render/scene.hpp"

namespace tervane_map_render::reference {

namespace {

// Halves go to the even neighbour, as Mesa stores them.
std::uint8_t to_unorm(float value) {
  // The clamp comes before the cast, as a value outside 0 to 255 would not fit the byte.
  return static_cast<std::uint8_t>(std::nearbyint(std::clamp(value, 0.0F, 1.0F) * 255.0F));
}

float from_unorm(std::uint8_t value) { return static_cast<float>(value) / 255.0F; }

// Distance to the nearest multiple of `step`, as the tile program computes it.
float distance(float world, float step) { return std::fabs(world - std::round(world / step) * step); }

struct Span {
  double first;  // pixel edge, inclusive for centres
  double last;   // pixel edge, exclusive
};

// Maps a clip-space edge and extent to pixel edges in 32-bit floats. Unflipped, from -1 with
// extent 1 over 640 pixels gives 0 to 320. Rows need the flip because clip y grows upwards: from 1
// with extent -1 over 480 rows gives 0 to 240.
Span clip_to_pixels(float from, float extent, std::uint32_t pixels, bool flip) {
  const float half = static_cast<float>(pixels) * 0.5F;
  float a = (from + 1.0F) * half;
  float b = (from + extent + 1.0F) * half;
  if (flip) {
    a = (1.0F - from) * half;
    b = (1.0F - (from + extent)) * half;
  }
  return {std::min(a, b), std::max(a, b)};
}

// Takes red, green, blue, alpha and swaps the outer colours to match the output's order; index
// counts pixels, not bytes.
void put(std::vector<std::uint8_t>& out, std::size_t index, const std::uint8_t rgba[4]) {
  out[index * 4 + 0] = rgba[2];
  out[index * 4 + 1] = rgba[1];
  out[index * 4 + 2] = rgba[0];
  out[index * 4 + 3] = rgba[3];
}

}  // namespace

Lines lines_at(const frame::Framing& framing, bool chunks, bool regions, std::uint32_t width, std::uint32_t height,
               std::uint32_t column, std::uint32_t row) {
  const auto values = globals::make(framing, width, height, chunks, regions);
  const float bpp = values.blocks_per_pixel;
  // The half block step samples the pixel's centre. At one block per pixel and a whole-number
  // origin, the centres on either side of a multiple of 16 are both 0.5 away, under the 0.6 limit,
  // so the chunk line is two pixels wide.
  const float x = values.origin[0] + (static_cast<float>(column) + 0.5F) * bpp;
  const float z = values.origin[1] + (static_cast<float>(row) + 0.5F) * bpp;
  Lines lines;
  lines.chunk = values.chunks > 0 && bpp <= 4.0F && std::min(distance(x, 16.0F), distance(z, 16.0F)) < bpp * 0.6F;
  lines.region = values.regions > 0 && std::min(distance(x, 512.0F), distance(z, 512.0F)) < bpp * 0.9F;
  return lines;
}

std::vector<std::uint8_t> render(const frame::Framing& framing, std::span<const frame::Tile> tiles,
                                 std::span<const frame::Sprite> sprites, bool chunks, bool regions,
                                 std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out(std::size_t{width} * height * 4);
  // The scene clears to 0.18, and 0.18 x 255 = 45.9 is stored as 46.
  const std::uint8_t clear[4] = {46, 46, 46, 255};
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) put(out, i, clear);

  // Which texel of the first image that was cached under a key: the first tile with the key.
  auto first_with_key = [&](const frame::Tile& tile) -> const frame::Tile& {
    // The scene uploads one image per key, so a later tile with the same key but other pixels
    // still shows the first one's image.
    for (const auto& other : tiles) {
      if (other.key == tile.key) return other;
    }
    return tile;
  };
  for (const auto& tile : tiles) {
    const auto rect = placement::tile_rect(framing, tile, width, height);
    const Span columns = clip_to_pixels(rect[0], rect[2], width, false);
    const Span rows = clip_to_pixels(rect[1], rect[3], height, true);
    const auto& image = *first_with_key(tile).pixels;
    for (std::uint32_t row = 0; row < height; ++row) {
      const double y = row + 0.5;
      // With an edge at 10.5, a tile starting there covers row 10 and a tile ending there does
      // not, so neighbours never both claim it.
      if (y < rows.first || y >= rows.last) continue;
      // For a tile 100 pixels high, its first centre gives 0.5 / 100 x 256 = 1.28, so texel row 1,
      // and its last 254.72, so row 254. The clamp guards against rounding at the ends.
      const auto v = std::clamp(static_cast<int>(std::floor((y - rows.first) / (rows.last - rows.first) * 256)), 0, 255);
      for (std::uint32_t column = 0; column < width; ++column) {
        const double x = column + 0.5;
        if (x < columns.first || x >= columns.last) continue;
        const auto u =
            std::clamp(static_cast<int>(std::floor((x - columns.first) / (columns.last - columns.first) * 256)), 0, 255);
        const std::uint8_t* texel = image.data() + (static_cast<std::size_t>(v) * 256 + u) * 4;
        std::uint8_t rgba[4] = {texel[0], texel[1], texel[2], texel[3]};
        const Lines lines = lines_at(framing, chunks, regions, width, height, column, row);
        // The colour stays a float through both factors and is stored once, as the program does.
        double factor = 1.0;
        // A colour of 99 under both lines becomes 99 x 0.65 x 0.35 = 22.52, stored as 23; rounding
        // after the first factor would give 64 and then 22.
        if (lines.chunk) factor *= 0.65;
        if (lines.region) factor *= 0.35;
        if (lines.chunk || lines.region) {
          for (int c = 0; c < 3; ++c) rgba[c] = to_unorm(static_cast<float>(rgba[c] * factor / 255.0));
          rgba[3] = 255;
        }
        // Replaces the pixel, alpha included, so where tiles overlap the last in the list wins.
        put(out, std::size_t{row} * width + column, rgba);
      }
    }
  }

  for (const auto& sprite : sprites) {
    const auto corner = placement::sprite_corner(sprite, width, height);
    if (!corner) continue;
    // The image is scaled to exactly the drawn size, so each texel falls on one output pixel and
    // no sampling is needed below.
    const auto image = scene::scale_to(*sprite.pixels, sprite.width, sprite.height, sprite.size);
    const float opacity = std::clamp(sprite.opacity, 0.0F, 1.0F);
    for (std::uint32_t j = 0; j < sprite.size; ++j) {
      // Signed 64-bit, since a sprite that hangs over the top or left edge has a negative corner.
      const std::int64_t row = corner->top + j;
      if (row < 0 || row >= height) continue;
      for (std::uint32_t i = 0; i < sprite.size; ++i) {
        const std::int64_t column = corner->left + i;
        if (column < 0 || column >= width) continue;
        const std::uint8_t* texel = image.data() + (std::size_t{j} * sprite.size + i) * 4;
        std::uint8_t* target = out.data() + (static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column)) * 4;
        const float alpha = from_unorm(texel[3]) * opacity;
        // The target is blue, green, red, alpha; the texel red, green, blue, alpha.
        for (int c = 0; c < 3; ++c) {
          // Reads the target back from its stored bytes, so overlapping sprites round once per
          // layer, as on an 8-bit target.
          target[2 - c] = to_unorm(from_unorm(texel[c]) * alpha + from_unorm(target[2 - c]) * (1.0F - alpha));
        }
        target[3] = to_unorm(alpha + from_unorm(target[3]) * (1.0F - alpha));
      }
    }
  }
  return out;
}

}  // namespace tervane_map_render::reference
