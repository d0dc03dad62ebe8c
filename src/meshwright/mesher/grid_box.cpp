/*
 * Finds the bounds of a run's blocks, widens them by the margin, and maps cells to positions in a
 * dense array. Callers should check the volume against a limit before allocating one entry per
 * cell.
 */
#include "meshwright/mesher/grid_box.hpp"

#include <algorithm>
#include <limits>

namespace meshwright::mesher {

GridBox GridBox::around(const std::vector<std::pair<types::BlockPosition, const types::InputBlock*>>& blocks) {
  GridBox box;
  if (blocks.empty()) return box;
  constexpr auto max_value = std::numeric_limits<std::int64_t>::max();
  constexpr auto min_value = std::numeric_limits<std::int64_t>::min();
  std::array<std::int64_t, 3> low{max_value, max_value, max_value}, high{min_value, min_value, min_value};
  for (const auto& [p, block] : blocks) {
    std::array<std::int64_t, 3> c{p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], c[a]);
      high[a] = std::max(high[a], c[a]);
    }
  }
  for (int a = 0; a < 3; ++a) {
    box.origin[a] = low[a] - 1;
    // Both ends are inclusive, which adds 1, and the margins add 2: blocks at x = 0 and x = 3 give
    // origin -1 and size 6.
    box.size[a] = high[a] - low[a] + 3;
  }
  return box;
}

std::int64_t GridBox::volume(std::int64_t limit) const {
  std::int64_t cells = 1;
  for (auto extent : size) {
    if (extent == 0) return 0;
    // Dividing tests whether the product would pass the limit without computing it, so the
    // multiplication below can't overflow.
    if (cells > limit / extent) return limit + 1;
    cells *= extent;
  }
  return cells;
}

std::optional<std::size_t> GridBox::index(std::int64_t x, std::int64_t y, std::int64_t z) const {
  x -= origin[0];
  y -= origin[1];
  z -= origin[2];
  if (x < 0 || y < 0 || z < 0 || x >= size[0] || y >= size[1] || z >= size[2]) return std::nullopt;
  return static_cast<std::size_t>((z * size[1] + y) * size[0] + x);
}

}  // namespace meshwright::mesher
