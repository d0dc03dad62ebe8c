/*
 * Creates, binds, clears and reads back an RGBA8 target: a framebuffer object with one
 * renderbuffer as its colour attachment. `create` makes sure of the thread's context before it
 * touches GL. `bind` must come before `clear` and any drawing, which act on whatever framebuffer
 * is bound, while `read` binds the target itself. Where the context's rows run bottom-up, `read`
 * turns them over in the caller's buffer.
 */
#include "tervane_gpu/framebuffer.hpp"

#include <algorithm>
#include <cstddef>

#include "tervane_gpu/context.hpp"
#include "tervane_gpu/gl.hpp"

namespace tervane_gpu {

void detail::release_framebuffer(std::uint32_t name) { glDeleteFramebuffers(1, &name); }
void detail::release_renderbuffer(std::uint32_t name) { glDeleteRenderbuffers(1, &name); }

GpuResult<Framebuffer> Framebuffer::create(std::uint32_t width, std::uint32_t height) {
  // GL calls need the thread's context; the first object a thread makes makes it.
  if (auto context = Context::current(); !context) return std::unexpected(std::move(context.error()));
  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  // The upper limit also keeps the casts to GLsizei below in range.
  if (width == 0 || height == 0 || width > static_cast<std::uint32_t>(largest) ||
      height > static_cast<std::uint32_t>(largest)) {
    return std::unexpected(GpuError{GpuError::Kind::Failed, "the render target's size is beyond the device's limit"});
  }
  GLuint framebuffer = 0;
  GLuint colour = 0;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &colour);
  // Owns both names from here on, so the failure return below deletes them too.
  Framebuffer target(framebuffer, colour, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // Leaves framebuffer 0 bound: a new target has to be bound before it is drawn to.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (glGetError() != GL_NO_ERROR || status != GL_FRAMEBUFFER_COMPLETE) {
    return std::unexpected(GpuError{GpuError::Kind::Failed, "creating the render target failed"});
  }
  return target;
}

void Framebuffer::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
}

void Framebuffer::clear(std::array<float, 4> rgba) const {
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  glClear(GL_COLOR_BUFFER_BIT);
}

GpuResult<void> Framebuffer::read(PixelOrder order, std::span<std::uint8_t> out) const {
  // Widened before multiplying, so the byte count is not computed in 32 bits. A 4 x 4 target has
  // rows of 16 bytes and needs exactly 64.
  const std::size_t row = std::size_t{width_} * 4;
  if (out.size() != row * height_) {
    return std::unexpected(GpuError{GpuError::Kind::Failed, "the read-back buffer does not match the target's size"});
  }
  auto context = Context::current();
  if (!context) return std::unexpected(std::move(context.error()));
  // Binds for reading only, so the current draw target stays as it was.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.get());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Rows of 4-byte pixels are always 4-aligned: GL writes them tight, as the caller wants them.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_),
               order == PixelOrder::Rgba ? GL_RGBA : GL_BGRA, GL_UNSIGNED_BYTE, out.data());
  if (auto checked = (*context)->check("reading the frame back"); !checked) return checked;
  // `create` refuses a height of 0, so `height_ - 1` cannot wrap. With 5 rows, 0 swaps with 4 and
  // 1 with 3, and row 2 stays.
  if (!(*context)->top_down()) {
    // GL's rows run bottom-up without clip control.
    for (std::size_t top = 0, bottom = height_ - std::size_t{1}; top < bottom; ++top, --bottom) {
      std::swap_ranges(out.begin() + static_cast<std::ptrdiff_t>(top * row),
                       out.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                       out.begin() + static_cast<std::ptrdiff_t>(bottom * row));
    }
  }
  return {};
}

}  // namespace tervane_gpu
