/*
 * Assembles the GLSL text of one shader stage from constant pieces and leaves compiling and
 * linking to the caller. A source is a run of `#define` lines, then the uniform blocks, then the
 * stage body, whose `main` calls the function `ENTRY` names. The defines come first because the
 * preprocessor reads from top to bottom, so the `#ifdef` tests further down see them. Both stages
 * carry the same block text, which keeps their declarations identical when they are linked into
 * one program.
 */
#include "kelvara/rendering/gpu/shader.hpp"

#include <string_view>

namespace kelvara::rendering::gpu::shader {
namespace {

// Order and types must follow `Uniforms` and `DrawUniforms` in uniforms.hpp, since the values are
// found by offset. Under std140 each column of a mat3 takes 16 bytes, so `normal_mat` at 64 fills
// 48 and `tint` starts at 112. A member inserted in the middle shifts those after it.
constexpr std::string_view blocks = R"(
layout(std140) uniform Uniforms {
  mat4 view_proj;
  mat4 inv_view_proj;
  vec4 params;
  vec4 light;
  vec4 focus;
  vec4 focus_size;
  vec4 focus_tint;
  vec4 mark;
  vec4 mark_min;
  vec4 mark_max;
  vec4 mark_color;
  vec4 clip;
  vec4 selection_min;
  vec4 selection_max;
  vec4 selection_color;
} uniforms;

layout(std140) uniform DrawUniforms {
  mat4 model;
  mat3 normal_mat;
  vec4 tint;
  vec4 emissive;
} draw;
)";

// `to_clip` remaps before the perspective divide: (2z - w) / w is 2d - 1, so depth 0 becomes -1
// and depth 1 stays 1. `m0` to `m3` are the columns of the instance matrix, which stands in for
// `draw.model` and `draw.normal_mat`; the w of 0 keeps its translation out of the normal. A
// position stored as 24 with `units.x` at 0.0625 comes out at 1.5.
constexpr std::string_view vertex_stage = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 color;
layout(location = 4) in vec4 m0;
layout(location = 5) in vec4 m1;
layout(location = 6) in vec4 m2;
layout(location = 7) in vec4 m3;
// The units of a layer stored as integers: world units a position step, atlas units a texture
// coordinate step; (1, 1) for a layer stored as floats.
layout(location = 8) in vec2 units;

out vec3 v_world_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world_position;

vec4 to_clip(vec4 world) {
  vec4 clip = uniforms.view_proj * world;
#ifdef REMAP_DEPTH
  clip.z = 2.0 * clip.z - clip.w;
#endif
  return clip;
}

void vs_main() {
  vec4 world = draw.model * vec4(position * units.x, 1.0);
  gl_Position = to_clip(world);
  v_world_normal = draw.normal_mat * normal;
  v_uv = uv * units.y;
  v_color = color;
  v_world_position = world.xyz;
}

// Instance matrices only turn about the vertical axis and move: their normals need no inverse.
void vs_instanced() {
  mat4 instance = mat4(m0, m1, m2, m3);
  vec4 world = instance * vec4(position * units.x, 1.0);
  gl_Position = to_clip(world);
  v_world_normal = (instance * vec4(normal, 0.0)).xyz;
  v_uv = uv * units.y;
  v_color = color;
  v_world_position = world.xyz;
}

void main() { ENTRY(); }
)";

// Cells are centred on whole numbers: the +x face of cell 3 lies at 3.5, and floor(3.5 + 0.5 -
// 0.01) gives 3, where without the nudge it would give 4. `across_face` makes the facing axis
// huge, because a face on the box's boundary is about 0 from it and would be painted as border all
// over. `shade` fades first, so selection and outline are not greyed, and the outline goes on top.
// The alpha cut-off ignores `draw.tint`, so a faint tint alone does not trip it. At width 2 the
// outline ends at 2 pixels, its rim at 3.
constexpr std::string_view fragment_stage = R"(
uniform sampler2D atlas_texture;
#ifdef WITH_FOCUS
uniform usampler3D focus_mask;
#endif

in vec3 v_world_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world_position;

out vec4 out_colour;

float smallest(vec3 v) { return min(v.x, min(v.y, v.z)); }

// The cell whose block the surface belongs to: a face on a block boundary counts for the block
// it closes, so the point moves a little against the normal first.
vec3 surface_cell(vec3 n) { return floor(v_world_position + 0.5 - n * 0.01); }

vec4 shade_lit(vec3 n) {
  vec4 texel = texture(atlas_texture, v_uv);
  float material_alpha = texel.a * v_color.a;
  vec4 base = texel * v_color * draw.tint;
  if (base.a <= 0.0001) discard;
  if (uniforms.params.x > 0.0 && material_alpha < uniforms.params.x) discard;
  float ambient = uniforms.params.w;
  vec3 l = normalize(uniforms.light.xyz);
  float lighting = ambient + (1.0 - ambient) * uniforms.light.w * max(dot(n, l), 0.0);
  return vec4(base.rgb * lighting + draw.emissive.rgb, base.a);
}

