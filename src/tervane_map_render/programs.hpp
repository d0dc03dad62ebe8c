// The two GLSL programs of the map: tiles with their grid lines, and sprites blended over them.
// Bindings: the image on texture unit 0 (its sampler on the same unit), the tiles' uniform
// block on binding point 2; each instance's rectangle at attribute location 0 and its opacity
// at location 1.
#pragma once

#include <cstdint>
#include <string_view>

namespace tervane_map_render::programs {

inline constexpr std::uint32_t image_unit = 0;
inline constexpr std::uint32_t block_binding = 2;

// Six corners, two triangles; uv (0, 0) is the image's top-left texel.
inline constexpr std::string_view vertex = R"(
layout(location = 0) in vec4 rect;
layout(location = 1) in float opacity_in;
out vec2 uv;
flat out float opacity;
const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0),
                                vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0));
void main() {
  vec2 c = corners[gl_VertexID];
  gl_Position = vec4(rect.x + c.x * rect.z, rect.y + c.y * rect.w, 0.0, 1.0);
  uv = c;
  opacity = opacity_in;
}
)";

inline constexpr std::string_view tile_fragment = R"(
in vec2 uv;
out vec4 colour;
uniform sampler2D tile;
layout(std140) uniform Globals {
  vec2 origin;
  float blocks_per_pixel;
  float chunks;
  float regions;
  vec3 padding;
};
void main() {
  vec4 c = texture(tile, uv);
  vec2 world = origin + gl_FragCoord.xy * blocks_per_pixel;
  vec2 chunk = abs(world - round(world / 16.0) * 16.0);
  vec2 region = abs(world - round(world / 512.0) * 512.0);
  if (chunks > 0.0 && blocks_per_pixel <= 4.0 && min(chunk.x, chunk.y) < blocks_per_pixel * 0.6) {
    c = vec4(c.rgb * 0.65, 1.0);
  }
  if (regions > 0.0 && min(region.x, region.y) < blocks_per_pixel * 0.9) {
    c = vec4(c.rgb * 0.35, 1.0);
  }
  colour = c;
}
)";

inline constexpr std::string_view sprite_fragment = R"(
in vec2 uv;
flat in float opacity;
out vec4 colour;
uniform sampler2D image;
void main() {
  vec4 c = texture(image, uv);
  colour = vec4(c.rgb, c.a * opacity);
}
)";

}  // namespace tervane_map_render::programs
