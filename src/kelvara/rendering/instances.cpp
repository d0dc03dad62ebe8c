/*
 * Picks the entity instances worth drawing in a frame and orders them for drawing. `visible` tests
 * each instance's bounding sphere, as built by `spheres`, against the reach and the frustum
 * planes, then returns the surviving matrices grouped by model. The planes come from the rows of
 * the view-projection matrix, and `back` derives from its inverse the direction billboards are
 * turned by.
 */
#include "kelvara/rendering/instances.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace kelvara::rendering {
namespace {

using Vec4 = std::array<float, 4>;

Vec4 row(const Mat4& m, int r) { return {m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; }

Vec4 transform(const Mat4& m, const Vec4& v) {
  Vec4 out{};
  for (int r = 0; r < 4; ++r)
    out[static_cast<std::size_t>(r)] = m.at(r, 0) * v[0] + m.at(r, 1) * v[1] + m.at(r, 2) * v[2] + m.at(r, 3) * v[3];
  return out;
}

Vec3 unproject(const Mat4& inv, const Vec4& clip) {
  const Vec4 p = transform(inv, clip);
  // A w of almost 0 would blow the division up, so the point is then left undivided.
  const float w = std::abs(p[3]) < 1e-9f ? 1.0f : p[3];
  return {p[0] / w, p[1] / w, p[2] / w};
}

// A key whose integer order is the total order of floats (negative NaN < -inf < ... < NaN).
std::int32_t total_order(float value) {
  auto bits = std::bit_cast<std::int32_t>(value);
  // For a negative value the mask is 0x7FFFFFFF, which flips all but the sign bit and so reverses
  // the order of the negatives. -0.0 becomes -1 and +0.0 stays 0.
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

}  // namespace

// A point is inside when -w <= x <= w, -w <= y <= w and 0 <= z <= w in clip space. Each bound is a
// sum or difference of matrix rows that must not be negative, so the planes face inward.
Frustum Frustum::from_view_proj(const Mat4& m) {
  const Vec4 r0 = row(m, 0), r1 = row(m, 1), r2 = row(m, 2), r3 = row(m, 3);
  auto combine = [](const Vec4& a, const Vec4& b, float s) {
    return Vec4{a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2], a[3] + s * b[3]};
  };
  const std::array<Vec4, 6> candidates{combine(r3, r0, 1),  combine(r3, r0, -1), combine(r3, r1, 1),
                                       combine(r3, r1, -1), combine(r3, r2, -1), r2};
  Frustum out;
  for (const Vec4& plane : candidates) {
    const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    // A plane without a direction, such as the far one of an infinite projection, bounds nothing;
    // the result can hold fewer than six.
    if (length <= 1e-6f) continue;
    // Scaling all four terms turns the plane value into a world distance that can be compared with
    // a radius: (0, 0, 2, 6) becomes (0, 0, 1, 3).
    out.planes.push_back({plane[0] / length, plane[1] / length, plane[2] / length, plane[3] / length});
  }
  return out;
}

Vec3 back(const Mat4& inv_view_proj, bool reversed) {
  const Vec3 near = unproject(inv_view_proj, {0, 0, reversed ? 1.0f : 0.0f, 1});
  // Halfway rather than the far end, which may lie at infinity.
  const Vec3 mid = unproject(inv_view_proj, {0, 0, 0.5f, 1});
  const Vec3 d{near[0] - mid[0], near[1] - mid[1], near[2] - mid[2]};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Written as a negation so that a NaN length also takes the fallback.
  if (!(length >= 1e-9f)) return {0, 0, 1};
  return {d[0] / length, d[1] / length, d[2] / length};
}

// Keeps the order of the models, because `visible` looks spheres up by model index.
std::vector<Sphere> spheres(const std::vector<meshing::EntityModel>& models) {
  std::vector<Sphere> out;
  out.reserve(models.size());
  for (const auto& model : models) out.push_back({model.center[0], model.center[1], model.center[2], model.radius});
  return out;
}

// The result has one list per sphere, empty ones included, so its index is still the model's; each
// list runs farthest first.
std::vector<std::vector<Mat4>> visible(const std::vector<Sphere>& spheres,
                                       const std::vector<meshing::EntityInstance>& instances,
                                       const Visibility& context) {
  std::vector<std::vector<std::pair<float, Mat4>>> lists(spheres.size());
  for (const auto& instance : instances) {
    if (instance.model >= spheres.size()) continue;
    const Sphere& sphere = spheres[instance.model];
    const Mat4 matrix = instance.billboard ? instance.billboard->turned(context.back) : instance.transform;
    const Vec3 centre = matrix.point({sphere[0], sphere[1], sphere[2]});
    const float radius = sphere[3];
    const Vec3 d{centre[0] - context.eye[0], centre[1] - context.eye[1], centre[2] - context.eye[2]};
    const float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Measures to the sphere's nearest point: with a reach of 10 and a distance of 12, radius 3 is
    // kept (9) and radius 1 dropped (11).
    if (context.explore && context.reach < std::sqrt(squared) - radius) continue;
    // A sphere is dropped only when it lies wholly behind one plane, so one that straddles a plane
    // stays.
    const bool outside = std::any_of(context.frustum.planes.begin(), context.frustum.planes.end(), [&](const Plane& p) {
      return p[0] * centre[0] + p[1] * centre[1] + p[2] * centre[2] + p[3] < -radius;
    });
    if (outside) continue;
    lists[instance.model].emplace_back(squared, matrix);
  }
  std::vector<std::vector<Mat4>> out(lists.size());
  for (std::size_t model = 0; model < lists.size(); ++model) {
    auto& list = lists[model];
    // Squared distances sort like distances. `total_order` keeps the comparison consistent even
    // for NaN, and equal distances stay in instance order.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return total_order(a.first) > total_order(b.first); });
    out[model].reserve(list.size());
    for (auto& entry : list) out[model].push_back(entry.second);
  }
  return out;
}

}  // namespace kelvara::rendering
