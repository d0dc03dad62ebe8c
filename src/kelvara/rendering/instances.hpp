// Per-frame visibility of instanced entity models: each instance's bounding sphere against the
// view frustum (and, in explore mode, against a reach from the eye), survivors grouped by model
// and ordered far to near so that see-through models blend over what lies behind them.
//
//   ViewProj vp = view_proj(min, max, camera, true, aspect);
//   Visibility context{.explore = false, .reach = 96, .frustum = Frustum::from_view_proj(vp.view_proj),
//                      .eye = eye, .back = back(vp.inv_view_proj, true)};
//   auto per_model = visible(spheres(entities.models), entities.instances, context);
#pragma once

#include <array>
#include <vector>

#include "kelvara/meshing/entity_instances.hpp"
#include "kelvara/rendering/camera.hpp"

namespace kelvara::rendering {

using Plane = std::array<float, 4>;   // (a, b, c, d), (a, b, c) of length 1
using Sphere = std::array<float, 4>;  // centre and radius

struct Frustum {
  // Up to six planes: left, right, bottom, top, near, far; a point p is inside a plane when
  // a*px + b*py + c*pz + d >= 0. A plane that degenerates (the far plane of an infinite reversed
  // projection) is left out.
  std::vector<Plane> planes;

  static Frustum from_view_proj(const Mat4& view_proj);
};

struct Visibility {
  bool explore = false;
  float reach = 96;  // in explore mode, instances beyond it are not drawn
  Frustum frustum{};
  Vec3 eye{};
  Vec3 back{0, 0, 1};  // from the scene toward the viewer
};

// The unit vector from the scene toward the viewer, from the inverse view-projection.
Vec3 back(const Mat4& inv_view_proj, bool reversed);

// Each model's bounding sphere, in model order.
std::vector<Sphere> spheres(const std::vector<meshing::EntityModel>& models);

// One list of model matrices per model: the visible instances, farthest first.
std::vector<std::vector<Mat4>> visible(const std::vector<Sphere>& spheres,
                                       const std::vector<meshing::EntityInstance>& instances,
                                       const Visibility& context);

}  // namespace kelvara::rendering
