/*
 * Turns a View into the perspective camera shared by drawing and queries, with fixed lighting and
 * a field of view that depends on whether an eye is set.
 */
#include "tervane_schematic_render/view.hpp"

#include <algorithm>

namespace tervane_schematic_render::view {

RenderCamera scene_camera(const View& view) {
  RenderCamera camera;
  camera.view = view;
  camera.fov = view.eye ? 70.0F : 45.0F;
  camera.light = {0.3F, 1.0F, 0.5F};
  camera.light_intensity = 1.0F;
  camera.ambient = 0.4F;
  camera.orthographic = false;
  camera.sphere_fit = true;
  return camera;
}

ViewProj query_view_proj(const View& view, const Vec3& bounds_min, const Vec3& bounds_max, std::uint32_t width,
                         std::uint32_t height) {
  // Raising zero sides to 1 avoids a division by zero: 64 x 48 gives 1.333, 0 x 0 gives 1.
  const float aspect = static_cast<float>(std::max(width, 1U)) / static_cast<float>(std::max(height, 1U));
  return kelvara::rendering::compute_view_proj_reversed(bounds_min, bounds_max, scene_camera(view), aspect);
}

}  // namespace tervane_schematic_render::view
