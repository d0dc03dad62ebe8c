/*
 * Walks a region's cells in index order and hands each drawable one to a visitor, with a block
 * converted once per palette entry. The constructor fills two lists parallel to the region's
 * palette, then runs that same walk to measure the bounds, so the lists must be complete first.
 */
#include "meshwright/region_source.hpp"

#include <algorithm>
#include <limits>

namespace meshwright {

RegionSource::RegionSource(const kelvara::region::Region& region) : region_(&region) {
  for (const auto& state : region.palette) {
    types::InputBlock block = types::InputBlock::make(state.name);
    for (const auto& [key, value] : state.properties) block.properties.insert_or_assign(key, value);
    skipped_.push_back(state.name == "minecraft:air" || state.name == "air");
    palette_.push_back(std::move(block));
  }
  constexpr float big = std::numeric_limits<float>::max();
  // Starts inverted so that the first block replaces both corners.
  bounds_ = {{big, big, big}, {-big, -big, -big}};
  iter_blocks([&](types::BlockPosition p, const types::InputBlock&) {
    std::array<float, 3> c{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    for (int a = 0; a < 3; ++a) {
      // Positions are cell centres: x = 10 spans 9.5 to 10.5.
      bounds_.min[a] = std::min(bounds_.min[a], c[a] - 0.5f);
      bounds_.max[a] = std::max(bounds_.max[a], c[a] + 0.5f);
    }
  });
}

void RegionSource::iter_blocks(const std::function<void(types::BlockPosition, const types::InputBlock&)>& visit) const {
  for (std::uint64_t i = 0; i < region_->volume(); ++i) {
    std::uint64_t entry = region_->blocks[i];
    // The range check must come first, as it guards both lookups by entry.
    if (entry >= palette_.size() || skipped_[entry]) continue;
    auto p = region_->cell_position(i);
    visit({p.x, p.y, p.z}, palette_[entry]);
  }
}

}  // namespace meshwright
