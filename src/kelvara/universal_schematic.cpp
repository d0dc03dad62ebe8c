/*
 * Stores and looks up blocks, block entities and entities across one default region and a map of
 * named ones. Point lookups go through one early-stopping walk, default region first and then
 * names in sorted order, and the merged view reproduces that precedence by merging in reverse.
 * Writes by position go to the default region only, which is first moved to the target while it is
 * still an empty single cell. UUID text parsing stands apart from the rest.
 */
#include "kelvara/universal_schematic.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace kelvara::universal_schematic {
namespace {

// Builds a one-cell region. A refusal here ends the process, since the constructor has no way to
// report one.
Region fresh_region(std::string name, IVec3 position) {
  auto region = Region::try_new(std::move(name), position, {1, 1, 1});
  if (!region) {
    std::fputs("region bounds or allocation exceed supported limits\n", stderr);
    std::abort();
  }
  return std::move(*region);
}

}  // namespace

// The literal "Main" is needed here: `default_region` is declared before `default_region_name`, so
// that member is not yet initialised when this runs.
UniversalSchematic::UniversalSchematic(std::string name) : default_region(fresh_region("Main", {0, 0, 0})) {
  metadata.name = std::move(name);
}

bool UniversalSchematic::add_region(Region region) {
  if (region.name == default_region_name) {
    default_region = std::move(region);
    return true;
  }
  if (other_regions.contains(region.name)) return false;
  other_region_order.push_back(region.name);
  // The key is a separate copy because `region` is moved from in the same call that files it.
  std::string key = region.name;
  other_regions.emplace(std::move(key), std::move(region));
  return true;
}

// Walks the recorded order but trusts the map for what exists: a recorded name whose region is
// gone is skipped, and a name recorded twice is listed once. The pointers refer into this document
// and do not outlive its regions.
std::vector<const Region*> UniversalSchematic::regions_in_added_order() const {
  std::vector<const Region*> out{&default_region};
  std::unordered_set<std::string_view> listed;
  for (const std::string& name : other_region_order) {
    auto found = other_regions.find(name);
    if (found != other_regions.end() && listed.insert(name).second) out.push_back(&found->second);
  }
  // Regions filed past `add_region` follow by name.
  for (const Region* region : sorted_named_regions()) {
    if (!listed.contains(region->name)) out.push_back(region);
  }
  return out;
}

Region* UniversalSchematic::get_region_mut(std::string_view name) {
  if (name == default_region_name) return &default_region;
  auto found = other_regions.find(std::string(name));
  return found == other_regions.end() ? nullptr : &found->second;
}

std::unordered_map<std::string, const Region*> UniversalSchematic::get_all_regions() const {
  std::unordered_map<std::string, const Region*> all;
  all.emplace(default_region_name, &default_region);
  for (const auto& [name, region] : other_regions) all.emplace(name, &region);
  return all;
}

// The map has no stable order of its own, so pointers to its entries are sorted by key; this is
// what makes lookups and merging repeatable.
std::vector<const Region*> UniversalSchematic::sorted_named_regions() const {
  std::vector<std::pair<const std::string*, const Region*>> named;
  named.reserve(other_regions.size());
  for (const auto& [name, region] : other_regions) named.emplace_back(&name, &region);
  std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  std::vector<const Region*> out;
  out.reserve(named.size());
  for (const auto& entry : named) out.push_back(entry.second);
  return out;
}

// `visit` returns true to stop the walk. The named regions are collected and sorted only when the
// default region did not stop it.
template <class F>
void UniversalSchematic::for_each_region(F&& visit) const {
  if (visit(default_region)) return;
  for (const Region* region : sorted_named_regions()) {
    if (visit(*region)) return;
  }
}

