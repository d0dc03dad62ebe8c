/*
 * Turns a tree of posed boxes into textured quads. emit_part multiplies each part's pose onto its
 * parent's matrix, gives the cubes to emit_cube and recurses into the children with the product.
 * emit_cube takes corners and texture rectangles from kFaces and appends four vertices, six
 * indices and one texture record per face. Indices start from the vertices already there, so many
 * calls can fill one output.
 */
#include "meshwright/mesher/entity/model.hpp"

#include <algorithm>
#include <cmath>

namespace meshwright::mesher::entity::model {

using tervane_block_assets::Direction;

Mat4 Mat4::operator*(const Mat4& other) const {
  Mat4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += at(r, k) * other.at(k, c);
      out.m[static_cast<std::size_t>(c * 4 + r)] = sum;
    }
  return out;
}

Vec3 Mat4::point(const Vec3& p) const {
  Vec3 out = direction(p);
  for (int r = 0; r < 3; ++r) out[static_cast<std::size_t>(r)] += at(r, 3);
  return out;
}

Vec3 Mat4::direction(const Vec3& d) const {
  Vec3 out{};
  for (int r = 0; r < 3; ++r) out[static_cast<std::size_t>(r)] = at(r, 0) * d[0] + at(r, 1) * d[1] + at(r, 2) * d[2];
  return out;
}

// Elements 12 to 14 are column 3, the one point() adds and direction() leaves out.
Mat4 Mat4::translate(float x, float y, float z) {
  Mat4 out;
  out.m[12] = x;
  out.m[13] = y;
  out.m[14] = z;
  return out;
}

Mat4 Mat4::scale(float x, float y, float z) {
  Mat4 out;
  out.m[0] = x;
  out.m[5] = y;
  out.m[10] = z;
  return out;
}

// A positive angle turns +y towards +z: a quarter turn takes (0, 1, 0) to (0, 0, 1).
Mat4 Mat4::rotate_x(float a) {
  Mat4 out;
  float c = std::cos(a), s = std::sin(a);
  out.m[5] = c;
  out.m[6] = s;
  out.m[9] = -s;
  out.m[10] = c;
  return out;
}

Mat4 Mat4::rotate_y(float a) {
  Mat4 out;
  float c = std::cos(a), s = std::sin(a);
  out.m[0] = c;
  out.m[2] = -s;
  out.m[8] = s;
  out.m[10] = c;
  return out;
}

Mat4 Mat4::rotate_z(float a) {
  Mat4 out;
  float c = std::cos(a), s = std::sin(a);
  out.m[0] = c;
  out.m[1] = s;
  out.m[4] = -s;
  out.m[5] = c;
  return out;
}

// Scale acts first and the pivot last, so a part's own scale and rotation leave its pivot in
// place. A pivot of 8 pixels moves the part by 0.5.
Mat4 EntityPartPose::matrix() const {
  return Mat4::translate(pivot[0] / 16, pivot[1] / 16, pivot[2] / 16) * Mat4::rotate_z(rotation[2]) *
         Mat4::rotate_y(rotation[1]) * Mat4::rotate_x(rotation[0]) * Mat4::scale(scale[0], scale[1], scale[2]);
}

