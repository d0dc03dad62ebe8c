// The render shader of the schematic preview: block meshes and instanced entity models with a
// directional light, and the studio's highlighting (focus, slice, selection, the marked block's
// outline) in the fragment stage.
//
// One GLSL 330 text holds both stages and the four entry points; `vertex_source` and
// `fragment_source` pick one stage and one entry, and `tervane_gpu::Program` adds the version
// line. A software rasteriser runs every branch of a fragment stage, taken or not, so the
// highlighting the frame does not use is left out of the program rather than skipped in it. Bindings: the block
// `Uniforms` on binding point `uniforms_binding`, `DrawUniforms` on `draw_binding`, the focus
// mask (usampler3D, with the focus only) on texture unit `focus_unit` and the atlas on `atlas_unit`.
#pragma once

#include <cstdint>
#include <string>

namespace kelvara::rendering::gpu::shader {

inline constexpr std::uint32_t uniforms_binding = 0;
inline constexpr std::uint32_t draw_binding = 3;
inline constexpr std::uint32_t focus_unit = 0;
inline constexpr std::uint32_t atlas_unit = 1;

enum class Vertex : std::uint8_t { Main, Instanced };  // vs_main, vs_instanced
enum class Fragment : std::uint8_t { Solid, Main };    // fs_solid, fs_main

// `remap_depth`: without clip control the vertex stage maps depth 0..1 to GL's -1..1 itself.
std::string vertex_source(Vertex entry, bool remap_depth);
// The highlighting a fragment stage carries; the uniforms still switch each one on and off.
struct Highlights {
  bool focus = false;
  bool slice = false;
  bool selection = false;
  bool mark = false;

  unsigned bits() const noexcept { return (focus ? 1U : 0U) | (slice ? 2U : 0U) | (selection ? 4U : 0U) | (mark ? 8U : 0U); }
};
inline constexpr Highlights all_highlights{.focus = true, .slice = true, .selection = true, .mark = true};

std::string fragment_source(Fragment entry, Highlights highlights);

}  // namespace kelvara::rendering::gpu::shader
