// Which cells of a box are in focus: one byte per cell, non-zero where the focused block is,
// x fastest, then y, then z.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kelvara::rendering::gpu {

struct FocusMask {
  std::vector<std::uint8_t> mask;
  std::array<std::int32_t, 3> origin{};  // the box's first cell
  std::array<std::uint32_t, 3> size{};   // cells per axis
};

}  // namespace kelvara::rendering::gpu
