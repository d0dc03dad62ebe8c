// The CPU reference of a map frame: the same placement, nearest sampling, both grid-line rules
// (in 32-bit floats, as the tile program computes them) and sprite blending, for comparing GL
// read-backs with. Where a tile's edge or a texel boundary falls exactly on a pixel centre the
// reference takes the half-open rule; GL's rasteriser may decide such ties either way.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tervane_map_render/frame.hpp"

namespace tervane_map_render::reference {

// The frame's pixels as `Scene::render` returns them (blue, green, red, alpha; rows top down).
// The request must be one the scene accepts.
std::vector<std::uint8_t> render(const frame::Framing& framing, std::span<const frame::Tile> tiles,
                                 std::span<const frame::Sprite> sprites, bool chunks, bool regions,
                                 std::uint32_t width, std::uint32_t height);

// Whether the tile program darkens the pixel at (column, row) for chunk lines and for region
// lines.
struct Lines {
  bool chunk = false;
  bool region = false;
};
Lines lines_at(const frame::Framing& framing, bool chunks, bool regions, std::uint32_t width, std::uint32_t height,
               std::uint32_t column, std::uint32_t row);

}  // namespace tervane_map_render::reference
