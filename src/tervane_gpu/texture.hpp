// A 2D texture of 8-bit RGBA texels with one mip level, filled from rows top to bottom: texture
// coordinate (0, 0) is the first texel of the first row.
#pragma once

#include <cstdint>
#include <span>

#include "tervane_gpu/detail/gl_name.hpp"
#include "tervane_gpu/gpu_error.hpp"

namespace tervane_gpu {

namespace detail {
void release_texture(std::uint32_t name);
}

class Texture {
 public:
  // `rgba` holds width x height x 4 bytes.
  static GpuResult<Texture> create_rgba8(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba);

  void bind(std::uint32_t unit) const;
  std::uint32_t width() const noexcept { return width_; }
  std::uint32_t height() const noexcept { return height_; }

 private:
  Texture(std::uint32_t name, std::uint32_t width, std::uint32_t height) : name_(name), width_(width), height_(height) {}
  detail::GlName<detail::release_texture> name_;
  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace tervane_gpu
