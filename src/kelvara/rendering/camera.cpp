/*
 * Turns a view, the bounds of what is drawn and an aspect ratio into a view-projection matrix and
 * its inverse. `view_proj` derives the viewing axes from yaw and pitch, places the eye, picks an
 * explore, perspective orbit or orthographic projection, then multiplies and inverts. In the two
 * orbit modes the bounds decide the distance or the extent of the picture; in explore mode they do
 * not affect the result. The `View` methods return changed copies, so nothing here keeps state
 * between calls.
 */
#include "kelvara/rendering/camera.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::rendering {
namespace {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 add_scaled(const Vec3& a, const Vec3& b, float s) { return {a[0] + b[0] * s, a[1] + b[1] * s, a[2] + b[2] * s}; }
float length(const Vec3& v) { return std::sqrt(dot(v, v)); }
// A vector shorter than 1e-10 becomes zero instead of being divided into infinities or NaN.
Vec3 normalise(const Vec3& v) {
  float l = length(v);
  if (l < 1e-10f) return {0, 0, 0};
  return {v[0] / l, v[1] / l, v[2] / l};
}

Mat4 columns(const std::array<float, 16>& values) {
  Mat4 out;
  out.m = values;
  return out;
}

// Reversed-depth perspective with no far plane: depth is near / distance.
Mat4 infinite_perspective(float f, float aspect, float m22, float m32) {
  // Values run column by column, so the -1 sits in the bottom row of the third column and makes
  // clip w the distance in front of the camera. The caller chooses the depth mapping through m22
  // and m32, and the non-reversed projections go through here too.
  return columns({f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, m22, -1, 0, 0, m32, 0});
}

struct Axes {
  Vec3 forward, right, up;
};

Axes axes(const View& view) {
  const float yaw = view.yaw * kRadiansPerDegree;
  const float pitch = view.pitch * kRadiansPerDegree;
  // Yaw 0 and pitch 0 look along -z, yaw 90 looks along -x, and pitch 30 gives y = -0.5, which is
  // downwards.
  const Vec3 forward =
      normalise({-std::sin(yaw) * std::cos(pitch), -std::sin(pitch), -std::cos(yaw) * std::cos(pitch)});
  // Needs a forward direction that is not vertical: near pitch 90 this cross product almost
  // vanishes and right and up lose their meaning. The 85 degree limit in `View::look` keeps clear
  // of that.
  const Vec3 right = normalise(cross(forward, {0, 1, 0}));
  return {forward, right, cross(right, forward)};
}

std::array<Vec3, 8> corners(const Vec3& min, const Vec3& max, const Vec3& centre) {
  std::array<Vec3, 8> out{};
  // Bits 0, 1 and 2 of `i` pick max over min on x, y and z: i = 5 is max x, min y, max z.
  for (std::size_t i = 0; i < 8; ++i)
    out[i] = sub({(i & 1) ? max[0] : min[0], (i & 2) ? max[1] : min[1], (i & 4) ? max[2] : min[2]}, centre);
  return out;
}

float furthest(const std::array<Vec3, 8>& relative) {
  float r = 0;
  for (const auto& c : relative) r = std::max(r, length(c));
  return r;
}

}  // namespace

View View::look(float dx, float dy) const {
  View out = *this;
  // fmod keeps the sign of its first operand: yaw 10 turned by 20 gives -10, which the next line
  // lifts to 350.
  out.yaw = std::fmod(yaw - dx, 360.0f);
  if (out.yaw < 0) out.yaw += 360.0f;
  if (out.yaw >= 360.0f) out.yaw = 0;  // -1e-6 + 360 rounds up to 360
  out.pitch = std::clamp(pitch + dy, -85.0f, 85.0f);
  return out;
}

View View::orbit(float dx, float dy) const { return look(dx, dy); }

View View::zoomed(float factor) const {
  View out = *this;
  // The product is clamped, not the factor: from zoom 2 a factor of 1.5 gives 3, 100 gives 8 and 0
  // gives 0.3.
  out.zoom = std::clamp(zoom * factor, 0.3f, 8.0f);
  return out;
}

