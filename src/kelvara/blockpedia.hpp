#pragma once
// Facts about the game's blocks, by full block id ("minecraft:oak_stairs"): for now each block's
// default state, the property pairs a block state leaves out. The table is static data, sorted by
// id; a lookup is a binary search with no start-up work.
//
//   if (const BlockFacts* facts = find("minecraft:oak_stairs"))
//     for (const auto& [key, value] : facts->default_state) ...;  // facing=north, half=bottom, ...

#include <span>
#include <string_view>
#include <utility>

namespace kelvara::blockpedia {

using Property = std::pair<std::string_view, std::string_view>;

struct BlockFacts {
  std::string_view id;
  std::span<const Property> default_state;  // a fixed order; empty for blocks without properties
};

// Every block of the newest release the table was made from, ascending by id (byte order).
std::span<const BlockFacts> blocks();

// The block's facts, or null for an id the table does not hold (another namespace, no namespace,
// a block newer than the table).
const BlockFacts* find(std::string_view id);

}  // namespace kelvara::blockpedia
