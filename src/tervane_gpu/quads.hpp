// Instanced quads: each instance takes one 20-byte record from a buffer, a rectangle (four
// 32-bit floats, attribute location 0) and an opacity (one float, location 1), and runs six
// vertices, two triangles. The vertex stage picks its corner from `gl_VertexID`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tervane_gpu/buffer.hpp"
#include "tervane_gpu/detail/gl_name.hpp"
#include "tervane_gpu/gpu_error.hpp"

namespace tervane_gpu {

namespace detail {
void release_vertex_array(std::uint32_t name);
}

enum class Blend : std::uint8_t {
  Replace,  // the fragment replaces the target, alpha included
  Over,     // colour = src x src alpha + dst x (1 - src alpha); alpha = src alpha + dst alpha x (1 - src alpha)
};

class Quads {
 public:
  static GpuResult<Quads> create();

  static constexpr std::size_t record_bytes = 20;

  void set_blend(Blend blend) const;
  // Draws `count` instances, in order, from the records starting with record `first`.
  void draw(const Buffer& records, std::size_t first, std::size_t count) const;

 private:
  explicit Quads(std::uint32_t name) : vertex_array_(name) {}
  detail::GlName<detail::release_vertex_array> vertex_array_;
};

}  // namespace tervane_gpu
