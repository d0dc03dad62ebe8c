// A GL object name owned by one wrapper: moved, never copied, released once by the deleter.
#pragma once

#include <cstdint>
#include <utility>

namespace tervane_gpu::detail {

template <void (*Release)(std::uint32_t)>
class GlName {
 public:
  GlName() = default;
  explicit GlName(std::uint32_t name) : name_(name) {}
  GlName(GlName&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
  GlName& operator=(GlName&& other) noexcept {
    if (this != &other) {
      reset();
      name_ = std::exchange(other.name_, 0);
    }
    return *this;
  }
  GlName(const GlName&) = delete;
  GlName& operator=(const GlName&) = delete;
  ~GlName() { reset(); }

  std::uint32_t get() const noexcept { return name_; }

 private:
  void reset() {
    if (name_ != 0) Release(std::exchange(name_, 0));
  }
  std::uint32_t name_ = 0;
};

}  // namespace tervane_gpu::detail
