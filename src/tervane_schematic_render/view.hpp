// The camera a scene draws and answers queries with. `render`, `pick` and `mark_rect` all build
// it here, so a query made with the shown picture's View and size agrees with it pixel for pixel.
#pragma once

#include <cstdint>

#include "kelvara/rendering/camera.hpp"

namespace tervane_schematic_render::view {

using kelvara::rendering::RenderCamera;
using kelvara::rendering::Vec3;
using kelvara::rendering::View;
using kelvara::rendering::ViewProj;

// Explore mode (an eye) looks wider than the orbit camera.
RenderCamera scene_camera(const View& view);

// The reversed-depth view-projection of `scene_camera` over the bounds, for a picture of this size.
ViewProj query_view_proj(const View& view, const Vec3& bounds_min, const Vec3& bounds_max, std::uint32_t width,
                         std::uint32_t height);

}  // namespace tervane_schematic_render::view
