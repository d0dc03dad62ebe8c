#pragma once
// The block entities of one region, one per position. Records are shared between copies of the
// store (regions are copied, merged and compacted without copying block-entity data); a record
// that was replaced or removed is unreachable and its slot is reclaimed once such slots dominate.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelvara/block_entity/generic.hpp"
#include "kelvara/bounding_box.hpp"

namespace kelvara::block_entity_store {

using block_entity::generic::BlockEntity;
using bounding_box::IVec3;

class BlockEntityStore {
 public:
  // Files `entity` under `position`; answers the block entity that was there.
  std::optional<BlockEntity> insert(IVec3 position, BlockEntity entity);
  const BlockEntity* get(IVec3 position) const;
  std::optional<BlockEntity> remove(IVec3 position);
  std::size_t len() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  // Every (position, block entity) in the index's order.
  std::vector<std::pair<IVec3, const BlockEntity*>> iter() const;
  std::vector<const BlockEntity*> values() const;
  std::vector<IVec3> positions() const;
  std::vector<std::pair<IVec3, BlockEntity>> drain();
  void extend(const std::vector<std::pair<IVec3, BlockEntity>>& pairs);

 private:
  void reclaim();

  std::vector<std::shared_ptr<const BlockEntity>> entries_;
  std::unordered_map<IVec3, std::uint32_t, bounding_box::IVec3Hash> index_;
};

}  // namespace kelvara::block_entity_store
