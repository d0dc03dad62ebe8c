// A schematic's regions gathered into one mesher input: cells (a position and an index into a
// shared palette of input blocks) and the float box around them. Blocks of one palette entry
// share one input block; entities get a palette entry each, as pseudo-blocks.
//
//   std::vector<Cell> cells;
//   std::vector<InputBlock> palette;
//   std::array<float, 3> min{FLT_MAX, FLT_MAX, FLT_MAX}, max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
//   collect_region_cells(region, cells, palette, min, max);
//   collect_region_entities(region, cells, palette, min, max);
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kelvara/region.hpp"
#include "meshwright/types/input_block.hpp"

namespace kelvara::meshing {

struct Cell {
  meshwright::types::BlockPosition position;
  std::uint32_t index = 0;  // into the palette
  bool operator==(const Cell&) const = default;
};

// Appends every palette entry of the region (air included, so region index p becomes the
// palette's old length + p) and every cell that is not "minecraft:air", in the region's cell
// order (x fastest, then z, then y); widens the box to each cell's corners. The cells are scanned
// in parallel blocks and joined in order.
void collect_region_cells(const region::Region& region, std::vector<Cell>& cells,
                          std::vector<meshwright::types::InputBlock>& palette, std::array<float, 3>& min,
                          std::array<float, 3>& max);

// Appends each entity of the region as its own palette entry and a cell at its floored position.
void collect_region_entities(const region::Region& region, std::vector<Cell>& cells,
                             std::vector<meshwright::types::InputBlock>& palette, std::array<float, 3>& min,
                             std::array<float, 3>& max);

}  // namespace kelvara::meshing
