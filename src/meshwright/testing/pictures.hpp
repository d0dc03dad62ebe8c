// Small pictures the entity tests compose and draw with.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "meshwright/resource_pack/texture.hpp"

namespace meshwright::testing {

// A picture of one colour.
inline resource_pack::TextureData filled(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> rgba) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
  return resource_pack::TextureData::make(width, height, std::move(pixels));
}

inline std::array<std::uint8_t, 4> pixel_at(const resource_pack::TextureData& picture, std::uint32_t x,
                                            std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * picture.width + x) * 4;
  return {picture.pixels[at], picture.pixels[at + 1], picture.pixels[at + 2], picture.pixels[at + 3]};
}

inline void set_pixel(resource_pack::TextureData& picture, std::uint32_t x, std::uint32_t y,
                      std::array<std::uint8_t, 4> rgba) {
  const std::size_t at = (std::size_t{y} * picture.width + x) * 4;
  for (std::size_t i = 0; i < 4; ++i) picture.pixels[at + i] = rgba[i];
}

// A 128 x 128 glyph sheet laid out as the game's ascii font (16 cells of 8 pixels a row): each of
// `glyphs` a white block of `width` x `height` in its cell's top left, the rest clear.
inline resource_pack::TextureData glyph_sheet(std::string_view glyphs, std::uint32_t width, std::uint32_t height) {
  auto sheet = filled(128, 128, {0, 0, 0, 0});
  for (const char glyph : glyphs) {
    const auto code = static_cast<std::uint32_t>(static_cast<unsigned char>(glyph));
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x)
        set_pixel(sheet, code % 16 * 8 + x, code / 16 * 8 + y, {255, 255, 255, 255});
  }
  return sheet;
}

}  // namespace meshwright::testing
