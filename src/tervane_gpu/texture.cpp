#include "tervane_gpu/texture.hpp"

#include "tervane_gpu/context.hpp"
#include "tervane_gpu/gl.hpp"

namespace tervane_gpu {

void detail::release_texture(std::uint32_t name) { glDeleteTextures(1, &name); }

GpuResult<Texture> Texture::create_rgba8(std::uint32_t width, std::uint32_t height,
                                         std::span<const std::uint8_t> rgba) {
  // GL calls need the thread's context; the first object a thread makes makes it.
  if (auto context = Context::current(); !context) return std::unexpected(std::move(context.error()));
  if (width == 0 || height == 0 || rgba.size() != std::uint64_t{width} * height * 4) {
    return std::unexpected(GpuError{GpuError::Kind::Failed, "texture pixels do not match the texture's size"});
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  Texture texture(name, width, height);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.data());
  // One level: without this the texture would be incomplete under the default mip filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (glGetError() != GL_NO_ERROR) {
    return std::unexpected(GpuError{GpuError::Kind::Failed, "uploading a texture failed"});
  }
  return texture;
}

void Texture::bind(std::uint32_t unit) const {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, name_.get());
}

}  // namespace tervane_gpu
