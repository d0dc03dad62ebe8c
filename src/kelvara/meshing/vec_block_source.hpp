// Gathered cells handed to the mesher as its block source: each cell's position and a reference
// to its palette entry, in list order. The source owns its palette and cells.
//
//   VecBlockSource source{std::move(palette), std::move(cells), min, max};
//   auto output = mesher.mesh(source);
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "kelvara/meshing/region_cells.hpp"
#include "meshwright/types/input_block.hpp"

namespace kelvara::meshing {

struct VecBlockSource : meshwright::types::BlockSource {
  VecBlockSource(std::vector<meshwright::types::InputBlock> palette, std::vector<Cell> cells, std::array<float, 3> min,
                 std::array<float, 3> max)
      : palette(std::move(palette)), cells(std::move(cells)), min(min), max(max) {}

  void iter_blocks(const std::function<void(meshwright::types::BlockPosition, const meshwright::types::InputBlock&)>&
                       visit) const override;
  meshwright::types::Bounds bounds() const override { return {min, max}; }

  std::vector<meshwright::types::InputBlock> palette;
  std::vector<Cell> cells;  // every index below palette.size()
  std::array<float, 3> min{};
  std::array<float, 3> max{};
};

}  // namespace kelvara::meshing
