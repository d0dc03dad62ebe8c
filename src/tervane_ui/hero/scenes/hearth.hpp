// The hearth: a moonlit camp with a log cabin and a campfire whose light falls off by one level
// per 4×4 cells; `level` (the hover glow, 0..1) makes the fire taller, brighter and sparkier.
// `variant` picks the prop on the right-hand hill: glow cells, a portal, a well with a torch or
// a lamp post. Stateless: every frame is drawn from the grid size and the time.
//
//   hearth::render(grid, variant, t, glow);
#pragma once

#include <cstdint>

#include "tervane_ui/hero/raster.hpp"

namespace tervane_ui::hero::scenes::hearth {

struct Anchors {
  int horizon = 0;  // hy
  int moon_x = 0, moon_y = 0, moon_radius = 2;
  int ground = 0;  // gy
  int fire = 0;    // fx
  int cabin = 0;   // hx
  int site = 0;    // sx
};
Anchors anchors(int width, int height);

// The firelight level of a cell, 0..15.
float light_level(const Anchors& at, int x, int y, float level);
// Rows of flame at time t and sparks flying at `level`.
int flame_rows(float t, float level);
int spark_count(float level);
// Whether a conifer may stand at column `column`: none between the fire and the cabin.
bool tree_allowed(const Anchors& at, int column);

void render(raster::PixelGrid& grid, std::uint8_t variant, float t, float level);

}  // namespace tervane_ui::hero::scenes::hearth
