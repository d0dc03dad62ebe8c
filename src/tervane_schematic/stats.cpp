/*
 * Counts blocks, entities and block entities region by region and adds them up for the whole
 * schematic. stats() takes the regions in precedence order, tallies each one into ordered maps,
 * merges these into a total and turns the maps into lists sorted by count. If region boxes
 * intersect, all regions share two sets of claimed positions, so the order of the loop decides
 * which region a shared position counts for. Without an intersection the sets are not created and
 * no position is computed.
 */
#include "tervane_schematic/stats.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "tervane_schematic/document.hpp"

namespace tervane_schematic::stats {

namespace {

using kelvara::bounding_box::BoundingBox;
using kelvara::bounding_box::IVec3Hash;
using kelvara::region::Region;
using PositionSet = std::unordered_set<IVec3, IVec3Hash>;

// Compares full names, so "air" without a namespace counts as a block.
bool is_air_name(std::string_view name) {
  return name == "minecraft:air" || name == "minecraft:cave_air" || name == "minecraft:void_air";
}

// Regions far apart can span more than 2^31 cells on an axis: the size then shows the largest
// value rather than a wrapped one, and the volume is taken from the box itself.
IVec3 extent(const BoundingBox& box) {
  auto axis = [](std::int64_t n) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
  };
  return {axis(box.extent_x()), axis(box.extent_y()), axis(box.extent_z())};
}

std::uint64_t volume_of(const BoundingBox& box) {
  std::uint64_t volume = 0;
  // Either multiplication may overflow: 2^32 x 2^32 already fails at the first one. The result is
  // then the largest value, not a wrapped one.
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(box.extent_x()), static_cast<std::uint64_t>(box.extent_y()),
                             &volume) ||
      __builtin_mul_overflow(volume, static_cast<std::uint64_t>(box.extent_z()), &volume))
    return std::numeric_limits<std::uint64_t>::max();
  return volume;
}

struct Tallies {
  BlockTally blocks;
  TypeTally entities;
  TypeTally block_entities;
};

// `claimed` is null when no two region boxes intersect.
Tallies tally_region(const Region& region, PositionSet* cells_claimed, PositionSet* entities_claimed) {
  Tallies out;
  const auto& palette = region.palette;
  // Matching once per palette entry; the cells then only bump counters.
  std::vector<std::optional<Properties>> sorted(palette.size());
  // An entry left empty marks air, so the cell loop needs no further name comparison.
  for (std::size_t i = 0; i < palette.size(); ++i)
    if (!is_air_name(palette[i].name)) sorted[i] = sorted_properties(palette[i]);
  std::vector<std::uint64_t> per_entry(palette.size(), 0);

  const BoundingBox& box = region.bounding_box;
  const std::uint64_t width = static_cast<std::uint64_t>(box.extent_x());
  const std::uint64_t length = static_cast<std::uint64_t>(box.extent_z());
  for (std::uint64_t n = 0; n < region.blocks.size(); ++n) {
    const std::uint64_t index = region.blocks[n];
    // Skipped before anything is claimed; otherwise air in an earlier region would hide a block of
    // a later one.
    if (index >= palette.size() || !sorted[index]) continue;
    if (cells_claimed) {
      // Cells run along x first, then z, then y. With width 2 and length 3, n = 11 gives x = 11 %
      // 2 = 1, z = (11 / 2) % 3 = 2 and y = 11 / 6 = 1, added to the box's minimum.
      IVec3 at{static_cast<std::int32_t>(box.min.x + static_cast<std::int64_t>(n % width)),
               static_cast<std::int32_t>(box.min.y + static_cast<std::int64_t>(n / (width * length))),
               static_cast<std::int32_t>(box.min.z + static_cast<std::int64_t>((n / width) % length))};
      // The insertion fails if an earlier region already has a block here.
      if (!cells_claimed->insert(at).second) continue;
    }
    ++per_entry[index];
  }
  // Adds rather than assigns, because two palette entries may be the same state, for example with
  // their properties in another order.
  for (std::size_t i = 0; i < palette.size(); ++i)
    if (per_entry[i] > 0) out.blocks[palette[i].name][*sorted[i]] += per_entry[i];

  for (const auto& entity : region.entities) ++out.entities[entity.id];
  for (const auto& [position, block_entity] : region.block_entities.iter()) {
    // Claimed separately from the cells, since a block and its block entity share a position and
    // would otherwise shut each other out.
    if (entities_claimed && !entities_claimed->insert(position).second) continue;
    ++out.block_entities[block_entity->id];
  }
  return out;
}

