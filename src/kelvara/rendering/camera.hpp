// The camera of the schematic preview: a `View` (orbit around a centre, or explore from an eye)
// and the bounds of what is drawn become one view-projection matrix and its inverse. Pictures,
// picks and outlines all use `view_proj`, so they agree on what lies under a pixel.
//
//   RenderCamera camera{.view = view.orbit(dx, dy), .fov = 45};
//   ViewProj vp = view_proj(bounds_min, bounds_max, camera, /*reversed=*/true, width / height);
//
// Matrices are column-major and act on column vectors (clip = M * (x, y, z, 1)); world space is
// y up and right-handed, the camera looks along -z of view space. Reversed depth puts 1 at the
// near plane and 0 at infinity.
#pragma once

#include <array>
#include <optional>

#include "meshwright/mesher/entity/model.hpp"

namespace kelvara::rendering {

using Mat4 = meshwright::mesher::entity::model::Mat4;
using Vec3 = std::array<float, 3>;

// The camera a caller asks for; a plain value.
struct View {
  std::optional<Vec3> target{};  // orbit centre; the middle of the bounds when absent
  std::optional<Vec3> eye{};     // present: explore mode, standing here and looking along yaw and pitch
  std::optional<std::array<float, 4>> background{};  // clear colour, RGBA 0..1
  float yaw = 0;                                     // degrees about the vertical axis
  float pitch = 0;                                   // degrees; positive looks down
  float zoom = 1;                                    // distance factor of the orbit camera

  // Yaw turned by -dx into 0 <= yaw < 360, pitch moved by dy and held within -85..85.
  View look(float dx, float dy) const;
  View orbit(float dx, float dy) const;
  // Zoom times `factor`, held within 0.3..8.
  View zoomed(float factor) const;
};

struct RenderCamera {
  View view{};
  float fov = 45;  // vertical, degrees
  Vec3 light{0.3f, 1.0f, 0.5f};
  float light_intensity = 1.0f;
  float ambient = 0.4f;
  bool orthographic = false;  // orbit mode only
  bool sphere_fit = true;     // fit the orbit to the sphere through the furthest box corner
};

struct ViewProj {
  Mat4 view_proj{};
  Mat4 inv_view_proj{};
};

ViewProj view_proj(const Vec3& min, const Vec3& max, const RenderCamera& camera, bool reversed, float aspect);
// `view_proj` with reversed depth, as the scene's queries use it.
ViewProj compute_view_proj_reversed(const Vec3& min, const Vec3& max, const RenderCamera& camera, float aspect);

Mat4 look_at(const Vec3& eye, const Vec3& target, const Vec3& up);
Mat4 mat4_mul(const Mat4& a, const Mat4& b);
// The adjugate over the determinant; a singular matrix gives non-finite numbers.
Mat4 mat4_inverse(const Mat4& m);

}  // namespace kelvara::rendering
