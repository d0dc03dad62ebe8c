// Small pictures the entity tests compose and draw with.
#pragma once

#include <array>
#include <cstdint>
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

}  // namespace meshwright::testing
