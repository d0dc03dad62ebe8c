// The uniform block of the tile program, laid out as std140 places it, and the values a frame
// writes into it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tervane_map_render/frame.hpp"

namespace tervane_map_render::globals {

struct Globals {
  float origin[2];  // block x and z of the output's top-left corner, reduced modulo 512
  float blocks_per_pixel;
  float chunks;   // 1 when chunk lines are drawn
  float regions;  // 1 when region lines are drawn
  float alignment0[3];
  float padding[3];
  float alignment1;
};

static_assert(sizeof(Globals) == 48);
static_assert(offsetof(Globals, origin) == 0);
static_assert(offsetof(Globals, blocks_per_pixel) == 8);
static_assert(offsetof(Globals, chunks) == 12);
static_assert(offsetof(Globals, regions) == 16);
static_assert(offsetof(Globals, padding) == 32);

// A 32-bit float carries a block coordinate beyond about 4 million blocks with an error of a
// block or more, which moved the grid lines. The lines repeat every 512 blocks, so the corner is
// sent modulo 512 (computed in 64 bits): the same picture near 0, and right everywhere.
double reduced_origin(double corner);

Globals make(const frame::Framing& framing, std::uint32_t width, std::uint32_t height, bool chunks, bool regions);

}  // namespace tervane_map_render::globals
