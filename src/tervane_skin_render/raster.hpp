// Triangle rasterisation with a depth buffer, perspective-correct texturing and one light fixed
// to the camera. No clipping and no back-face culling: a triangle with a corner closer than one
// unit is dropped whole, and the depth test hides back faces.
#pragma once

#include <cstdint>
#include <span>

#include "tervane_skin_render/model.hpp"
#include "tervane_skin_render/player.hpp"

namespace tervane_skin_render::raster {

struct View {
  model::Vec3 eye{};
  model::Vec3 forward{};
  model::Vec3 right{};
  model::Vec3 up{};
  model::Vec3 light{};
  float focal = 1;
};

// Draws the triangles in order into `frame` (already sized and zero-filled). Triangles of a
// missing picture, and those of no picture, are plain grey.
void draw(player::Frame& frame, std::span<const model::Triangle> triangles, const View& view,
          const player::Texture* skin, const player::Texture* cape);

}  // namespace tervane_skin_render::raster
