// The map camera: the block at the centre of the map area and the blocks one pixel covers. Every
// change goes through here so the scale stays within 0.25..256 and the centre within the world's
// edge, whatever the input.
//
//   Camera camera;                                  // centre (0, 0), 4 blocks a pixel
//   camera.zoom({10, 20}, {800, 600}, 1.25);       // the block under (10, 20) stays there
#pragma once

#include <cstdint>

namespace tervane_ui::world_explorer {

inline constexpr double min_scale = 0.25;
inline constexpr double max_scale = 256;
inline constexpr double centre_limit = 29'900'000;

struct PixelPoint {
  double x = 0;
  double y = 0;
};

struct PixelSize {
  double width = 0;
  double height = 0;
};

struct Camera {
  double x = 0;
  double z = 0;
  double scale = 4;

  // Zooms by `factor` about `anchor` (pixels from the map area's top-left corner).
  void zoom(PixelPoint anchor, PixelSize viewport, double factor);
  // Moves the centre by a number of blocks; each axis stops at the world's edge on its own.
  void pan(double dx, double dz);
  void clamp();
};

// The tile level (0 to 4) drawn at `scale` blocks a pixel.
std::uint8_t level_for(double scale);

}  // namespace tervane_ui::world_explorer
