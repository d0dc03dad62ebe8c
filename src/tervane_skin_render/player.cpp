/*
 * Builds the player from posed boxes, places an orbiting camera around it and hands both to the
 * rasteriser. render clamps the camera, fits the figure to the frame, converts a legacy skin and
 * then asks figure_triangles for the body, outer layer and cape or wings. The skin given to
 * figure_triangles must be the one given to raster::draw, because texture coordinates are already
 * scaled to that picture's width.
 */
#include "tervane_skin_render/player.hpp"

#include <algorithm>
#include <cmath>

#include "tervane_skin_render/legacy_skin.hpp"
#include "tervane_skin_render/model.hpp"
#include "tervane_skin_render/raster.hpp"

namespace tervane_skin_render::player {
namespace {

using model::Vec3;

constexpr float two_pi = 6.2831855f;
constexpr float pi = 3.1415927f;
// tan(0.27): a vertical field of view of 0.54 rad.
constexpr float half_view = 0.27675813f;

Vec3 normalised(Vec3 v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0) {
    for (float& c : v) c /= length;
  }
  return v;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

std::vector<model::Triangle> figure_triangles(const Figure& figure) {
  std::vector<model::Triangle> triangles;
  triangles.reserve(168);
  const bool skinned = figure.skin != nullptr;
  const float scale = skinned ? static_cast<float>(figure.skin->width) / 64.0f : 1.0f;
  const std::uint8_t base = skinned ? std::uint8_t{model::skin_source} : std::uint8_t{model::no_source};
  const bool outer = skinned && figure.layers;
  const float a = figure.slim ? 3.0f : 4.0f;
  struct Part {
    model::Shape shape;
    model::Pose pose;
    Vec3 origin;
    bool outer;
    float inflate;
  };
  // Each base box is followed by its outer one, inflated to sit just outside the same surface. An
  // arm's box covers y -10 to 2 about a shoulder pivot at y 22, so 12 to 24 in the model; the roll
  // then swings the hand outwards by about 10 × 0.08 = 0.8 units.
  const Part parts[] = {
      {{8, 8, 8, 0, 0}, {0, 0, 0, 0, 24, 0}, {-4, 0, -4}, false, 0},
      {{8, 8, 8, 32, 0}, {0, 0, 0, 0, 24, 0}, {-4, 0, -4}, true, 0.5f},
      {{8, 12, 4, 16, 16}, {0, 0, 0, 0, 12, 0}, {-4, 0, -2}, false, 0},
      {{8, 12, 4, 16, 32}, {0, 0, 0, 0, 12, 0}, {-4, 0, -2}, true, 0.25f},
      {{a, 12, 4, 40, 16}, {0, 0, -0.08f, -4, 22, 0}, {-a, -10, -2}, false, 0},
      {{a, 12, 4, 40, 32}, {0, 0, -0.08f, -4, 22, 0}, {-a, -10, -2}, true, 0.25f},
      {{a, 12, 4, 32, 48}, {0, 0, 0.08f, 4, 22, 0}, {0, -10, -2}, false, 0},
      {{a, 12, 4, 48, 48}, {0, 0, 0.08f, 4, 22, 0}, {0, -10, -2}, true, 0.25f},
      {{4, 12, 4, 0, 16}, {0, 0, 0, -4, 0, -2}, {0, 0, 0}, false, 0},
      {{4, 12, 4, 0, 32}, {0, 0, 0, -4, 0, -2}, {0, 0, 0}, true, 0.25f},
      {{4, 12, 4, 16, 48}, {0, 0, 0, 0, 0, -2}, {0, 0, 0}, false, 0},
      {{4, 12, 4, 0, 48}, {0, 0, 0, 0, 0, -2}, {0, 0, 0}, true, 0.25f},
  };
  for (const Part& part : parts) {
    if (part.outer && !outer) continue;
    model::boxed(triangles, part.shape, part.pose, part.origin, part.outer ? std::uint8_t{model::skin_source} : base,
                 part.outer, part.inflate, scale);
  }
  if (figure.cape != nullptr) {
    const float cape_scale = static_cast<float>(figure.cape->width) / 64.0f;
    if (!figure.elytra) {
      // The half turn puts the cape's +z face outwards on the back, and the pitch, applied after
      // it, carries the hem about 16 × 0.14 = 2.2 units away from the body.
      model::boxed(triangles, {10, 16, 1, 0, 0}, {pi, 0.14f, 0, 0, 24, -2.4f}, {-5, -16, 0}, model::cape_source, false,
                   0, cape_scale);
    } else {
      const std::size_t first = triangles.size();
      model::boxed(triangles, {10, 20, 2, 22, 0}, {-0.01f, 0.2617994f, -0.2617994f, -5, 24, -2.4f}, {0, -20, -2},
                   model::cape_source, true, 1.0f, cape_scale);
      // The end is fixed before the loop because each mirror is appended to the same vector.
      const std::size_t last = triangles.size();
      for (std::size_t i = first; i < last; ++i) {
        model::Triangle mirror = triangles[i];
        for (Vec3& corner : mirror.corners) corner[0] = -corner[0];
        mirror.normal[0] = -mirror.normal[0];
        // Negating x reverses the winding; swapping two corners restores it, and their texture
        // coordinates must move with them.
        std::swap(mirror.corners[1], mirror.corners[2]);
        std::swap(mirror.uv[1], mirror.uv[2]);
        triangles.push_back(mirror);
      }
    }
  }
  return triangles;
}

}  // namespace

std::optional<Texture> Texture::make(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
  if (width == 0 || height == 0) return std::nullopt;
  // Widened before multiplying, since 65536 × 65536 would wrap to 0 in 32 bits.
  if (static_cast<std::uint64_t>(width) * height * 4 != pixels.size()) return std::nullopt;
  return Texture{std::move(pixels), width, height};
}

Camera Camera::clamped() const {
  Camera out = *this;
  // fmod keeps the sign of its input, so -0.5 stays -0.5 and needs one full turn added to reach
  // about 5.78.
  out.yaw = std::fmod(yaw, two_pi);
  if (out.yaw < 0) out.yaw += two_pi;
  // Stopping short of a quarter turn, about 1.57, keeps the view from becoming vertical, where
  // render's right vector would have no length.
  out.pitch = std::min(std::max(pitch, -1.2f), 1.2f);
  out.zoom = std::min(std::max(zoom, 0.6f), 2.5f);
  return out;
}

Frame render(const Figure& figure, Camera camera, std::uint32_t width, std::uint32_t height) {
  Frame frame{{}, width, height};
  if (width == 0 || height == 0) return frame;
  frame.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  const Camera c = camera.clamped();
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float focal = (h / 2) / half_view;
  // Takes the farther of two fits, 17.5 units above and below the target or 11 to either side,
  // plus 8 units. At 80 × 120, focal is about 216.8, the fits are 63.2 and 59.6, and the distance
  // at zoom 1 is 71.2.
  const float distance = (std::max(17.5f / half_view, focal * 11 / std::max(w / 2, 1.0f)) + 8) / c.zoom;
  const Vec3 target{0, 16, 0};
  const Vec3 eye{target[0] + distance * std::sin(c.yaw) * std::cos(c.pitch), target[1] + distance * std::sin(c.pitch),
                 target[2] + distance * std::cos(c.yaw) * std::cos(c.pitch)};
  raster::View view;
  view.eye = eye;
  view.focal = focal;
  view.forward = normalised({target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]});
  view.right = normalised({-view.forward[2], 0, view.forward[0]});
  view.up = cross(view.right, view.forward);
  view.light = normalised({0.6f * view.up[0] - 0.8f * view.forward[0] - 0.3f * view.right[0],
                           0.6f * view.up[1] - 0.8f * view.forward[1] - 0.3f * view.right[1],
                           0.6f * view.up[2] - 0.8f * view.forward[2] - 0.3f * view.right[2]});
  // A legacy skin has no place for the left limbs or the outer layer the model reads.
  Figure dressed = figure;
  Texture modern;
  if (figure.skin != nullptr && legacy_skin::is_legacy(figure.skin->width, figure.skin->height)) {
    // modern has to live until after the draw because dressed.skin points at it; the caller's
    // figure is left as it was.
    modern = Texture{legacy_skin::in_modern_layout(figure.skin->pixels, figure.skin->width), figure.skin->width,
                     figure.skin->width};
    dressed.skin = &modern;
  }
  const auto triangles = figure_triangles(dressed);
  raster::draw(frame, triangles, view, dressed.skin, dressed.cape);
  return frame;
}

}  // namespace tervane_skin_render::player
