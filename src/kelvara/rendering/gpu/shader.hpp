// The render shader of the schematic preview: block meshes and instanced entity models with a
// directional light, and the studio's highlighting (focus, slice, selection, the marked block's
// outline) in the fragment stage.
//
// One GLSL 330 text holds both stages and the four entry points; `stage_source` picks one
// stage and one entry, and `tervane_gpu::Program` adds the version line. Bindings: the block
// `Uniforms` on binding point `uniforms_binding`, `DrawUniforms` on `draw_binding`, the focus
// mask (usampler3D) on texture unit `focus_unit` and the atlas on `atlas_unit`.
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
std::string fragment_source(Fragment entry);

}  // namespace kelvara::rendering::gpu::shader
