// Converted entity bones and their emission as textured quads: 4x4 matrices (column-major, acting
// on column vectors; in A*B, B acts first), model units in pixels (1/16 block), output in block
// units local to the block's minimum corner.
//
//   EntityGeometry out;
//   emit_part(part, Mat4{}, "entity/chest/normal", {64, 64}, /*opaque=*/true, out);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "meshwright/mesher/geometry.hpp"
#include "tervane_block_assets/texture.hpp"

namespace meshwright::mesher::entity::model {

using Vec3 = std::array<float, 3>;

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major

  float at(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
  Mat4 operator*(const Mat4& other) const;
  Vec3 point(const Vec3& p) const;
  Vec3 direction(const Vec3& d) const;  // without the translation

  static Mat4 translate(float x, float y, float z);
  static Mat4 scale(float x, float y, float z);
  static Mat4 rotate_x(float radians);
  static Mat4 rotate_y(float radians);
  static Mat4 rotate_z(float radians);
};

// Per quad of entity geometry: its texture and whether it may be see-through.
struct EntityFaceTexture {
  std::string texture;
  bool blended = false;
  bool operator==(const EntityFaceTexture&) const = default;
};

// Four vertices and six indices per quad, one face texture per quad.
struct EntityGeometry {
  std::vector<geometry::Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<EntityFaceTexture> faces;
};

struct EntityCube {
  std::vector<tervane_block_assets::Direction> hidden_faces;
  std::array<float, 2> uv{};
  std::array<float, 2> uv_scale{1, 1};
  Vec3 origin{};
  Vec3 size{};
  Vec3 inflate{};
  bool mirror = false;
};

struct EntityPartPose {
  Vec3 pivot{};
  Vec3 rotation{};  // radians
  Vec3 scale{1, 1, 1};

  // T(pivot/16) * Rz * Ry * Rx * S(scale)
  Mat4 matrix() const;
};

struct EntityPart {
  std::string name;
  std::vector<EntityCube> cubes;
  std::vector<EntityPart> children;  // in bone-name order
  std::optional<std::string> texture;
  EntityPartPose pose;
};

// Appends the part's quads and those of its children.
void emit_part(const EntityPart& part, const Mat4& parent, const std::string& texture,
               std::array<std::uint32_t, 2> texture_size, bool opaque, EntityGeometry& out);

}  // namespace meshwright::mesher::entity::model
