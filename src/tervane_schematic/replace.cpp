/*
 * Finds the cells that a mapping turns into another state, then lists, counts or rewrites them.
 * All three go through visit_mapped, which settles the outcome once per palette entry and then
 * walks the region's cells. regions_in_scope picks the regions for counting and applying; a box is
 * instead tested cell by cell during the walk. Applying collects a region's cells first and writes
 * them afterwards.
 */
#include "tervane_schematic/replace.hpp"

#include <algorithm>
#include <unordered_map>

#include "tervane_schematic/document.hpp"

namespace tervane_schematic::replace {

namespace {

// A property with AnyValue is skipped altogether, so the state need not even have it.
bool applies(const StateMatcher& matcher, const BlockState& state) {
  if (state.name != matcher.block) return false;
  for (const auto& [key, match] : matcher.properties) {
    const auto* wanted = std::get_if<std::string>(&match);
    if (!wanted) continue;
    auto value = state.get_property(key);
    if (!value || *value != *wanted) return false;
  }
  return true;
}

struct EntryMapping {
  std::size_t row;
  BlockState target;
  bool keeps_name;
};

}  // namespace

// Carried properties go in first, then the row's own replace or extend them without asking the
// catalogue: with half=top carried and half=bottom in the row, bottom wins. Without a catalogue
// only the row's own remain.
BlockState MappingRow::target_for(const BlockState& source_state, const BlockCatalog* catalog) const {
  BlockState::Properties pairs;
  if (catalog)
    for (const auto& [key, value] : source_state.properties)
      if (const auto* values = catalog->property(target, key); values && values->allows(value))
        pairs.emplace_back(key, value);
  for (const auto& [key, value] : target_properties) {
    auto found = std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == key; });
    if (found != pairs.end())
      found->second = value;
    else
      pairs.emplace_back(key, value);
  }
  // States that differ only in property order compare unequal, so a fixed order is needed for the
  // comparison with the palette entry in visit_mapped.
  std::sort(pairs.begin(), pairs.end());
  BlockState out(target);
  out.properties = std::move(pairs);
  return out;
}

namespace {

// Rows are matched once per palette entry; `visit(position, mapping)` is then called for each
// mapped cell in storage order. False when `stop` was seen set and the walk left off.
template <class Visit>
bool visit_mapped(const Region& region, const Mapping& mapping, const BlockCatalog* catalog, Visit&& visit,
                  const std::atomic<bool>* stop = nullptr) {
  std::vector<std::optional<EntryMapping>> entries(region.palette.size());
  for (std::size_t i = 0; i < region.palette.size(); ++i) {
    const BlockState& entry = region.palette[i];
    for (std::size_t r = 0; r < mapping.rows.size(); ++r) {
      const MappingRow& row = mapping.rows[r];
      if (!applies(row.source, entry)) continue;
      BlockState target = row.target_for(entry, catalog);
      // A row whose target equals the entry leaves it unmapped and still ends the search, so later
      // rows get no chance at it.
      if (target != entry) entries[i] = EntryMapping{r, target, target.name == entry.name};
      break;
    }
  }

  const auto* box = std::get_if<ScopeBox>(&mapping.scope);
  const auto& bounds = region.bounding_box;
  const std::uint64_t width = static_cast<std::uint64_t>(bounds.extent_x());
  const std::uint64_t length = static_cast<std::uint64_t>(bounds.extent_z());
  constexpr std::uint64_t stop_every = 1U << 14;  // cells between looks at `stop`
  for (std::uint64_t n = 0; n < region.blocks.size(); ++n) {
    // The first look comes at cell 0, so a flag set beforehand stops a small region too. Relaxed
    // order is enough because nothing else is read on the strength of the flag.
    if (stop && n % stop_every == 0 && stop->load(std::memory_order_relaxed)) return false;
    const std::uint64_t index = region.blocks[n];
    // An index beyond the palette is skipped, not looked up.
    if (index >= entries.size()) continue;
    const std::optional<EntryMapping>& mapped = entries[index];
    if (!mapped) continue;
    // Cells are stored along x, then z, then y. With width 4 and length 3, cell 23 lies at x 3, y
    // 23 / 12 = 1 and z (23 / 4) % 3 = 2 from the minimum corner.
    IVec3 at{static_cast<std::int32_t>(bounds.min.x + static_cast<std::int64_t>(n % width)),
             static_cast<std::int32_t>(bounds.min.y + static_cast<std::int64_t>(n / (width * length))),
             static_cast<std::int32_t>(bounds.min.z + static_cast<std::int64_t>((n / width) % length))};
    if (box && !(at.x >= box->min.x && at.x <= box->max.x && at.y >= box->min.y && at.y <= box->max.y &&
                 at.z >= box->min.z && at.z <= box->max.z))
      continue;
    visit(at, *mapped);
  }
  return true;
}

}  // namespace

