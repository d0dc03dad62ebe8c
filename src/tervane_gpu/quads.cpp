/*
 * Draws runs of rectangle records as instanced triangles, using one vertex array object. Creation
 * switches on the two per-instance attributes; draw() points them at the caller's buffer each
 * time, so one Quads can serve many buffers. The program, target and blend state are taken from
 * the context as they are, so they must be set before draw().
 */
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
  for (GLuint location : {0U, 1U}) {
    glEnableVertexAttribArray(location);
    // Divisor 1 advances the attribute once per instance, so all six vertices of a quad read the
    // same record.
    glVertexAttribDivisor(location, 1);
  }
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
  // Alpha has its own source factor of one. Half-opaque over opaque gives 0.5 + 1 x 0.5 = 1; with
  // the colour factors it would drop to 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void Quads::draw(const Buffer& records, std::size_t first, std::size_t count) const {
  // Records are packed without gaps: first = 3 starts at byte 60, with its opacity at byte 76.
  const std::size_t offset = first * record_bytes;
  glBindVertexArray(vertex_array_.get());
  glBindBuffer(GL_ARRAY_BUFFER, records.name());
  // NOLINTBEGIN(performance-no-int-to-ptr): GL takes a buffer offset in a pointer.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, record_bytes, reinterpret_cast<const void*>(offset));
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, record_bytes, reinterpret_cast<const void*>(offset + 16));
  // NOLINTEND(performance-no-int-to-ptr)
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(count));
}

}  // namespace tervane_gpu
