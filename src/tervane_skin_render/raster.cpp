/*
 * Projects each triangle to pixels, walks its bounding box and keeps the nearest surface in a
 * buffer of inverse depth. Three corner weights, found at each pixel centre, decide coverage and
 * blend both depth and texture coordinates. Triangles share only that buffer and the frame, which
 * are written together, so drawing order matters only where depths tie.
 */
#include "tervane_skin_render/raster.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tervane_skin_render::raster {
namespace {

using model::Vec3;

float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The cap comes before the narrowing cast; 176 at the darkest shade of 0.55 is 96.8 and becomes
// 97.
std::uint8_t shaded(std::uint8_t channel, float shade) {
  return static_cast<std::uint8_t>(std::min(255.0f, std::round(static_cast<float>(channel) * shade)));
}

}  // namespace

void draw(player::Frame& frame, std::span<const model::Triangle> triangles, const View& view,
          const player::Texture* skin, const player::Texture* cape) {
  const std::uint32_t width = frame.width, height = frame.height;
  // Holds 1/depth, so 0 means infinitely far and larger is nearer.
  std::vector<float> depth_buffer(static_cast<std::size_t>(width) * height, 0.0f);
  const float half_w = static_cast<float>(width) / 2, half_h = static_cast<float>(height) / 2;
  for (const model::Triangle& t : triangles) {
    float depth[3], sx[3], sy[3];
    bool near = false;
    for (int i = 0; i < 3; ++i) {
      const Vec3 rel = minus(t.corners[i], view.eye);
      depth[i] = dot(view.forward, rel);
      if (depth[i] < 1.0f) near = true;
      sx[i] = half_w + view.focal * dot(view.right, rel) / depth[i];
      sy[i] = half_h - view.focal * dot(view.up, rel) / depth[i];
    }
    // Dropped before the projected corners are used, as dividing by a depth near or below zero
    // gives no usable position.
    if (near) continue;
    // Signed double area: dividing the weights by it makes them positive inside whichever way the
    // corners turn.
    const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sy[1] - sy[0]) * (sx[2] - sx[0]);
    if (std::fabs(area) < 1.1920929e-7f) continue;
    const float shade = 0.55f + 0.45f * std::max(0.0f, dot(t.normal, view.light));
    // A triangle wholly off the frame gets an upper bound at or below its lower one, so its pixels
    // are not visited; the bounds are signed because the upper one can be negative.
    const auto lo = [](float v) { return static_cast<std::int64_t>(std::max(0.0f, std::floor(v))); };
    const auto hi = [](float v, std::uint32_t limit) {
      return std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(v)), limit);
    };
    const std::int64_t x_lo = lo(std::min({sx[0], sx[1], sx[2]}));
    const std::int64_t x_hi = hi(std::max({sx[0], sx[1], sx[2]}), width);
    const std::int64_t y_lo = lo(std::min({sy[0], sy[1], sy[2]}));
    const std::int64_t y_hi = hi(std::max({sy[0], sy[1], sy[2]}), height);
    const player::Texture* picture =
        t.source == model::skin_source ? skin : (t.source == model::cape_source ? cape : nullptr);
    for (std::int64_t row = y_lo; row < y_hi; ++row) {
      for (std::int64_t column = x_lo; column < x_hi; ++column) {
        const float px = static_cast<float>(column) + 0.5f, py = static_cast<float>(row) + 0.5f;
        const float w0 = ((sx[1] - px) * (sy[2] - py) - (sy[1] - py) * (sx[2] - px)) / area;
        const float w1 = ((sx[2] - px) * (sy[0] - py) - (sy[2] - py) * (sx[0] - px)) / area;
        const float w2 = ((sx[0] - px) * (sy[1] - py) - (sy[0] - py) * (sx[1] - px)) / area;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        // 1/depth is linear on the screen, while depth and texels are not. Halfway between depths
        // 40 and 80, w is 0.01875; u running from 0 to 8 gives 0.05 / 0.01875, about 2.67, not 4.
        const float w = w0 / depth[0] + w1 / depth[1] + w2 / depth[2];
        const std::size_t at = static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column);
        if (!(w > depth_buffer[at])) continue;
        std::uint8_t r = 176, g = 176, b = 176;
        if (picture != nullptr) {
          float u = (w0 * t.uv[0][0] / depth[0] + w1 * t.uv[1][0] / depth[1] + w2 * t.uv[2][0] / depth[2]) / w;
          float v = (w0 * t.uv[0][1] / depth[0] + w1 * t.uv[1][1] / depth[1] + w2 * t.uv[2][1] / depth[2]) / w;
          auto texel = [](float value, std::uint32_t min, std::uint32_t max, std::uint32_t size) {
            const float floored = std::floor(value);
            std::uint32_t c = floored <= 0 ? 0u : static_cast<std::uint32_t>(std::min(floored, 4294967295.0f));
            c = std::max(c, min);
            // Stays inside the face's rectangle, whose end is exclusive: with 8 to 16, a u of 16
            // reads texel 15 and not the neighbouring face.
            c = std::min(c, std::max(max == 0 ? 0u : max - 1, min));
            return std::min(c, size - 1);
          };
          const std::uint32_t tu = texel(u, t.rect[0], t.rect[2], picture->width);
          const std::uint32_t tv = texel(v, t.rect[1], t.rect[3], picture->height);
          const std::uint8_t* texel_bytes = &picture->pixels[(static_cast<std::size_t>(tv) * picture->width + tu) * 4];
          // Skipped before the depth is written, so surfaces behind the hole can still be drawn.
          if (t.cutout && texel_bytes[3] <= 25) continue;
          r = texel_bytes[0];
          g = texel_bytes[1];
          b = texel_bytes[2];
        }
        depth_buffer[at] = w;
        std::uint8_t* out = &frame.pixels[at * 4];
        out[0] = shaded(b, shade);
        out[1] = shaded(g, shade);
        out[2] = shaded(r, shade);
        out[3] = 255;
      }
    }
  }
}

}  // namespace tervane_skin_render::raster
