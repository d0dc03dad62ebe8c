/*
 * Turns a pixel into a ray and walks that ray through the block grid. camera_ray unprojects the
 * pixel at two depths through the inverse view-projection matrix and moves the result into grid
 * coordinates; march clips such a ray to a box of cells, then steps from cell to cell in the order
 * the ray crosses them. The caller must check the ray before marching, and its accept function
 * alone decides which cell counts as a hit.
 */
#include "tervane_schematic_render/pick.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tervane_schematic_render::pick {

namespace pick_detail {

constexpr double tiny = 1e-12;

struct Unprojected {
  Vec3 point{};
  bool valid = false;
};

// Multiplies (x, y, z, 1) by the inverse matrix in double and divides by the resulting w.
Unprojected unproject(const kelvara::rendering::Mat4& inverse, float x, float y, float z) {
  const auto row = [&](int r) {
    return static_cast<double>(inverse.at(r, 0)) * x + static_cast<double>(inverse.at(r, 1)) * y +
           static_cast<double>(inverse.at(r, 2)) * z + static_cast<double>(inverse.at(r, 3));
  };
  const double w = row(3);
  // Written as a negated comparison so that a NaN w is rejected along with one near zero.
  if (!(std::abs(w) > tiny)) return {};
  return {{static_cast<float>(row(0) / w), static_cast<float>(row(1) / w), static_cast<float>(row(2) / w)}, true};
}

bool finite(const Vec3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace pick_detail

std::optional<Ray> camera_ray(const kelvara::rendering::RenderCamera& camera, const Vec3& bounds_min,
                              const Vec3& bounds_max, std::uint32_t width, std::uint32_t height, float x, float y) {
  const float w = static_cast<float>(std::max(width, 1U));
  const float h = static_cast<float>(std::max(height, 1U));
  const auto vp = kelvara::rendering::compute_view_proj_reversed(bounds_min, bounds_max, camera, w / h);
  const float ndc_x = 2.0F * x / w - 1.0F;
  const float ndc_y = 1.0F - 2.0F * y / h;
  // Reversed depth: 1 is the near plane.
  const auto near = pick_detail::unproject(vp.inv_view_proj, ndc_x, ndc_y, 1.0F);
  // Only the difference from the near point matters, so a second point at depth 0.5 is enough to
  // give the direction.
  const auto far = pick_detail::unproject(vp.inv_view_proj, ndc_x, ndc_y, 0.5F);
  if (!near.valid || !far.valid) return std::nullopt;
  Ray ray{near.point, {}};
  for (std::size_t i = 0; i < 3; ++i) ray.direction[i] = far.point[i] - near.point[i];
  if (std::ranges::all_of(ray.direction, [](float d) { return std::abs(d) < pick_detail::tiny; })) return std::nullopt;
  if (!pick_detail::finite(ray.origin) || !pick_detail::finite(ray.direction) || !pick_detail::finite(far.point)) {
    return std::nullopt;
  }
  // Blocks are drawn centred on whole coordinates, so block n covers n - 0.5 to n + 0.5. The shift
  // makes that [n, n + 1), which lets march use floor; the direction is unaffected.
  for (float& c : ray.origin) c += 0.5F;
  return ray;
}

std::optional<Cell> march(const Ray& ray, const Cell& min, const Cell& max,
                          const std::function<bool(const Cell&)>& accept) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < 3; ++i) {
    if (min[i] > max[i]) return std::nullopt;
  }
  double t_enter = 0;
  double t_exit = infinity;
  for (std::size_t i = 0; i < 3; ++i) {
    const double origin = ray.origin[i];
    const double direction = ray.direction[i];
    const double low = min[i];
    // The box is inclusive, so its far face lies one past max; adding in double avoids overflow at
    // the largest int32.
    const double high = static_cast<double>(max[i]) + 1;
    // A still axis has no crossing to divide for: the ray is either between the two faces
    // throughout or misses the box.
    if (std::abs(direction) < pick_detail::tiny) {
      if (origin < low || origin > high) return std::nullopt;
      continue;
    }
    double t0 = (low - origin) / direction;
    double t1 = (high - origin) / direction;
    if (t0 > t1) std::swap(t0, t1);
    t_enter = std::max(t_enter, t0);
    t_exit = std::min(t_exit, t1);
  }
  if (!std::isfinite(t_enter) || t_enter > t_exit) return std::nullopt;
  // A little slack, so rounding does not end the walk just before the last cell.
  t_exit += 0.0001;

  Cell cell{};
  std::array<std::int32_t, 3> step{};
  std::array<double, 3> t_max{};
  std::array<double, 3> t_delta{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double origin = ray.origin[i];
    const double direction = ray.direction[i];
    const double start = std::floor(origin + direction * t_enter);
    // Entry on a far face floors to one cell outside. From z = 10 going down into cells 0..5,
    // t_enter is 4 and z is 6, which the clamp turns into 5.
    cell[i] = static_cast<std::int32_t>(std::clamp(start, static_cast<double>(min[i]), static_cast<double>(max[i])));
    step[i] = direction > 0 ? 1 : -1;
    if (std::abs(direction) < pick_detail::tiny) {
      t_max[i] = infinity;
      t_delta[i] = infinity;
    } else {
      const double boundary = static_cast<double>(cell[i]) + (step[i] > 0 ? 1 : 0);
      t_max[i] = (boundary - origin) / direction;
      t_delta[i] = 1.0 / std::abs(direction);
    }
  }

  const auto inside = [&] {
    for (std::size_t i = 0; i < 3; ++i) {
      if (cell[i] < min[i] || cell[i] > max[i]) return false;
    }
    return true;
  };
  while (inside()) {
    if (accept(cell)) return cell;
    std::size_t axis = 0;
    // The strict comparison gives ties to the lower axis, so a ray through an edge still moves one
    // axis at a time.
    if (t_max[1] < t_max[axis]) axis = 1;
    if (t_max[2] < t_max[axis]) axis = 2;
    if (t_max[axis] > t_exit) return std::nullopt;
    cell[axis] += step[axis];
    t_max[axis] += t_delta[axis];
  }
  return std::nullopt;
}

}  // namespace tervane_schematic_render::pick
