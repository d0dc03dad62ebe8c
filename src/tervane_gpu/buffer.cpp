/*
 * Creates filled GL buffers, spaces uniform records within them and binds one record at a time.
 * Offsets given to bind_uniform have to be multiples of the driver's alignment, which multiples of
 * uniform_stride are.
 */
#include "tervane_gpu/buffer.hpp"

#include <algorithm>

#include "tervane_gpu/context.hpp"
#include "tervane_gpu/gl.hpp"

namespace tervane_gpu {

void detail::release_buffer(std::uint32_t name) { glDeleteBuffers(1, &name); }

std::size_t uniform_stride(std::size_t size) {
  // Starting from 1 and clamping to 1 keeps the division below from dividing by zero.
  GLint alignment = 1;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
  const auto step = static_cast<std::size_t>(std::max(alignment, 1));
  // With an alignment of 256, 100 bytes give 256 and 300 give 512.
  return (size + step - 1) / step * step;
}

GpuResult<Buffer> Buffer::create(std::span<const std::uint8_t> contents) {
  // GL calls need the thread's context; the first object a thread makes makes it.
  if (auto context = Context::current(); !context) return std::unexpected(std::move(context.error()));
  GLuint name = 0;
  glGenBuffers(1, &name);
  Buffer buffer(name);
  // The copy target leaves the vertex and uniform buffer bindings as they were.
  glBindBuffer(GL_COPY_WRITE_BUFFER, name);
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(contents.size()), contents.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  if (glGetError() != GL_NO_ERROR) return std::unexpected(GpuError{GpuError::Kind::Failed, "creating a buffer failed"});
  return buffer;
}

void Buffer::bind_uniform(std::uint32_t binding, std::size_t offset, std::size_t size) const {
  glBindBufferRange(GL_UNIFORM_BUFFER, binding, name_.get(), static_cast<GLintptr>(offset),
                    static_cast<GLsizeiptr>(size));
}

}  // namespace tervane_gpu
