#pragma once
// What a schematic holds, per region and in total: blocks by name and state, block entities and
// entities by type, sizes and volumes. Air is not counted; where region boxes intersect each
// position counts once, for the first region in precedence order that holds a block there.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kelvara/universal_schematic.hpp"

namespace tervane_schematic::stats {

using Properties = std::vector<std::pair<std::string, std::string>>;
using kelvara::bounding_box::IVec3;

struct StateCount {
  Properties properties;  // sorted by key, then value
  std::uint64_t count = 0;
  friend bool operator==(const StateCount&, const StateCount&) = default;
};

struct BlockCount {
  std::string name;
  std::uint64_t count = 0;
  std::vector<StateCount> states;  // count descending, then properties
  friend bool operator==(const BlockCount&, const BlockCount&) = default;
};

struct TypeCount {
  std::string id;
  std::uint64_t count = 0;
  friend bool operator==(const TypeCount&, const TypeCount&) = default;
};

struct RegionStats {
  std::string name;
  IVec3 origin;
  IVec3 size;
  std::uint64_t volume = 0;
  std::uint64_t block_total = 0;
  std::vector<BlockCount> blocks;
  std::vector<TypeCount> entities;
  std::vector<TypeCount> block_entities;
};

struct SchematicStats {
  std::vector<RegionStats> regions;
  std::vector<BlockCount> blocks;  // count descending, then name
  std::vector<TypeCount> entities;
  std::vector<TypeCount> block_entities;
  std::uint64_t volume = 0;
  std::uint64_t block_total = 0;
  IVec3 size;  // (0, 0, 0) when no region is counted; an axis past 2^31 - 1 cells shows that much
};

using BlockTally = std::map<std::string, std::map<Properties, std::uint64_t>>;
using TypeTally = std::map<std::string, std::uint64_t>;

SchematicStats stats(const kelvara::universal_schematic::UniversalSchematic& schematic);
Properties sorted_properties(const kelvara::block_state::BlockState& state);
std::vector<BlockCount> block_counts(BlockTally tally);
std::vector<TypeCount> type_counts(TypeTally tally);

}  // namespace tervane_schematic::stats