ViewProj view_proj(const Vec3& min, const Vec3& max, const RenderCamera& camera, bool reversed, float aspect) {
  const View& view = camera.view;
  const Vec3 centre = view.target.value_or(Vec3{(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2});
  const Axes a = axes(view);
  const float fov = camera.fov * kRadiansPerDegree;
  const Vec3 up{0, 1, 0};
  Mat4 view_matrix;
  Mat4 projection;
  // The eye is tested first, so a view with an eye ignores `orthographic`, `sphere_fit` and the
  // zoom.
  if (view.eye) {
    view_matrix = look_at(*view.eye, add_scaled(*view.eye, a.forward, 1), up);
    const float f = 1 / std::tan(fov / 2);
    projection = reversed ? infinite_perspective(f, aspect, 0, 0.05f)
                          : infinite_perspective(f, aspect, -1.0000004768f, -0.0500000231f);
  } else if (!camera.orthographic) {
    const auto relative = corners(min, max, centre);
    const float half_v = fov / 2;
    // The horizontal half angle follows through the tangent: at aspect 2 a vertical 45 degrees
    // becomes about 63.4, not 90.
    const float half_h = std::atan(aspect * std::tan(half_v));
    float fit = 1.0f;
    if (camera.sphere_fit) {
      // A sphere of radius R touches the sides of the view at distance R / sin(half angle), so the
      // narrower angle decides. A cube of half extent 1 at 45 degrees gives 1.732 / 0.707 = 2.449,
      // and 2.694 with the margin. The floor of 1 keeps empty bounds from putting the eye on the
      // centre.
      fit = std::max(furthest(relative) / std::max(std::sin(std::min(half_v, half_h)), 0.0001f), 1.0f);
    } else {
      // From distance D a corner lies D + dot(c, forward) deep and is in view while its sideways
      // offset is at most that depth times the tangent. Solved for D, the largest demand wins: a
      // unit half-extent cube seen squarely at 45 degrees needs 1 / 1 + 1 = 2.
      for (const auto& c : relative)
        fit = std::max({fit, std::abs(dot(c, a.right)) / std::tan(half_h) - dot(c, a.forward),
                        std::abs(dot(c, a.up)) / std::tan(half_v) - dot(c, a.forward)});
    }
    // Zoom 2 halves the distance. The floor of 0.001 matters for a zoom written straight into the
    // field, past the clamp in `zoomed`.
    const float distance = fit * 1.1f / std::max(view.zoom, 0.001f);
    view_matrix = look_at(add_scaled(centre, a.forward, -distance), centre, up);
    const float near = distance * 0.01f;
    const float f = 1 / std::tan(half_v);
    if (reversed) {
      projection = infinite_perspective(f, aspect, 0, near);
    } else {
      const float far = distance * 10;
      projection = infinite_perspective(f, aspect, far / (near - far), near * far / (near - far));
    }
  } else {
    const auto relative = corners(min, max, centre);
    float hx = 0, hy = 0, hz = 0;
    for (const auto& c : relative) {
      hx = std::max(hx, std::abs(dot(c, a.right)));
      hy = std::max(hy, std::abs(dot(c, a.up)));
      hz = std::max(hz, std::abs(dot(c, a.forward)));
    }
    // Half the width is aspect times half the height, so in a narrow picture the width decides: at
    // aspect 0.5 a sphere of radius 1 needs a half height of 2.
    float half_height = camera.sphere_fit ? furthest(relative) / std::min(aspect, 1.0f) : std::max(hy, hx / aspect);
    half_height = std::max(half_height, 0.5f) * 1.1f;
    // No corner lies deeper than hz from the centre, so the box stays in front of the eye. A cube
    // of half extent 1 gives depth 4, corners 3 to 5 away and far 9.
    const float depth = hx + hy + hz + 1;
    view_matrix = look_at(add_scaled(centre, a.forward, -depth), centre, up);
    const float h = half_height / std::max(view.zoom, 0.001f);
    const float w = aspect * h;
    const float far = 2 * depth + 1;
    // Depth is linear here because w stays 1. Reversed, distance 0.01 maps to 1 and `far` to 0;
    // otherwise 0.01 maps to 0 and `far` to 1.
    const float m22 = reversed ? 1 / (far - 0.01f) : 1 / (0.01f - far);
    const float m32 = reversed ? far / (far - 0.01f) : 0.01f / (0.01f - far);
    projection = columns({1 / w, 0, 0, 0, 0, 1 / h, 0, 0, 0, 0, m22, 0, 0, 0, m32, 1});
  }
  const Mat4 combined = mat4_mul(projection, view_matrix);
  return {combined, mat4_inverse(combined)};
}

ViewProj compute_view_proj_reversed(const Vec3& min, const Vec3& max, const RenderCamera& camera, float aspect) {
  return view_proj(min, max, camera, true, aspect);
}

// The rows are the side, up and backward axes, and the last column moves the eye to the origin.
// `up` must not be parallel to the line of sight, or the side axis collapses to zero.
Mat4 look_at(const Vec3& eye, const Vec3& target, const Vec3& up) {
  const Vec3 f = normalise(sub(target, eye));
  const Vec3 s = normalise(cross(f, up));
  const Vec3 u = cross(s, f);
  return columns(
      {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, -dot(s, eye), -dot(u, eye), dot(f, eye), 1});
}

Mat4 mat4_mul(const Mat4& a, const Mat4& b) { return a * b; }

Mat4 mat4_inverse(const Mat4& matrix) {
  const auto& m = matrix.m;
  std::array<float, 16> inv{};
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] -
           m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] +
           m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] -
           m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] +
            m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
            m[8] * m[2] * m[5];
  // `inv` already holds the transposed cofactors, so four products give the determinant. The
  // division has to wait until it is known.
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  for (float& value : inv) value /= det;
  return columns(inv);
}

}  // namespace kelvara::rendering
