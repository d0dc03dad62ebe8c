// Where tiles and sprites land, shared by the GPU scene and its CPU reference.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "tervane_map_render/frame.hpp"

namespace tervane_map_render::placement {

// Left edge x, top edge y, width and height in clip space (y grows upwards, so the height is
// negative): the rectangle of an instance's vertex record.
using Rect = std::array<float, 4>;

// The tile's rectangle, computed in 64 bits and stored as 32-bit floats.
Rect tile_rect(const frame::Framing& framing, const frame::Tile& tile, std::uint32_t width, std::uint32_t height);

struct Corner {
  std::int64_t left = 0;
  std::int64_t top = 0;
};

// The sprite's top-left output pixel (halves rounded away from zero), or nothing when the
// sprite lies wholly outside the output.
std::optional<Corner> sprite_corner(const frame::Sprite& sprite, std::uint32_t width, std::uint32_t height);
Rect sprite_rect(Corner corner, std::uint32_t size, std::uint32_t width, std::uint32_t height);

}  // namespace tervane_map_render::placement
