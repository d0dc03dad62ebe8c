/*
 * Converts a skin picture twice as wide as high into the square layout, filling the added lower
 * half with mirrored copies of limb areas.
 */
#include "tervane_skin_render/legacy_skin.hpp"

#include <algorithm>
#include <cstring>

namespace tervane_skin_render::legacy_skin {

bool is_legacy(std::uint32_t width, std::uint32_t height) {
  return width != 0 && width % 64 == 0 && width == 2 * height;
}

std::vector<std::uint8_t> in_modern_layout(std::span<const std::uint8_t> rgba, std::uint32_t width) {
  const std::uint32_t w = width;
  const std::uint32_t s = w / 64;
  // The new half starts transparent, and the copy stops early if the input is short.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * w * 4, 0);
  std::copy_n(rgba.begin(), std::min(rgba.size(), out.size() / 2), out.begin());
  const auto at = [&out, w](std::uint32_t x, std::uint32_t y) {
    return out.data() + (static_cast<std::size_t>(y) * w + x) * 4;
  };
  struct Mirror {
    std::uint32_t sx, sy, w, h, dx, dy;
  };
  static constexpr Mirror mirrors[] = {
      {4, 16, 4, 4, 20, 48},   {8, 16, 4, 4, 24, 48},   {0, 20, 4, 12, 24, 52},  {4, 20, 4, 12, 20, 52},
      {8, 20, 4, 12, 16, 52},  {12, 20, 4, 12, 28, 52}, {44, 16, 4, 4, 36, 48},  {48, 16, 4, 4, 40, 48},
      {40, 20, 4, 12, 40, 52}, {44, 20, 4, 12, 36, 52}, {48, 20, 4, 12, 32, 52}, {52, 20, 4, 12, 44, 52},
  };
  for (const Mirror& m : mirrors) {
    for (std::uint32_t j = 0; j < m.h * s; ++j) {
      for (std::uint32_t k = 0; k < m.w * s; ++k) {
        // Columns are reversed: at scale 1 the first entry sends x 4 to 23 and x 7 to 20.
        std::memcpy(at(m.dx * s + m.w * s - 1 - k, m.dy * s + j), at(m.sx * s + k, m.sy * s + j), 4);
      }
    }
  }
  // If the top right area has no pixel below alpha 255 it is cleared whole; a single one keeps it
  // unchanged.
  bool opaque = true;
  for (std::uint32_t y = 0; y < 16 * s && opaque; ++y) {
    for (std::uint32_t x = 32 * s; x < 64 * s && opaque; ++x) opaque = at(x, y)[3] == 255;
  }
  if (opaque) {
    for (std::uint32_t y = 0; y < 16 * s; ++y) std::memset(at(32 * s, y), 0, std::size_t{32} * s * 4);
  }
  return out;
}

}  // namespace tervane_skin_render::legacy_skin
