/*
 * Builds 3x3 rotation matrices and the two kinds of turn that use them. `from_rows` takes its
 * numbers in reading order and stores them as columns; the three axis rotations pass through it.
 * `uvlock_matrix` combines face frames with the variant's turn and needs `nearest` to read a
 * direction back from rounded floats. `from_angles` picks the form, single axis or free, that
 * `matrix` later branches on.
 */
#include "meshwright/types/transform.hpp"

#include <algorithm>
#include <cmath>

namespace meshwright::types {
namespace {

constexpr float kDegrees = 0.017453292f;

Mat3 from_rows(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
  Mat3 m;
  m.columns = {Vec3{a, d, g}, Vec3{b, e, h}, Vec3{c, f, i}};
  return m;
}

// The rotation that carries the south normal {0, 0, 1} onto the normal of `d`: for East,
// `rotation_y(90)` gives {1, 0, 0}.
Mat3 face_frame(Direction d) {
  switch (d) {
    case Direction::South: return Mat3{};
    case Direction::North: return rotation_y(180);
    case Direction::East: return rotation_y(90);
    case Direction::West: return rotation_y(-90);
    case Direction::Down: return rotation_x(90);
    case Direction::Up: return rotation_x(-90);
  }
  return Mat3{};
}

}  // namespace

Vec3 Mat3::operator*(const Vec3& v) const {
  Vec3 out{};
  for (int row = 0; row < 3; ++row) out[row] = at(row, 0) * v[0] + at(row, 1) * v[1] + at(row, 2) * v[2];
  return out;
}

Mat3 Mat3::operator*(const Mat3& other) const {
  Mat3 out;
  for (int c = 0; c < 3; ++c) out.columns[c] = *this * other.columns[c];
  return out;
}

Mat3 Mat3::transposed() const {
  Mat3 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.columns[c][r] = at(c, r);
  return out;
}

std::optional<Mat3> Mat3::inverse() const {
  const Vec3& a = columns[0];
  const Vec3& b = columns[1];
  const Vec3& c = columns[2];
  // Rows of the inverse are the cross products of column pairs over the determinant.
  Vec3 bc{b[1] * c[2] - b[2] * c[1], b[2] * c[0] - b[0] * c[2], b[0] * c[1] - b[1] * c[0]};
  Vec3 ca{c[1] * a[2] - c[2] * a[1], c[2] * a[0] - c[0] * a[2], c[0] * a[1] - c[1] * a[0]};
  Vec3 ab{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  float det = a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2];
  // An exact 0, a NaN or an infinite determinant is refused; a tiny one is still divided by.
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  return from_rows(bc[0] / det, bc[1] / det, bc[2] / det, ca[0] / det, ca[1] / det, ca[2] / det, ab[0] / det,
                   ab[1] / det, ab[2] / det);
}

Mat3 rotation_x(float degrees) {
  float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
  return from_rows(1, 0, 0, 0, c, -s, 0, s, c);
}

Mat3 rotation_y(float degrees) {
  float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
  return from_rows(c, 0, s, 0, 1, 0, -s, 0, c);
}

Mat3 rotation_z(float degrees) {
  float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
  return from_rows(c, -s, 0, s, c, 0, 0, 0, 1);
}

// `rt` undoes `r` and turns a model face to where the variant puts it: with y = 90, North lands on
// East. The result then reads from right to left: out of the turned face's plane, back through the
// turn, into the plane of `face`. The blockstate's turns run against the right-handed ones, hence
// the negated angles in `rt`.
std::optional<Mat3> BlockTransform::uvlock_matrix(Direction face) const {
  if (!uvlock || (x == 0 && y == 0)) return std::nullopt;
  Mat3 r = rotation_x(static_cast<float>(x)) * rotation_y(static_cast<float>(y));
  Mat3 rt = rotation_y(static_cast<float>(-y)) * rotation_x(static_cast<float>(-x));
  Direction turned = nearest(rt * normal(face));
  return face_frame(face).transposed() * r * face_frame(turned);
}

ElementRotation ElementRotation::from_angles(const Vec3& origin, const Vec3& angles, bool rescale) {
  ElementRotation r{.origin = origin, .rescale = rescale};
  auto [ax, ay, az] = angles;
  if (ax != 0 && ay == 0 && az == 0) {
    r.axis = Axis::X;
    r.angle = ax;
  } else if (ax == 0 && ay != 0 && az == 0) {
    r.axis = Axis::Y;
    r.angle = ay;
  } else if (ax == 0 && ay == 0) {
    // Three zero angles end here too, as a Z rotation by 0.
    r.axis = Axis::Z;
    r.angle = az;
  } else {
    r.x = ax;
    r.y = ay;
    r.z = az;
  }
  return r;
}

Mat3 ElementRotation::matrix() const {
  Mat3 m;
  if (!axis) {
    // The rightmost factor acts first: x, then y, then z.
    m = rotation_z(z) * rotation_y(y) * rotation_x(x);
  } else if (*axis == Axis::X) {
    m = rotation_x(angle);
  } else if (*axis == Axis::Y) {
    m = rotation_y(angle);
  } else {
    m = rotation_z(angle);
  }
  if (!rescale) return m;
  bool identity = true;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      if (std::abs(m.at(r, c) - (r == c ? 1.0f : 0.0f)) > 1e-6f) identity = false;
  if (identity) return m;
  for (auto& column : m.columns) {
    // Each column is stretched until its largest component is 1. At 22.5 degrees about Y the first
    // column {0.924, 0, -0.383} becomes {1, 0, -0.414}, while the Y column stays {0, 1, 0}.
    float largest = std::max({std::abs(column[0]), std::abs(column[1]), std::abs(column[2])});
    if (largest > 0)
      for (float& v : column) v /= largest;
  }
  return m;
}

}  // namespace meshwright::types
