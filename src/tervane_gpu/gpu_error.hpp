// The failure every call of the GPU layer reports. `NoDevice` means EGL offered no display or no
// context at all, which callers turn into their own "no GPU"; everything else is `Failed` with
// the text of the step that broke.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace tervane_gpu {

struct GpuError {
  enum class Kind : std::uint8_t { NoDevice, Failed };
  Kind kind = Kind::Failed;
  std::string text;
};

template <class T>
using GpuResult = std::expected<T, GpuError>;

}  // namespace tervane_gpu
