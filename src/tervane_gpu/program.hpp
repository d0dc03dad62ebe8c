// A GLSL 330 core program from a vertex and a fragment stage.
//
// Sources come without the `#version` line: the layer adds it, and, where rows are not made
// top-down by clip control, redeclares `gl_FragCoord` with an upper-left origin so that fragment
// code sees rows counted from the top either way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_gpu/detail/gl_name.hpp"
#include "tervane_gpu/gpu_error.hpp"

namespace tervane_gpu {

namespace detail {
void release_program(std::uint32_t name);
}

// The layout GL gave a uniform block: its size and each member's byte offset.
struct BlockLayout {
  struct Member {
    std::string name;
    std::uint32_t offset = 0;
  };
  std::uint32_t size = 0;
  std::vector<Member> members;
};

class Program {
 public:
  // `label` names the program in failures (with the compiler's log).
  static GpuResult<Program> create(std::string_view label, std::string_view vertex, std::string_view fragment);

  // Ties the uniform block `block` to a buffer binding point.
  GpuResult<void> bind_block(std::string_view block, std::uint32_t binding) const;
  // Ties the sampler uniform `sampler` to a texture unit.
  GpuResult<void> bind_texture_unit(std::string_view sampler, std::uint32_t unit) const;
  GpuResult<BlockLayout> block_layout(std::string_view block) const;

  void use() const;

 private:
  explicit Program(std::uint32_t name) : name_(name) {}
  detail::GlName<detail::release_program> name_;
};

}  // namespace tervane_gpu
