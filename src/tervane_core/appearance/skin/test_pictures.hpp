// Pictures for the appearance tests: filled and painted RGBA pictures and their PNG bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "tervane_core/appearance/skin/pixels.hpp"

namespace tervane_core::appearance::skin::testing {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

inline Pixels filled(std::uint32_t width, std::uint32_t height, Rgba colour = {}) {
  Pixels p{{}, width, height};
  p.rgba.reserve(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    p.rgba.insert(p.rgba.end(), {colour.r, colour.g, colour.b, colour.a});
  }
  return p;
}

inline void paint(Pixels& p, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Rgba colour) {
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      std::uint8_t* at = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
      at[0] = colour.r;
      at[1] = colour.g;
      at[2] = colour.b;
      at[3] = colour.a;
    }
  }
}

inline Rgba pixel(const Pixels& p, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* at = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
  return {at[0], at[1], at[2], at[3]};
}

// Every pixel a different opaque colour made from its place.
inline Pixels patterned(std::uint32_t width, std::uint32_t height) {
  Pixels p = filled(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      paint(p, x, y, x + 1, y + 1, {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 200});
    }
  }
  return p;
}

inline std::vector<std::uint8_t> png(const Pixels& p) { return *encode_png(p); }

// A 64 × 64 skin file of one grey: shades tell skins apart in a test.
inline std::vector<std::uint8_t> grey_skin_png(std::uint8_t shade) { return png(filled(64, 64, {shade, shade, shade, 255})); }

}  // namespace tervane_core::appearance::skin::testing
