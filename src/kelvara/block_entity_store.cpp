/*
 * Keeps block entities in a list of slots and finds them through an index from position to slot
 * number. Insertion appends a slot, while replacement and removal empty the old one and leave the
 * other numbers valid; a later insertion packs the list. Each index entry must name a filled slot,
 * since replacing, removing and draining dereference it unchecked.
 */
#include "kelvara/block_entity_store.hpp"

namespace kelvara::block_entity_store {

std::optional<BlockEntity> BlockEntityStore::insert(IVec3 position, BlockEntity entity) {
  // Must run before the slot number is taken, because packing renumbers the slots. With 64 slots,
  // 31 live entries trigger it (64 > 62) and 32 do not.
  if (entries_.size() >= 64 && entries_.size() > 2 * index_.size()) reclaim();
  const auto place = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(std::make_shared<const BlockEntity>(std::move(entity)));
  auto [it, fresh] = index_.try_emplace(position, place);
  if (fresh) return std::nullopt;
  std::optional<BlockEntity> old(*entries_[it->second]);
  entries_[it->second].reset();
  it->second = place;
  return old;
}

// The pointer outlasts growth and packing, which move only the shared pointers, but replacing or
// removing the entity here can end it.
const BlockEntity* BlockEntityStore::get(IVec3 position) const {
  auto found = index_.find(position);
  return found == index_.end() ? nullptr : entries_[found->second].get();
}

std::optional<BlockEntity> BlockEntityStore::remove(IVec3 position) {
  auto found = index_.find(position);
  if (found == index_.end()) return std::nullopt;
  std::optional<BlockEntity> old(*entries_[found->second]);
  entries_[found->second].reset();
  index_.erase(found);
  return old;
}

std::vector<std::pair<IVec3, const BlockEntity*>> BlockEntityStore::iter() const {
  std::vector<std::pair<IVec3, const BlockEntity*>> out;
  out.reserve(index_.size());
  for (const auto& [position, place] : index_) out.emplace_back(position, entries_[place].get());
  return out;
}

std::vector<const BlockEntity*> BlockEntityStore::values() const {
  std::vector<const BlockEntity*> out;
  out.reserve(index_.size());
  for (const auto& [position, place] : index_) out.push_back(entries_[place].get());
  return out;
}

std::vector<IVec3> BlockEntityStore::positions() const {
  std::vector<IVec3> out;
  out.reserve(index_.size());
  for (const auto& [position, place] : index_) out.push_back(position);
  return out;
}

std::vector<std::pair<IVec3, BlockEntity>> BlockEntityStore::drain() {
  std::vector<std::pair<IVec3, BlockEntity>> out;
  out.reserve(index_.size());
  for (const auto& [position, place] : index_) out.emplace_back(position, *entries_[place]);
  entries_.clear();
  index_.clear();
  return out;
}

void BlockEntityStore::extend(const std::vector<std::pair<IVec3, BlockEntity>>& pairs) {
  entries_.reserve(entries_.size() + pairs.size());
  // A position given twice keeps its later entity; the earlier one is dropped with the result of
  // insert.
  for (const auto& [position, entity] : pairs) insert(position, entity);
}

void BlockEntityStore::reclaim() {
  std::vector<std::shared_ptr<const BlockEntity>> live;
  live.reserve(index_.size() * 2);
  // Walking the index leaves the empty slots behind, and the new numbers follow the index's order.
  for (auto& [position, place] : index_) {
    live.push_back(std::move(entries_[place]));
    place = static_cast<std::uint32_t>(live.size() - 1);
  }
  entries_ = std::move(live);
}

}  // namespace kelvara::block_entity_store
