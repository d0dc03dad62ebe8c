// Pictures and comparisons the scene's tests share.
#pragma once

#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_map_render/frame.hpp"

namespace tervane_map_render::testing {

// A channel value whose products with the line factors (0.65, 0.35 and both) are not within
// a hair of a half: rounding those exact ties is the driver's choice, not the frame's.
inline bool clear_of_ties(int value) {
  for (const double factor : {0.65, 0.35, 0.65 * 0.35}) {
    const double scaled = value * factor;
    if (std::abs(scaled - std::floor(scaled) - 0.5) < 0.02) return false;
  }
  return true;
}

// A 256 x 256 tile of pseudo-random texels, the same for the same seed.
inline frame::Pixels tile_image(std::uint32_t seed, bool opaque = true) {
  auto pixels = std::make_shared<std::vector<std::uint8_t>>(frame::tile_bytes);
  std::uint32_t state = seed * 2654435761U + 1;
  for (std::size_t i = 0; i < pixels->size(); ++i) {
    int value = 0;
    do {
      state = state * 1664525U + 1013904223U;
      value = static_cast<int>(state >> 24);
    } while (!clear_of_ties(value));
    (*pixels)[i] = static_cast<std::uint8_t>((i % 4 == 3 && opaque) ? 255 : value);
  }
  return pixels;
}

inline frame::Pixels solid(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                           std::uint8_t a) {
  auto pixels = std::make_shared<std::vector<std::uint8_t>>();
  for (std::uint32_t i = 0; i < width * height; ++i) pixels->insert(pixels->end(), {r, g, b, a});
  return pixels;
}

// Success when every channel differs by at most `tolerance`; otherwise the first difference.
inline ::testing::AssertionResult same_pixels(const std::vector<std::uint8_t>& actual,
                                              const std::vector<std::uint8_t>& expected, std::uint32_t width,
                                              int tolerance = 0) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size();
  }
  std::size_t differing = 0;
  std::ostringstream first;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (std::abs(int{actual[i]} - int{expected[i]}) <= tolerance) continue;
    if (differing++ == 0) {
      const std::size_t pixel = i / 4;
      first << "pixel (" << pixel % width << ", " << pixel / width << ") channel " << i % 4 << ": "
            << int{actual[i]} << ", expected " << int{expected[i]};
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " channels differ; first " << first.str();
}

}  // namespace tervane_map_render::testing
