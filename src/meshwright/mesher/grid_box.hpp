// The box of cells around a run's blocks with a margin of one empty cell on every side, and the
// index of a cell in a dense array over it: ((z - oz) * sy + (y - oy)) * sx + (x - ox).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher {

struct GridBox {
  std::array<std::int64_t, 3> origin{};
  std::array<std::int64_t, 3> size{};  // all 0 for no blocks

  static GridBox around(const std::vector<std::pair<types::BlockPosition, const types::InputBlock*>>& blocks);
  // Cells of the box, saturating at `limit` + 1 so that far-apart blocks cannot overflow.
  std::int64_t volume(std::int64_t limit) const;
  std::optional<std::size_t> index(std::int64_t x, std::int64_t y, std::int64_t z) const;
};

}  // namespace meshwright::mesher
