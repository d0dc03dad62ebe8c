/*
 * Walks the cells in list order, using each index to pick its palette entry without a bounds
 * check.
 */
#include "kelvara/meshing/vec_block_source.hpp"

namespace kelvara::meshing {

void VecBlockSource::iter_blocks(
    const std::function<void(meshwright::types::BlockPosition, const meshwright::types::InputBlock&)>& visit) const {
  for (const Cell& cell : cells) visit(cell.position, palette[cell.index]);
}

}  // namespace kelvara::meshing
