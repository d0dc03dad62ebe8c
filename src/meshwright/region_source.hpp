// A schematic region as a mesher block source: every cell that is not air, in the region's cell
// order, each palette entry turned into one `InputBlock` that all its cells share (so the mesh
// builder's per-block caches see the same object again). The region must outlive the source.
//
//   RegionSource source(region);
//   auto output = mesher.mesh(source);
#pragma once

#include <functional>
#include <vector>

#include "kelvara/region.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright {

class RegionSource : public types::BlockSource {
 public:
  explicit RegionSource(const kelvara::region::Region& region);

  void iter_blocks(const std::function<void(types::BlockPosition, const types::InputBlock&)>& visit) const override;
  // The box of the blocks handed out, cell edges included; inverted (largest minimum, smallest
  // maximum) when there is none.
  types::Bounds bounds() const override { return bounds_; }

 private:
  const kelvara::region::Region* region_;
  std::vector<types::InputBlock> palette_;
  std::vector<bool> skipped_;  // air entries of the palette
  types::Bounds bounds_;
};

}  // namespace meshwright
