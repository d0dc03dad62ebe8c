// The two uniform records the render shader reads, laid out as std140 blocks: the per-pass
// `Uniforms` (bound whole) and the per-draw `DrawUniforms` (one slot per draw, bound by range).
// Every member starts on a 16-byte boundary, so plain float arrays match the shader's layout.
#pragma once

#include <array>
#include <cstddef>

namespace kelvara::rendering::gpu {

using Vec4 = std::array<float, 4>;
using Matrix = std::array<float, 16>;  // column-major

struct Uniforms {
  Matrix view_proj{};
  Matrix inv_view_proj{};
  Vec4 params{};           // x alpha cut-off (0 none), w ambient
  Vec4 light{};            // xyz toward the light, w intensity
  Vec4 focus{};            // xyz the mask's first cell, w mode (0 off, 1 fade, 2 hide)
  Vec4 focus_size{};       // xyz cells per axis, w how far unfocused colours fade
  Vec4 focus_tint{};       // what unfocused colours fade toward; the outline's rim
  Vec4 mark{};             // xyz the outlined cell, w > 0.5 when there is one
  Vec4 mark_min{};         // xyz the outlined box's minimum, w band width in pixels
  Vec4 mark_max{};         // xyz the outlined box's maximum
  Vec4 mark_color{};
  Vec4 clip{};             // x axis, y last layer drawn, w > 0.5 when slicing
  Vec4 selection_min{};    // xyz first cell, w > 0.5 when there is a selection
  Vec4 selection_max{};    // xyz last cell
  Vec4 selection_color{};
};

struct DrawUniforms {
  Matrix model{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::array<Vec4, 3> normal_mat{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};  // mat3, columns padded
  Vec4 tint{1, 1, 1, 1};
  Vec4 emissive{};
};

static_assert(sizeof(Uniforms) == 336);
static_assert(offsetof(Uniforms, params) == 128);
static_assert(offsetof(Uniforms, focus) == 160);
static_assert(offsetof(Uniforms, mark) == 208);
static_assert(offsetof(Uniforms, clip) == 272);
static_assert(offsetof(Uniforms, selection_color) == 320);
static_assert(sizeof(DrawUniforms) == 144);
static_assert(offsetof(DrawUniforms, normal_mat) == 64);
static_assert(offsetof(DrawUniforms, tint) == 112);
static_assert(offsetof(DrawUniforms, emissive) == 128);

}  // namespace kelvara::rendering::gpu
