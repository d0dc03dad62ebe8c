#include "tervane_map_render/globals.hpp"

#include <cmath>

namespace tervane_map_render::globals {

double reduced_origin(double corner) {
  // fmod is exact at every magnitude; a quotient and a product would round far out.
  double reduced = std::fmod(corner, 512.0);
  if (reduced < 0) reduced += 512.0;
  // A corner a hair below a multiple of 512 rounds up to 512 itself.
  return reduced >= 512.0 ? 0.0 : reduced;
}

Globals make(const frame::Framing& framing, std::uint32_t width, std::uint32_t height, bool chunks, bool regions) {
  const double left = framing.center_x - width * framing.blocks_per_pixel / 2;
  const double top = framing.center_z - height * framing.blocks_per_pixel / 2;
  Globals values{};
  values.origin[0] = static_cast<float>(reduced_origin(left));
  values.origin[1] = static_cast<float>(reduced_origin(top));
  values.blocks_per_pixel = static_cast<float>(framing.blocks_per_pixel);
  values.chunks = chunks ? 1.0F : 0.0F;
  values.regions = regions ? 1.0F : 0.0F;
  return values;
}

}  // namespace tervane_map_render::globals
