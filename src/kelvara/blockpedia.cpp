/*
 * Finds a block's facts by binary search, which relies on blocks() being sorted by id.
 */
#include "kelvara/blockpedia.hpp"

#include <algorithm>

namespace kelvara::blockpedia {

const BlockFacts* find(std::string_view id) {
  const auto table = blocks();
  const auto it = std::ranges::lower_bound(table, id, {}, &BlockFacts::id);
  return it != table.end() && it->id == id ? &*it : nullptr;
}

}  // namespace kelvara::blockpedia
