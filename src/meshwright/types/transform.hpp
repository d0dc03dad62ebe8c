// Rotations: the whole-model turn a blockstate variant asks for (with its uvlock texture
// correction) and the rotation of one model element. Matrices are 3x3 floats stored column by
// column; angles are degrees; rotations are right-handed.
//
//   ElementRotation r{.origin = {8, 8, 8}, .axis = Axis::Y, .angle = 22.5f, .rescale = true};
//   Mat3 m = r.matrix();                  // apply as o + m * (p - o)
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "meshwright/types/direction.hpp"

namespace meshwright::types {

struct Mat3 {
  std::array<Vec3, 3> columns{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};

  float at(int row, int column) const { return columns[column][row]; }
  Vec3 operator*(const Vec3& v) const;
  Mat3 operator*(const Mat3& other) const;
  Mat3 transposed() const;
  // Nothing when the matrix is singular.
  std::optional<Mat3> inverse() const;
};

Mat3 rotation_x(float degrees);
Mat3 rotation_y(float degrees);
Mat3 rotation_z(float degrees);

struct BlockTransform {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool uvlock = false;

  // The texture correction of `face` of a uvlocked model; nothing without uvlock or rotation.
  std::optional<Mat3> uvlock_matrix(Direction face) const;
  bool operator==(const BlockTransform&) const = default;
};

struct ElementRotation {
  Vec3 origin{8, 8, 8};
  std::optional<Axis> axis{};  // none: a free rotation by x, y and z
  float angle = 0;
  float x = 0;
  float y = 0;
  float z = 0;
  bool rescale = false;

  // From the three angles of a baked rotation: one non-zero angle (or none) gives a single-axis
  // rotation, two or three a free one.
  static ElementRotation from_angles(const Vec3& origin, const Vec3& angles, bool rescale);
  Mat3 matrix() const;
  bool operator==(const ElementRotation&) const = default;
};

}  // namespace meshwright::types
