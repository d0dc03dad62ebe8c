#pragma once
// Block replacement: rows that turn cells of one block (optionally with given property values)
// into another block, within all regions, one region or a box. Counting changes nothing;
// applying maps every cell of a region before changing any, so one call never chains rows.
// Properties carry over to the new block where the catalogue says it accepts them.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kelvara/universal_schematic.hpp"
#include "tervane_block_assets/catalog.hpp"

namespace tervane_schematic::replace {

using kelvara::block_state::BlockState;
using kelvara::bounding_box::IVec3;
using kelvara::region::Region;
using kelvara::universal_schematic::UniversalSchematic;
using tervane_block_assets::BlockCatalog;

struct AnyValue {
  friend bool operator==(const AnyValue&, const AnyValue&) = default;
};
// Any value, or exactly this one (a cell without the property fails).
using PropertyMatch = std::variant<AnyValue, std::string>;

struct StateMatcher {
  std::string block;
  std::vector<std::pair<std::string, PropertyMatch>> properties;
};

struct MappingRow {
  StateMatcher source;
  std::string target;
  std::vector<std::pair<std::string, std::string>> target_properties;

  BlockState target_for(const BlockState& source_state, const BlockCatalog* catalog) const;
};

struct ScopeAll {};
struct ScopeNamed {
  std::string name;
};
struct ScopeBox {
  IVec3 min;
  IVec3 max;  // inclusive
};
using Scope = std::variant<ScopeAll, ScopeNamed, ScopeBox>;

struct Mapping {
  std::vector<MappingRow> rows;  // the first row that applies decides
  Scope scope = ScopeAll{};
};

struct MappedCell {
  IVec3 position;
  std::size_t row = 0;
  BlockState target;
  bool keeps_name = false;
};

struct MappingCount {
  std::uint64_t total = 0;
  std::vector<std::uint64_t> per_row;
};

std::vector<MappedCell> mapped_cells(const Region& region, const Mapping& mapping, const BlockCatalog* catalog);
std::vector<const Region*> regions_in_scope(const UniversalSchematic& schematic, const Scope& scope);
// The number of cells set.
std::uint64_t apply_mapping(UniversalSchematic& schematic, const Mapping& mapping, const BlockCatalog* catalog);
MappingCount mapping_count(const UniversalSchematic& schematic, const Mapping& mapping, const BlockCatalog* catalog);
// The same count, given up (none) soon after `stop` is set: a newer count is wanted instead.
std::optional<MappingCount> mapping_count(const UniversalSchematic& schematic, const Mapping& mapping,
                                          const BlockCatalog* catalog, const std::atomic<bool>& stop);

}  // namespace tervane_schematic::replace
