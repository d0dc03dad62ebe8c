// A GL object name owned by one wrapper: moved, never copied, released once by the deleter,
// and only in the context that made it. Names are per context: released on another thread it
// would delete that thread's object of the same number, so there it is left to its own
// context, which frees it when its thread ends.
#pragma once

#include <cstdint>
#include <utility>

#include "tervane_gpu/context.hpp"

namespace tervane_gpu::detail {

template <void (*Release)(std::uint32_t)>
class GlName {
 public:
  GlName() = default;
  explicit GlName(std::uint32_t name) : name_(name), owner_(Context::existing()) {}
  GlName(GlName&& other) noexcept : name_(std::exchange(other.name_, 0)), owner_(other.owner_) {}
  GlName& operator=(GlName&& other) noexcept {
    if (this != &other) {
      reset();
      name_ = std::exchange(other.name_, 0);
      owner_ = other.owner_;
    }
    return *this;
  }
  GlName(const GlName&) = delete;
  GlName& operator=(const GlName&) = delete;
  ~GlName() { reset(); }

  std::uint32_t get() const noexcept { return name_; }

 private:
  void reset() {
    const std::uint32_t name = std::exchange(name_, 0);
    if (name != 0 && owner_ != nullptr && Context::existing() == owner_) Release(name);
  }
  std::uint32_t name_ = 0;
  const Context* owner_ = nullptr;
};

}  // namespace tervane_gpu::detail
