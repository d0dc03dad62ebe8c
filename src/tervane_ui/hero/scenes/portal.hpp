// The portal: a Nether cavern with falls of molten rock and an obsidian frame of 4 × 5 blocks
// that a strike of flint and steel lights at about one second; the surface fills from the
// bottom, then purple light spills out and particles spiral in. Stateless.
//
//   portal::render(grid, t);
#pragma once

#include "tervane_ui/hero/raster.hpp"

namespace tervane_ui::hero::scenes::portal {

struct Layout {
  int block = 4;       // B
  int floor_top = 0;   // gy0
  int frame_left = 0;  // x0
  int frame_top = 0;   // y0
};
Layout layout(int width, int height);

// How far the portal has lit at time t, 0..1.
float ignition(float t);
// Whether the inside cell (x, y) is covered by the surface at ignition ig.
bool filled(const Layout& at, int x, int y, float ig);

void render(raster::PixelGrid& grid, float t);

}  // namespace tervane_ui::hero::scenes::portal
