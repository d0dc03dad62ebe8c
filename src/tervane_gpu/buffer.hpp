// A buffer created holding its contents, for vertex records or a uniform block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tervane_gpu/detail/gl_name.hpp"
#include "tervane_gpu/gpu_error.hpp"

namespace tervane_gpu {

namespace detail {
void release_buffer(std::uint32_t name);
}

// The smallest multiple of the driver's uniform-buffer offset alignment that holds `size` bytes:
// the stride of uniform records packed into one buffer. Asks the calling thread's context.
std::size_t uniform_stride(std::size_t size);

class Buffer {
 public:
  static GpuResult<Buffer> create(std::span<const std::uint8_t> contents);

  // Binds `size` bytes from `offset` to a uniform block binding point.
  void bind_uniform(std::uint32_t binding, std::size_t offset, std::size_t size) const;
  std::uint32_t name() const noexcept { return name_.get(); }

 private:
  explicit Buffer(std::uint32_t name) : name_(name) {}
  detail::GlName<detail::release_buffer> name_;
};

}  // namespace tervane_gpu
