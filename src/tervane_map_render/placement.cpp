/*
 * Converts block coordinates and output pixels into clip-space rectangles. Tiles go straight from
 * blocks to clip space, while sprites are first snapped to a whole output pixel by sprite_corner
 * and then converted by sprite_rect. The caller must pass sizes and blocks_per_pixel above zero,
 * since they are divisors here.
 */
#include "tervane_map_render/placement.hpp"

#include <cmath>

namespace tervane_map_render::placement {

Rect tile_rect(const frame::Framing& framing, const frame::Tile& tile, std::uint32_t width, std::uint32_t height) {
  const double bpp = framing.blocks_per_pixel;
  const double left = framing.center_x - width * bpp / 2;
  const double top = framing.center_z - height * bpp / 2;
  const double wide = width * bpp;
  const double high = height * bpp;
  // With 512 blocks across the output, a 256-block tile at the left edge gets x = -1 and width 1,
  // half of clip space's 2.
  return {static_cast<float>(2 * (tile.x - left) / wide - 1), static_cast<float>(1 - 2 * (tile.z - top) / high),
          static_cast<float>(2 * tile.span / wide), static_cast<float>(-2 * tile.span / high)};
}

std::optional<Corner> sprite_corner(const frame::Sprite& sprite, std::uint32_t width, std::uint32_t height) {
  const double half = sprite.size / 2.0;
  const double left = std::round(sprite.x - half);
  const double top = std::round(sprite.y - half);
  // Far beyond any output (and beyond what an integer holds): off-screen.
  constexpr double far = 1e15;
  // Tested before the casts, because converting a double that int64 cannot hold is undefined.
  if (std::abs(left) > far || std::abs(top) > far) return std::nullopt;
  const Corner corner{static_cast<std::int64_t>(left), static_cast<std::int64_t>(top)};
  const auto size = static_cast<std::int64_t>(sprite.size);
  if (corner.left + size < 0 || corner.top + size < 0 || corner.left > width || corner.top > height) {
    return std::nullopt;
  }
  return corner;
}

Rect sprite_rect(Corner corner, std::uint32_t size, std::uint32_t width, std::uint32_t height) {
  return {static_cast<float>(2.0 * static_cast<double>(corner.left) / width - 1),
          static_cast<float>(1 - 2.0 * static_cast<double>(corner.top) / height), static_cast<float>(2.0 * size / width),
          static_cast<float>(-2.0 * size / height)};
}

}  // namespace tervane_map_render::placement
