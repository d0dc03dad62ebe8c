// An off-screen render target of 8-bit RGBA with its read-back.
//
//   auto target = Framebuffer::create(width, height);
//   target->bind();  target->clear({0.18F, 0.18F, 0.18F, 1.0F});
//   ... draw ...
//   std::vector<std::uint8_t> pixels(width * 4 * height);
//   target->read(PixelOrder::Bgra, pixels);   // rows top-down, width x 4 bytes each
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "tervane_gpu/detail/gl_name.hpp"
#include "tervane_gpu/gpu_error.hpp"

namespace tervane_gpu {

namespace detail {
void release_framebuffer(std::uint32_t name);
void release_renderbuffer(std::uint32_t name);
}  // namespace detail

enum class PixelOrder : std::uint8_t { Rgba, Bgra };

class Framebuffer {
 public:
  static GpuResult<Framebuffer> create(std::uint32_t width, std::uint32_t height);

  // Makes this the draw target with a viewport over all of it.
  void bind() const;
  void clear(std::array<float, 4> rgba) const;
  // The pixels, rows top to bottom without padding: `out` holds width x 4 x height bytes.
  GpuResult<void> read(PixelOrder order, std::span<std::uint8_t> out) const;

  std::uint32_t width() const noexcept { return width_; }
  std::uint32_t height() const noexcept { return height_; }

 private:
  Framebuffer(std::uint32_t framebuffer, std::uint32_t colour, std::uint32_t width, std::uint32_t height)
      : framebuffer_(framebuffer), colour_(colour), width_(width), height_(height) {}
  detail::GlName<detail::release_framebuffer> framebuffer_;
  detail::GlName<detail::release_renderbuffer> colour_;
  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace tervane_gpu