std::vector<MappedCell> mapped_cells(const Region& region, const Mapping& mapping, const BlockCatalog* catalog) {
  std::vector<MappedCell> out;
  visit_mapped(region, mapping, catalog, [&](IVec3 at, const EntryMapping& mapped) {
    out.push_back({at, mapped.row, mapped.target, mapped.keeps_name});
  });
  return out;
}

std::vector<const Region*> regions_in_scope(const UniversalSchematic& schematic, const Scope& scope) {
  auto regions = document::regions_in_precedence(schematic);
  if (const auto* named = std::get_if<ScopeNamed>(&scope))
    std::erase_if(regions, [&](const Region* region) { return region->name != named->name; });
  return regions;
}

std::uint64_t apply_mapping(UniversalSchematic& schematic, const Mapping& mapping, const BlockCatalog* catalog) {
  // Region pointers from the scope are const, so the writable regions are fetched again below, by
  // name except for the default one.
  std::vector<std::pair<std::string, bool>> names;  // name, whether it is the default region
  for (const Region* region : regions_in_scope(schematic, mapping.scope))
    names.emplace_back(region->name, region == &schematic.default_region);
  std::uint64_t changed = 0;
  for (const auto& [name, is_default] : names) {
    Region* region = is_default ? &schematic.default_region : schematic.get_region_mut(name);
    if (!region) continue;
    // Every cell is mapped before any changes, so a row's result is never matched again.
    std::vector<std::pair<IVec3, const EntryMapping*>> pending;
    // The mapping passed to the visitor lives in a vector local to visit_mapped, so it is copied
    // once per palette entry, keyed by its address. Pointers to the copies stay valid as this map
    // grows, which a vector would not promise.
    std::unordered_map<const EntryMapping*, EntryMapping> targets;
    visit_mapped(*region, mapping, catalog, [&](IVec3 at, const EntryMapping& mapped) {
      pending.emplace_back(at, &targets.try_emplace(&mapped, mapped).first->second);
    });
    for (const auto& [at, target] : pending) {
      region->set_block(at.x, at.y, at.z, target->target);
      // Block entity data belongs to the old block, so it stays only when just the properties
      // change.
      if (!target->keeps_name) region->remove_block_entity(at);
      ++changed;
    }
  }
  return changed;
}

namespace {

std::optional<MappingCount> count_cells(const UniversalSchematic& schematic, const Mapping& mapping,
                                        const BlockCatalog* catalog, const std::atomic<bool>* stop) {
  MappingCount out;
  out.per_row.assign(mapping.rows.size(), 0);
  for (const Region* region : regions_in_scope(schematic, mapping.scope)) {
    const bool whole = visit_mapped(
        *region, mapping, catalog,
        [&](IVec3, const EntryMapping& mapped) {
          ++out.per_row[mapped.row];
          ++out.total;
        },
        stop);
    if (!whole) return std::nullopt;
  }
  return out;
}

}  // namespace

MappingCount mapping_count(const UniversalSchematic& schematic, const Mapping& mapping, const BlockCatalog* catalog) {
  auto counted = count_cells(schematic, mapping, catalog, nullptr);  // never stopped without a flag
  return counted ? std::move(*counted) : MappingCount{};
}

std::optional<MappingCount> mapping_count(const UniversalSchematic& schematic, const Mapping& mapping,
                                          const BlockCatalog* catalog, const std::atomic<bool>& stop) {
  return count_cells(schematic, mapping, catalog, &stop);
}

}  // namespace tervane_schematic::replace
