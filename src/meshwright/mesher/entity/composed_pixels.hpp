// Pixel walking shared by the composed pictures: every pixel inside both pictures, each
// addressed with its own row length; a pixel whose bytes lie past either buffer is skipped.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "meshwright/resource_pack/texture.hpp"

namespace meshwright::mesher::entity::composed_pixels {

// Calls visit(picture pixel, layer pixel) with pointers to their four bytes.
template <class Visit>
void for_each_overlap(resource_pack::TextureData& picture, const resource_pack::TextureData& layer, Visit visit) {
  const std::uint32_t width = std::min(picture.width, layer.width);
  const std::uint32_t height = std::min(picture.height, layer.height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = (std::size_t{y} * picture.width + x) * 4;
      const std::size_t from = (std::size_t{y} * layer.width + x) * 4;
      if (at + 3 >= picture.pixels.size() || from + 3 >= layer.pixels.size()) continue;
      visit(picture.pixels.data() + at, layer.pixels.data() + from);
    }
  }
}

// The texture's first frame as a still picture to compose on.
inline resource_pack::TextureData still(const resource_pack::TextureData& texture) {
  resource_pack::TextureData frame = texture.first_frame();
  return resource_pack::TextureData{.width = frame.width, .height = frame.height, .pixels = std::move(frame.pixels)};
}

// A composed value clamped to a byte, truncated towards zero.
inline std::uint8_t to_byte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

}  // namespace meshwright::mesher::entity::composed_pixels
