#include "tervane_gpu/quads.hpp"

#include "tervane_gpu/context.hpp"
#include "tervane_gpu/gl.hpp"

namespace tervane_gpu {

void detail::release_vertex_array(std::uint32_t name) { glDeleteVertexArrays(1, &name); }

GpuResult<Quads> Quads::create() {
  // GL calls need the thread's context; the first object a thread makes makes it.
  if (auto context = Context::current(); !context) return std::unexpected(std::move(context.error()));
  GLuint name = 0;
  glGenVertexArrays(1, &name);
  Quads quads(name);
  glBindVertexArray(name);
  glEnableVertexAttribArray(0);
  glVertexAttribDivisor(0, 1);
  glBindVertexArray(0);
  if (glGetError() != GL_NO_ERROR) {
    return std::unexpected(GpuError{GpuError::Kind::Failed, "creating a vertex array failed"});
  }
  return quads;
}

void Quads::set_blend(Blend blend) const {
  if (blend == Blend::Replace) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void Quads::draw(const Buffer& records, std::size_t offset) const {
  glBindVertexArray(vertex_array_.get());
  glBindBuffer(GL_ARRAY_BUFFER, records.name());
  // NOLINTNEXTLINE(performance-no-int-to-ptr): GL takes a buffer offset in a pointer.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(offset));
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, 1);
}

}  // namespace tervane_gpu
