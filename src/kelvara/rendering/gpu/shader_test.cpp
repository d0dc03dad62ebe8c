/*
 * Checks the generated shader sources by building real programs from them. One test compares the
 * block layouts reported for a linked program with the C++ records, so a member moved on one side
 * only shows up as a wrong offset or size. The other builds each pairing of vertex and fragment
 * entry under each set of highlights, which catches code that compiles only when some other define
 * is present.
 */
#include "kelvara/rendering/gpu/shader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "kelvara/rendering/gpu/uniforms.hpp"
#include "tervane_gpu/program.hpp"

namespace kelvara::rendering::gpu {
namespace shader_test {

// One block member: its name as the layout reports it, prefixed with the block name, and its byte
// offset in the C++ record.
struct Expected {
  const char* name;
  std::size_t offset;
};

// The driver's std140 layout of each block is the records' layout, member by member.
TEST(RenderShader, BlocksMatchTheRecordsTheRendererWrites) {
  // All highlights are on so that the fragment stage reads as many uniforms as it can; a member no
  // code reads might be missing from the layout and go unchecked.
  auto program = tervane_gpu::Program::create("render_shader", shader::vertex_source(shader::Vertex::Main, false),
                                              shader::fragment_source(shader::Fragment::Main, shader::all_highlights));
  ASSERT_TRUE(program) << program.error().text;
  auto uniforms = program->block_layout("Uniforms");
  ASSERT_TRUE(uniforms) << uniforms.error().text;
  // The size covers what the offsets cannot, such as a member added at the end: two 64-byte
  // matrices and thirteen 16-byte vectors make 336.
  EXPECT_EQ(uniforms->size, sizeof(Uniforms));
  const std::vector<Expected> uniform_members{
      {"Uniforms.view_proj", offsetof(Uniforms, view_proj)},
      {"Uniforms.inv_view_proj", offsetof(Uniforms, inv_view_proj)},
      {"Uniforms.params", offsetof(Uniforms, params)},
      {"Uniforms.light", offsetof(Uniforms, light)},
      {"Uniforms.focus", offsetof(Uniforms, focus)},
      {"Uniforms.focus_size", offsetof(Uniforms, focus_size)},
      {"Uniforms.focus_tint", offsetof(Uniforms, focus_tint)},
      {"Uniforms.mark", offsetof(Uniforms, mark)},
      {"Uniforms.mark_min", offsetof(Uniforms, mark_min)},
      {"Uniforms.mark_max", offsetof(Uniforms, mark_max)},
      {"Uniforms.mark_color", offsetof(Uniforms, mark_color)},
      {"Uniforms.clip", offsetof(Uniforms, clip)},
      {"Uniforms.selection_min", offsetof(Uniforms, selection_min)},
      {"Uniforms.selection_max", offsetof(Uniforms, selection_max)},
      {"Uniforms.selection_color", offsetof(Uniforms, selection_color)}};
  auto draw = program->block_layout("DrawUniforms");
  ASSERT_TRUE(draw) << draw.error().text;
  // 64 for the matrix, 48 for the padded mat3 and 16 for each of the two vectors make 144.
  EXPECT_EQ(draw->size, sizeof(DrawUniforms));
  const std::vector<Expected> draw_members{{"DrawUniforms.model", offsetof(DrawUniforms, model)},
                                           {"DrawUniforms.normal_mat", offsetof(DrawUniforms, normal_mat)},
                                           {"DrawUniforms.tint", offsetof(DrawUniforms, tint)},
                                           {"DrawUniforms.emissive", offsetof(DrawUniforms, emissive)}};
  // The pairs hold pointers, so both blocks go through one loop without copying layouts or lists.
  for (const auto& [layout, expected] : {std::pair{&*uniforms, &uniform_members}, std::pair{&*draw, &draw_members}}) {
    for (const auto& [name, offset] : *expected) {
      const auto found = std::ranges::find(layout->members, std::string(name), &tervane_gpu::BlockLayout::Member::name);
      // A member the shading never reads may be left out by the compiler; those present must sit right.
      if (found != layout->members.end()) {
        EXPECT_EQ(found->offset, offset) << name;
      }
    }
  }
}

TEST(RenderShader, EveryEntryPointCompilesAndLinksWithEveryHighlighting) {
  // Four switches give 16 sets; with two vertex and two fragment entries that makes 64 programs.
  for (unsigned bits = 0; bits < 16; ++bits) {
    const shader::Highlights highlights{
        .focus = (bits & 1U) != 0, .slice = (bits & 2U) != 0, .selection = (bits & 4U) != 0, .mark = (bits & 8U) != 0};
    // Ties `bits()` to the decoding above, so the number in a failure message names the right set:
    // 5 is focus with selection.
    ASSERT_EQ(highlights.bits(), bits);
    for (const auto vertex : {shader::Vertex::Main, shader::Vertex::Instanced}) {
      for (const auto fragment : {shader::Fragment::Solid, shader::Fragment::Main}) {
        // Without clip control the vertex stage remaps depth itself.
        auto program = tervane_gpu::Program::create("render_shader", shader::vertex_source(vertex, bits == 15),
                                                    shader::fragment_source(fragment, highlights));
        // An expectation rather than an assertion, so one failing combination does not hide the
        // rest. The message, and with it `error()`, is evaluated only on failure.
        EXPECT_TRUE(program) << bits << ": " << program.error().text;
      }
    }
  }
}

}  // namespace shader_test
}  // namespace kelvara::rendering::gpu