void add_into(Tallies& total, const Tallies& part) {
  for (const auto& [name, states] : part.blocks)
    for (const auto& [properties, count] : states) total.blocks[name][properties] += count;
  for (const auto& [id, count] : part.entities) total.entities[id] += count;
  for (const auto& [id, count] : part.block_entities) total.block_entities[id] += count;
}

std::uint64_t total_of(const std::vector<BlockCount>& blocks) {
  std::uint64_t total = 0;
  for (const auto& block : blocks) total += block.count;
  return total;
}

}  // namespace

Properties sorted_properties(const kelvara::block_state::BlockState& state) {
  // Sorts a copy, so the schematic's own property order stays as it was.
  Properties pairs = state.properties;
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

std::vector<BlockCount> block_counts(BlockTally tally) {
  std::vector<BlockCount> out;
  out.reserve(tally.size());
  for (auto& [name, states] : tally) {
    BlockCount block{name, 0, {}};
    for (auto& [properties, count] : states) {
      block.count += count;
      block.states.push_back({properties, count});
    }
    // The map already lists states by properties; a stable sort keeps that for equal counts.
    std::stable_sort(block.states.begin(), block.states.end(),
                     [](const StateCount& a, const StateCount& b) { return a.count > b.count; });
    out.push_back(std::move(block));
  }
  // The map supplies the blocks by name, and the stable sort keeps that order for equal counts.
  std::stable_sort(out.begin(), out.end(), [](const BlockCount& a, const BlockCount& b) { return a.count > b.count; });
  return out;
}

std::vector<TypeCount> type_counts(TypeTally tally) {
  std::vector<TypeCount> out;
  out.reserve(tally.size());
  for (auto& [id, count] : tally) out.push_back({id, count});
  std::stable_sort(out.begin(), out.end(), [](const TypeCount& a, const TypeCount& b) { return a.count > b.count; });
  return out;
}

SchematicStats stats(const kelvara::universal_schematic::UniversalSchematic& schematic) {
  const auto regions = document::regions_in_precedence(schematic);
  std::optional<PositionSet> cells_claimed;
  std::optional<PositionSet> entities_claimed;
  // The sets live outside the loop because claims must carry over from one region to the next.
  if (document::regions_overlap(regions)) {
    cells_claimed.emplace();
    entities_claimed.emplace();
  }

  SchematicStats out;
  Tallies total;
  std::optional<BoundingBox> box;
  for (const Region* region : regions) {
    Tallies part = tally_region(*region, cells_claimed ? &*cells_claimed : nullptr,
                                entities_claimed ? &*entities_claimed : nullptr);
    // Has to come before the part's maps are moved into the region's entry below.
    add_into(total, part);
    box = box ? BoundingBox::union_of(*box, region->bounding_box) : region->bounding_box;

    RegionStats entry;
    entry.name = region->name;
    entry.origin = region->bounding_box.min;
    entry.size = extent(region->bounding_box);
    entry.volume = volume_of(region->bounding_box);
    entry.blocks = block_counts(std::move(part.blocks));
    entry.block_total = total_of(entry.blocks);
    entry.entities = type_counts(std::move(part.entities));
    entry.block_entities = type_counts(std::move(part.block_entities));
    out.regions.push_back(std::move(entry));
  }
  out.blocks = block_counts(std::move(total.blocks));
  out.block_total = total_of(out.blocks);
  out.entities = type_counts(std::move(total.entities));
  out.block_entities = type_counts(std::move(total.block_entities));
  // Without a region there is no box, and size and volume keep their zero defaults.
  if (box) {
    out.size = extent(*box);
    out.volume = volume_of(*box);
  }
  return out;
}

}  // namespace tervane_schematic::stats
