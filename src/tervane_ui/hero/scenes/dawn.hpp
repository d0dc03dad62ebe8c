// The dawn scene: a blocky landscape at sunrise, from starry night to full morning in about
// nine seconds, with a square sun, two layers of flat clouds and three scrolling terrain layers.
// Stateless: every frame is drawn from the grid size and the time.
//
//   PixelGrid grid(cols, rows);
//   dawn::render(grid, t);
#pragma once

#include <cstdint>
#include <string>

#include "tervane_ui/hero/raster.hpp"

namespace tervane_ui::hero::scenes::dawn {

struct CloudLayer {
  std::int32_t top = 0;
  std::int32_t thickness = 0;
  std::int32_t step = 1;
  float offset = 0;
  std::int32_t seed = 0;
  float opacity = 0;

  // Blends the layer's cells toward `main`; with more than one row the lowest takes `underside`.
  void draw(raster::PixelGrid& grid, const raster::Rgb& main, const raster::Rgb& underside) const;
};

void render(raster::PixelGrid& grid, float t);

// The "05:04" to "06:36" clock of the dawn HUD.
std::string hud_time(float t);

}  // namespace tervane_ui::hero::scenes::dawn