namespace {

// The corners pair in order with the texture points (ua, va), (ub, va), (ub, vb), (ua, vb), so
// reordering one without the other turns the picture.
struct FaceLayout {
  Direction direction;
  std::array<int, 4> corners;
  int ua, ub, va, vb;  // column and row indices
  Vec3 normal;
  bool top_or_bottom;
};

// Columns c0..c5 and rows r0..r2 of the unfolded box.
constexpr std::array<FaceLayout, 6> kFaces{{
    {Direction::Down, {4, 5, 1, 0}, 2, 1, 0, 1, {0, -1, 0}, true},
    {Direction::Up, {3, 2, 6, 7}, 2, 3, 1, 0, {0, 1, 0}, true},
    {Direction::North, {1, 0, 3, 2}, 2, 1, 1, 2, {0, 0, -1}, false},
    {Direction::South, {4, 5, 6, 7}, 5, 4, 1, 2, {0, 0, 1}, false},
    {Direction::West, {0, 4, 7, 3}, 1, 0, 1, 2, {-1, 0, 0}, false},
    {Direction::East, {5, 1, 2, 6}, 4, 2, 1, 2, {1, 0, 0}, false},
}};

// A face is dropped when either extent it spans is near zero. A box of 16 by 16 by 0 keeps north
// and south and loses the other four.
bool flat(Direction d, const Vec3& extent) {
  auto thin = [](float v) { return std::abs(v) < 1e-6f; };
  switch (d) {
    case Direction::Down:
    case Direction::Up: return thin(extent[0]) || thin(extent[2]);
    case Direction::North:
    case Direction::South: return thin(extent[0]) || thin(extent[1]);
    default: return thin(extent[1]) || thin(extent[2]);
  }
}

void emit_cube(const EntityCube& cube, const Mat4& matrix, const std::string& texture,
               std::array<std::uint32_t, 2> texture_size, bool opaque, EntityGeometry& out) {
  Vec3 lo{}, hi{}, extent{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Inflation pushes both ends outwards: origin 4, size 8 and inflate 1 span pixels 3 to 13.
    lo[i] = (cube.origin[i] - cube.inflate[i]) / 16;
    hi[i] = (cube.origin[i] + cube.size[i] + cube.inflate[i]) / 16;
    extent[i] = hi[i] - lo[i];
  }
  const std::array<Vec3, 8> corners{Vec3{lo[0], lo[1], lo[2]}, Vec3{hi[0], lo[1], lo[2]}, Vec3{hi[0], hi[1], lo[2]},
                                    Vec3{lo[0], hi[1], lo[2]}, Vec3{lo[0], lo[1], hi[2]}, Vec3{hi[0], lo[1], hi[2]},
                                    Vec3{hi[0], hi[1], hi[2]}, Vec3{lo[0], hi[1], hi[2]}};
  // A size of 0 becomes 1 to keep the divisions below finite.
  float w = texture_size[0] ? static_cast<float>(texture_size[0]) : 1.f;
  float h = texture_size[1] ? static_cast<float>(texture_size[1]) : 1.f;
  float u = cube.uv[0], v = cube.uv[1], su = cube.uv_scale[0], sv = cube.uv_scale[1];
  // The size before inflation sets the rectangles, so inflating stretches the picture. An 8-pixel
  // cube at uv 0, 0 on a 64 by 64 texture gets columns 0, 0.125, 0.25, 0.375, 0.375, 0.5 and rows
  // 0, 0.125, 0.25.
  float sx = cube.size[0], sy = cube.size[1], sz = cube.size[2];
  const std::array<float, 6> columns{u / w,
                                     (u + sz * su) / w,
                                     (u + (sz + sx) * su) / w,
                                     (u + (sz + 2 * sx) * su) / w,
                                     (u + (2 * sz + sx) * su) / w,
                                     (u + (2 * sz + 2 * sx) * su) / w};
  const std::array<float, 3> rows{v / h, (v + sz * sv) / h, (v + (sz + sy) * sv) / h};

  for (const FaceLayout& face : kFaces) {
    if (std::ranges::find(cube.hidden_faces, face.direction) != cube.hidden_faces.end()) continue;
    if (flat(face.direction, extent)) continue;
    float ua = columns[static_cast<std::size_t>(face.ua)], ub = columns[static_cast<std::size_t>(face.ub)];
    // Swapping the u ends flips the picture within the face; positions and winding stay.
    if (cube.mirror) std::swap(ua, ub);
    float va = rows[static_cast<std::size_t>(face.va)], vb = rows[static_cast<std::size_t>(face.vb)];
    Vec3 normal = matrix.direction(face.normal);
    float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // A matrix that scales the normal's axis to zero leaves no length to divide by; the zero
    // vector keeps NaN out of the normal.
    if (length > 0 && std::isfinite(length)) {
      for (float& c : normal) c /= length;
    } else {
      normal = {0, 0, 0};
    }
    const std::array<std::array<float, 2>, 4> uvs{{{ua, va}, {ub, va}, {ub, vb}, {ua, vb}}};
    auto n = static_cast<std::uint32_t>(out.vertices.size());
    for (std::size_t i = 0; i < 4; ++i) {
      geometry::Vertex vertex;
      vertex.position = matrix.point(corners[static_cast<std::size_t>(face.corners[i])]);
      vertex.normal = normal;
      vertex.uv = uvs[i];
      out.vertices.push_back(vertex);
    }
    // kFaces lists the top and bottom corners in the opposite sense to the sides, so these
    // triangles run backwards to face along the normal.
    if (face.top_or_bottom)
      out.indices.insert(out.indices.end(), {n, n + 2, n + 1, n, n + 3, n + 2});
    else
      out.indices.insert(out.indices.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
    out.faces.push_back(EntityFaceTexture{texture, !opaque});
  }
}

}  // namespace

void emit_part(const EntityPart& part, const Mat4& parent, const std::string& texture,
               std::array<std::uint32_t, 2> texture_size, bool opaque, EntityGeometry& out) {
  Mat4 matrix = parent * part.pose.matrix();
  // The chosen texture also goes to the children, so an override holds for the subtree until a
  // deeper part sets its own.
  const std::string& chosen = part.texture ? *part.texture : texture;
  for (const EntityCube& cube : part.cubes) emit_cube(cube, matrix, chosen, texture_size, opaque, out);
  for (const EntityPart& child : part.children) emit_part(child, matrix, chosen, texture_size, opaque, out);
}

}  // namespace meshwright::mesher::entity::model