#ifdef WITH_FOCUS
bool in_focus(vec3 cell) {
  vec3 d = cell - uniforms.focus.xyz;
  if (any(lessThan(d, vec3(0.0))) || any(greaterThanEqual(d, uniforms.focus_size.xyz))) return false;
  return texelFetch(focus_mask, ivec3(d), 0).r != 0u;
}
#endif

// Distances in pixels across the face: the axis the face looks along does not count.
vec3 across_face(vec3 edge, vec3 n) { return mix(abs(edge), vec3(1.0e6), greaterThan(abs(n), vec3(0.5))); }

vec4 selected(vec4 colour, vec3 cell, vec3 n, vec3 pixel) {
  vec3 low = uniforms.selection_min.xyz;
  vec3 high = uniforms.selection_max.xyz;
  if (any(lessThan(cell, low)) || any(greaterThan(cell, high))) return colour;
  vec3 world = v_world_position;
  vec3 edge = min(world - (low - 0.5), (high + 0.5) - world) / max(pixel, vec3(1.0e-6));
  if (smallest(across_face(edge, n)) < uniforms.mark_min.w) return vec4(uniforms.selection_color.rgb, 1.0);
  return vec4(mix(colour.rgb, uniforms.selection_color.rgb, 0.18), colour.a);
}

vec4 outline(vec4 colour, vec3 n, vec3 pixel) {
  vec3 world = v_world_position;
  vec3 inside = world + 0.5 - n * 0.01 - uniforms.mark.xyz;
  if (any(lessThan(inside, vec3(0.0))) || any(greaterThanEqual(inside, vec3(1.0)))) return colour;
  vec3 edge = min(world - uniforms.mark_min.xyz, uniforms.mark_max.xyz - world) / max(pixel, vec3(1.0e-6));
  float reach = smallest(across_face(edge, n));
  float width = uniforms.mark_min.w;
  if (reach < width) return vec4(uniforms.mark_color.rgb, 1.0);
  if (reach < width * 1.5) return vec4(uniforms.focus_tint.rgb, 1.0);
  return colour;
}

#if defined(WITH_SELECTION) || defined(WITH_MARK)
#define WITH_BANDS
#endif

vec4 shade() {
#ifdef WITH_BANDS
  // Derivatives first, while every fragment of the quad still runs.
  vec3 pixel = fwidth(v_world_position);
#endif
  vec3 n = normalize(v_world_normal);
  vec4 colour = shade_lit(n);
#if defined(WITH_SLICE) || defined(WITH_FOCUS) || defined(WITH_SELECTION)
  vec3 cell = surface_cell(n);
#endif
#ifdef WITH_SLICE
  if (uniforms.clip.w > 0.5) {
    float along = uniforms.clip.x > 1.5 ? cell.z : (uniforms.clip.x > 0.5 ? cell.y : cell.x);
    if (along > uniforms.clip.y + 0.5) discard;
  }
#endif
#ifdef WITH_FOCUS
  if (uniforms.focus.w > 0.5 && !in_focus(cell)) {
    if (uniforms.focus.w > 1.5) discard;
    float grey = dot(colour.rgb, vec3(0.299, 0.587, 0.114));
    vec3 faded = mix(mix(colour.rgb, vec3(grey), 0.8), uniforms.focus_tint.rgb, uniforms.focus_size.w);
    colour = vec4(faded, colour.a);
  }
#endif
#ifdef WITH_SELECTION
  if (uniforms.selection_min.w > 0.5) colour = selected(colour, cell, n, pixel);
#endif
#ifdef WITH_MARK
  if (uniforms.mark.w > 0.5) colour = outline(colour, n, pixel);
#endif
  return colour;
}

void fs_solid() { out_colour = vec4(shade().rgb, 1.0); }
void fs_main() { out_colour = shade(); }

void main() { ENTRY(); }
)";

}  // namespace

std::string vertex_source(Vertex entry, bool remap_depth) {
  std::string source = entry == Vertex::Main ? "#define ENTRY vs_main\n" : "#define ENTRY vs_instanced\n";
  // Only `to_clip` tests this define, so both vertex entries get the same remapping.
  if (remap_depth) source += "#define REMAP_DEPTH\n";
  source += blocks;
  source += vertex_stage;
  return source;
}

std::string fragment_source(Fragment entry, Highlights highlights) {
  // Both entries run the same `shade`, discards included; `fs_solid` differs only in forcing the
  // written alpha to 1.
  std::string source = entry == Fragment::Solid ? "#define ENTRY fs_solid\n" : "#define ENTRY fs_main\n";
  // This also declares the `focus_mask` sampler, so a program built without it has no mask to
  // bind.
  if (highlights.focus) source += "#define WITH_FOCUS\n";
  if (highlights.slice) source += "#define WITH_SLICE\n";
  if (highlights.selection) source += "#define WITH_SELECTION\n";
  // Selection or mark, either one, turns on `WITH_BANDS`, which computes the `fwidth` that both
  // use to measure their borders in pixels.
  if (highlights.mark) source += "#define WITH_MARK\n";
  source += blocks;
  source += fragment_stage;
  return source;
}

}  // namespace kelvara::rendering::gpu::shader