// Two passes. The first asks only regions whose tight bounds hold the cell, so empty space in one
// region does not hide another's blocks: with alpha spanning x 0..9 but filled only at 0, and beta
// filled at 5, cell 5 comes from beta. The second accepts any region whose box holds the cell. The
// result is null when no region covers it.
const BlockState* UniversalSchematic::get_block(std::int32_t x, std::int32_t y, std::int32_t z) const {
  const BlockState* answer = nullptr;
  for_each_region([&](const Region& region) {
    if (!region.tight_bounds || !region.tight_bounds->contains(x, y, z) || !region.bounding_box.contains(x, y, z)) {
      return false;
    }
    answer = region.block_at_cell(region.cell_index(x, y, z));
    return answer != nullptr;
  });
  if (answer != nullptr) return answer;
  for_each_region([&](const Region& region) {
    if (!region.bounding_box.contains(x, y, z)) return false;
    answer = region.block_at_cell(region.cell_index(x, y, z));
    return answer != nullptr;
  });
  return answer;
}

// Does nothing once the region has grown or holds a non-air block, so it can run before every
// write. Only block entities and entities are carried over; the rest starts anew at the given
// position.
void UniversalSchematic::place_fresh_default_region(std::int32_t x, std::int32_t y, std::int32_t z) {
  if (default_region.size != IVec3{1, 1, 1} || default_region.non_air_count != 0) return;
  Region moved = fresh_region(default_region_name, {x, y, z});
  // What the untouched start region held stays with the document.
  moved.block_entities = std::move(default_region.block_entities);
  moved.entities = std::move(default_region.entities);
  default_region = std::move(moved);
}

bool UniversalSchematic::set_block(std::int32_t x, std::int32_t y, std::int32_t z, const BlockState& block) {
  place_fresh_default_region(x, y, z);
  return default_region.set_block(x, y, z, block);
}

const block_entity::generic::BlockEntity* UniversalSchematic::get_block_entity(IVec3 position) const {
  const block_entity::generic::BlockEntity* answer = nullptr;
  for_each_region([&](const Region& region) {
    if (!region.bounding_box.contains(position.x, position.y, position.z)) return false;
    answer = region.get_block_entity(position);
    return answer != nullptr;
  });
  return answer;
}

// The default region counts even while it is empty, so an untouched start cell at the origin
// stretches the box to include it.
BoundingBox UniversalSchematic::get_bounding_box() const {
  BoundingBox box = default_region.bounding_box;
  for (const auto& [name, region] : other_regions) box = BoundingBox::union_of(box, region.bounding_box);
  return box;
}

Region UniversalSchematic::get_merged_region() const {
  std::vector<const Region*> named = sorted_named_regions();
  if (named.empty()) return default_region;
  // Starts from the last name and merges toward the first, then the default region, because each
  // later merge takes precedence. With three named regions the order is index 2, 1, 0, default.
  Region merged = *named.back();
  for (std::size_t i = named.size() - 1; i-- > 0;) merged.merge_with_precedence(*named[i]);
  merged.merge_with_precedence(default_region);
  merged.name = default_region_name;
  // Entities are rebuilt from the sources, replacing whatever the copy and the merges left in the
  // list, so each region contributes its own exactly once.
  merged.entities = default_region.entities;
  for (const Region* region : named)
    merged.entities.insert(merged.entities.end(), region->entities.begin(), region->entities.end());
  return merged;
}

// Default region's entities come first; the order of the other regions follows the hash map and
// must not be relied on.
std::vector<entity::Entity> UniversalSchematic::get_entities_as_list() const {
  std::vector<entity::Entity> out = default_region.entities;
  for (const auto& [name, region] : other_regions)
    out.insert(out.end(), region.entities.begin(), region.entities.end());
  return out;
}

std::optional<Uuid128> Uuid128::parse(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c != '-') digits.push_back(c);
  }
  if (digits.size() != 32) return std::nullopt;
  Uuid128 out;
  for (std::size_t i = 0; i < 32; ++i) {
    const char c = digits[i];
    unsigned v = 0;
    if (c >= '0' && c <= '9')
      v = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      v = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      v = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    // The first 16 digits fill `most`, the rest `least`; each digit shifts the half left by four
    // bits, so "1" then "2" gives 0x12.
    std::uint64_t& half = i < 16 ? out.most : out.least;
    half = (half << 4) | v;
  }
  return out;
}

}  // namespace kelvara::universal_schematic
