// A sampler: nearest filtering for magnification and minification, clamped to the edge, level
// of detail 0 to 32, no comparison.
#pragma once

#include <cstdint>

#include "tervane_gpu/detail/gl_name.hpp"
#include "tervane_gpu/gpu_error.hpp"

namespace tervane_gpu {

namespace detail {
void release_sampler(std::uint32_t name);
}

class Sampler {
 public:
  static GpuResult<Sampler> create_nearest();
  void bind(std::uint32_t unit) const;

 private:
  explicit Sampler(std::uint32_t name) : name_(name) {}
  detail::GlName<detail::release_sampler> name_;
};

}  // namespace tervane_gpu
