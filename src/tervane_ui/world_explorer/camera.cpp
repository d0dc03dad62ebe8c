/*
 * Zooms and moves the map camera and picks the tile level for a scale. Every change ends in the
 * clamp, and input that is not finite is dropped before it can reach the camera's values.
 */
#include "tervane_ui/world_explorer/camera.hpp"

#include <algorithm>
#include <cmath>

namespace tervane_ui::world_explorer {

namespace {

// fmin/fmax rather than std::clamp: a NaN from broken input lands on a bound instead of staying.
double bounded(double value, double low, double high) { return std::fmax(low, std::fmin(value, high)); }

}  // namespace

void Camera::clamp() {
  scale = bounded(scale, min_scale, max_scale);
  x = bounded(x, -centre_limit, centre_limit);
  z = bounded(z, -centre_limit, centre_limit);
}

void Camera::zoom(PixelPoint anchor, PixelSize viewport, double factor) {
  if (!std::isfinite(factor) || factor <= 0) return;
  const double before = scale;
  const double after = bounded(factor * before, min_scale, max_scale);
  // Moves the centre so the anchor's block stays put. With x = 100, anchor 30, width 800 and scale
  // 4 to 2, x moves by -370 * 2 to -640, and the anchor shows block -1380 before and after.
  x += (anchor.x - viewport.width / 2) * (before - after);
  z += (anchor.y - viewport.height / 2) * (before - after);
  scale = after;
  clamp();
}

void Camera::pan(double dx, double dz) {
  if (std::isfinite(dx)) x += dx;
  if (std::isfinite(dz)) z += dz;
  clamp();
}

// The level is the base-4 logarithm of twice the scale, rounded down, so it rises at 2, 8, 32 and
// 128. Scales below 0.5 are lifted to a logarithm of 0.
std::uint8_t level_for(double scale) {
  const double level = std::floor(std::log(std::max(2 * scale, 1.0)) / std::log(4.0));
  return static_cast<std::uint8_t>(std::clamp(level, 0.0, 4.0));
}

}  // namespace tervane_ui::world_explorer
