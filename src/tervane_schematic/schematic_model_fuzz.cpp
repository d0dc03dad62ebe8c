// Fuzz target of what the schematic services make of a loaded Litematica file (the reader itself is
// fuzzed in kelvara). An input that is not gzip is compressed first, so that mutations reach the
// tag data. Whatever loads must keep the services' promises: the studio's reader agrees with the
// bounded one; the precedence order and the overlap answer match a plain walk over the regions;
// the statistics count each non-air cell once, for the first region in precedence holding a block
// there; the fingerprint ignores metadata, names and palette layout, and the conversion leaves its
// source alone; a replacement sets as many cells as it counted; and an edit of the metadata, like
// the blocks, survives a save and a load.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelvara/formats/litematic.hpp"
#include "tervane_nbt/testing/deflate.hpp"
#include "tervane_schematic/convert.hpp"
#include "tervane_schematic/document.hpp"
#include "tervane_schematic/fingerprint.hpp"
#include "tervane_schematic/metadata.hpp"
#include "tervane_schematic/replace.hpp"
#include "tervane_schematic/stats.hpp"

namespace fuzz_targets {

namespace model_fuzz {

namespace document = tervane_schematic::document;
namespace stats = tervane_schematic::stats;
namespace fingerprint = tervane_schematic::fingerprint;
namespace metadata = tervane_schematic::metadata;
namespace replace = tervane_schematic::replace;
namespace convert = tervane_schematic::convert;
using kelvara::bounding_box::BoundingBox;
using kelvara::bounding_box::IVec3;
using kelvara::bounding_box::IVec3Hash;
using kelvara::region::Region;
using kelvara::universal_schematic::UniversalSchematic;

// Aborts rather than using assert, which NDEBUG would compile away, so a broken promise ends the
// process in any build and the fuzzer records the input as a crash.
void check(bool held) {
  if (!held) std::abort();
}

// Only these three full names are air. A bare "air" is a block like any other, and the statistics
// must draw the same line or the tallies compared in check_stats would differ.
bool is_air(std::string_view name) {
  return name == "minecraft:air" || name == "minecraft:cave_air" || name == "minecraft:void_air";
}

// A default region that holds nothing: one cell, no block, no entity and no block entity. Such a
// region is expected to be absent from the precedence list, while a single cell holding stone or
// an entity keeps it listed.
bool is_placeholder(const Region& region) {
  return region.size == IVec3{1, 1, 1} && region.non_air_count == 0 && region.entities.empty() &&
         region.block_entities.empty();
}

// Expects the default region first, if it is listed at all, and then the other regions by strictly
// rising name. The strict comparison also rules out a region listed twice, so with the matching
// length nothing can be missing.
void check_precedence(const UniversalSchematic& schematic, const std::vector<const Region*>& regions) {
  const bool with_default = !is_placeholder(schematic.default_region);
  check(regions.size() == schematic.other_regions.size() + (with_default ? 1 : 0));
  if (with_default) check(regions.front() == &schematic.default_region);
  for (std::size_t i = with_default ? 1 : 0; i < regions.size(); ++i) {
    check(regions[i] != &schematic.default_region);
    // The default region's name takes no part in the order, so the first named region has no
    // predecessor to compare with: comparisons start at index 2 with a default region and at index
    // 1 without one.
    if (i > (with_default ? 1u : 0u)) check(regions[i - 1]->name < regions[i]->name);
  }
}

// Both corners belong to the box, hence <= on each axis. Spans 0..2 and 2..5 share cell 2 because
// max(0, 2) <= min(2, 5), while 0..1 and 2..5 share none.
bool share_a_cell(const BoundingBox& a, const BoundingBox& b) {
  return std::max(a.min.x, b.min.x) <= std::min(a.max.x, b.max.x) &&
         std::max(a.min.y, b.min.y) <= std::min(a.max.y, b.max.y) &&
         std::max(a.min.z, b.min.z) <= std::min(a.max.z, b.max.z);
}

// Compares each pair once, in time quadratic in the number of regions. It is kept plain because it
// is the reference for document::regions_overlap; an empty list or a single region gives false.
bool any_overlap(const std::vector<const Region*>& regions) {
  for (std::size_t i = 0; i < regions.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (share_a_cell(regions[i]->bounding_box, regions[j]->bounding_box)) return true;
  return false;
}

using Tally = std::map<std::string, std::map<stats::Properties, std::uint64_t>>;

// Each non-air cell, for the first region in precedence order holding a block there.
Tally walk_cells(const std::vector<const Region*>& regions) {
  std::unordered_map<IVec3, const kelvara::block_state::BlockState*, IVec3Hash> first;
  for (const Region* region : regions) {
    for (std::uint64_t i = 0; i < region->blocks.size(); ++i) {
      const auto* state = region->block_at_cell(i);
      // Air claims nothing, so a position that is air in an earlier region stays open for a block
      // of a later one.
      if (state == nullptr || is_air(state->name)) continue;
      // try_emplace leaves an existing entry alone, which is what makes the first region win:
      // stone in the first region and dirt in the second at one position count as one stone.
      first.try_emplace(region->cell_position(i), state);
    }
  }
  Tally out;
  // Sorting the properties merges states that differ only in the order in which their properties
  // were written.
  for (const auto& [position, state] : first) ++out[state->name][stats::sorted_properties(*state)];
  return out;
}

// Turns the ordered list back into a map that can be compared with walk_cells, and on the way
// checks the form of the list: positive counts, sorted properties, matching sums and a strict
// order.
Tally tally_of(const std::vector<stats::BlockCount>& blocks) {
  Tally out;
  for (const auto& block : blocks) {
    std::uint64_t sum = 0;
    for (const auto& state : block.states) {
      check(state.count > 0);
      check(std::is_sorted(state.properties.begin(), state.properties.end()));
      // The emplace fails when a state is listed twice under one block name, so duplicates are
      // caught instead of being merged silently.
      check(out[block.name].emplace(state.properties, state.count).second);
      sum += state.count;
    }
    check(sum == block.count);
    for (std::size_t i = 1; i < block.states.size(); ++i) {
      const auto& a = block.states[i - 1];
      const auto& b = block.states[i];
      // Larger counts come first and equal counts go by properties. Counts 4, 1, 1 pass only if
      // the properties of the second state sort before those of the third.
      check(a.count > b.count || (a.count == b.count && a.properties < b.properties));
    }
  }
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    const auto& a = blocks[i - 1];
    const auto& b = blocks[i];
    // The same rule one level up, with the name breaking ties, so that the order is total and does
    // not depend on how the blocks were collected.
    check(a.count > b.count || (a.count == b.count && a.name < b.name));
  }
  return out;
}

// In 128 bits: regions far apart span up to 2^32 cells per axis. The volume saturates.
__extension__ typedef unsigned __int128 Wide;  // NOLINT(modernize-use-using): __extension__ needs the typedef
std::uint64_t volume_of(const BoundingBox& box) {
  // Each factor is at most 2^32, so the product is at most 2^96 and fits. A box of 2^32 x 2^32 x 1
  // cells gives 2^64, one more than the result type holds, and saturates.
  const auto cells =
      static_cast<Wide>(box.extent_x()) * static_cast<Wide>(box.extent_y()) * static_cast<Wide>(box.extent_z());
  return cells > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                           : static_cast<std::uint64_t>(cells);
}

// The shown size of an axis: the largest 32-bit value when the span passes it.
std::int32_t shown(std::int64_t extent) {
  // A span from -2^31 to 10 has 2^31 + 11 cells and is shown as 2^31 - 1.
  return extent > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                           : static_cast<std::int32_t>(extent);
}

// Recomputes the figures of stats() by simpler means and compares them. The summary is returned so
// that callers can go on with its block tally without computing it again.
stats::SchematicStats check_stats(const UniversalSchematic& schematic) {
  const auto regions = document::regions_in_precedence(schematic);
  check_precedence(schematic, regions);
  const bool overlap = document::regions_overlap(regions);
  check(overlap == any_overlap(regions));

  auto summary = stats::stats(schematic);
  check(tally_of(summary.blocks) == walk_cells(regions));
  std::uint64_t sum = 0;
  for (const auto& block : summary.blocks) sum += block.count;
  check(sum == summary.block_total);

  check(summary.regions.size() == regions.size());
  std::uint64_t region_sum = 0;
  std::uint64_t entities = 0;
  std::uint64_t block_entities = 0;
  // Distinct positions of block entities over all regions; two regions with a chest at the same
  // position add one key here but two to block_entities.
  std::unordered_map<IVec3, int, IVec3Hash> block_entity_cells;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const auto& entry = summary.regions[i];
    check(entry.name == regions[i]->name);
    check(entry.origin == regions[i]->bounding_box.min);
    check(entry.volume == volume_of(regions[i]->bounding_box));
    check(entry.block_total <= entry.volume);
    (void)tally_of(entry.blocks);
    region_sum += entry.block_total;
    entities += regions[i]->entities.size();
    block_entities += regions[i]->block_entities.len();
    for (const auto& [position, block_entity] : regions[i]->block_entities.iter()) ++block_entity_cells[position];
  }
  // Without an overlap no cell can be claimed by an earlier region, so the regions' totals must
  // add up exactly. With one, only the lower bound below is required.
  if (!overlap) check(region_sum == summary.block_total);
  check(region_sum >= summary.block_total);
  std::uint64_t counted_entities = 0;
  for (const auto& type : summary.entities) counted_entities += type.count;
  // Entities are not tied to a cell, so they are summed over the regions even where boxes
  // intersect.
  check(counted_entities == entities);
  std::uint64_t counted_block_entities = 0;
  for (const auto& type : summary.block_entities) counted_block_entities += type.count;
  // Block entities do belong to a position: once boxes intersect each position counts once,
  // otherwise the plain sum holds.
  check(counted_block_entities == (overlap ? block_entity_cells.size() : block_entities));

  if (regions.empty()) {
    check(summary.size == IVec3{} && summary.volume == 0);
  } else {
    // Starts from a real region's box. Starting from a zero box would pull the origin into the
    // union and enlarge it for regions that lie elsewhere.
    BoundingBox box = regions.front()->bounding_box;
    for (const Region* region : regions) box = BoundingBox::union_of(box, region->bounding_box);
    check(summary.size == IVec3{shown(box.extent_x()), shown(box.extent_y()), shown(box.extent_z())});
    check(summary.volume == volume_of(box));
  }
  return summary;
}

// The same content under other names, other metadata and another palette layout.
UniversalSchematic disguised(const UniversalSchematic& schematic) {
  // All changes go to a copy, since the caller compares the result with the fingerprint of the
  // untouched schematic.
  UniversalSchematic out = schematic;
  out.metadata.name = "renamed";
  out.metadata.author = "someone else";
  out.metadata.time_created = 1;
  out.metadata.data_version = out.metadata.data_version.value_or(0) + 1;
  auto relay = [](Region& region) {
    // The length before the extra entry is added; the index mapping below depends on the old
    // length.
    const std::size_t n = region.palette.size();
    if (n == 0) return;
    std::reverse(region.palette.begin(), region.palette.end());
    region.palette.push_back(region.palette.back());  // a second entry of the old first one
    // Follows the palette's new layout. A palette A, B, C becomes C, B, A, A: old index 2 turns
    // into 0, 1 stays 1, and 0 turns into 2 in even cells and 3 in odd ones, so both copies of A
    // are used.
    for (std::uint64_t i = 0; i < region.blocks.size(); ++i) {
      auto& index = region.blocks[i];
      if (index >= n) continue;
      index = index == 0 && i % 2 == 1 ? n : n - 1 - index;
    }
    // The lookup index and the air index are derived from the palette and would still describe the
    // old layout.
    region.rebuild_palette_index();
    region.air_index = kelvara::region::find_air_index(region.palette);
  };
  relay(out.default_region);
  std::unordered_map<std::string, Region> renamed;
  std::vector<std::string> order;
  std::size_t k = 0;
  for (auto& [name, region] : out.other_regions) {
    relay(region);
    // The counter keeps the new names distinct, so no region is dropped when the map is rebuilt.
    // Map key, region name and order list have to change together.
    region.name = "zz-fuzz-" + std::to_string(k++);
    order.push_back(region.name);
    renamed.emplace(region.name, std::move(region));
  }
  out.other_regions = std::move(renamed);
  out.other_region_order = std::move(order);
  return out;
}

// The text form must be 64 lowercase hexadecimal digits, and the disguised copy must give the same
// fingerprint as the original.
void check_fingerprint(const UniversalSchematic& schematic, const fingerprint::Fingerprint& print) {
  const std::string text = print.text();
  check(text.size() == 64);
  check(std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
  check(fingerprint::fingerprint(disguised(schematic)) == print);
}

// Saving crops regions to their content, which lifts the file's size limits: inputs whose saved
// form would pass the fuzzer's memory are not saved.
bool fits(const UniversalSchematic& schematic, const kelvara::formats::limits::DecodeLimits& limits) {
  auto small = [&](const BoundingBox& box) {
    return static_cast<bool>(limits.check_dimensions(box.extent_x(), box.extent_y(), box.extent_z()));
  };
  // The box around everything is tested first, then the content of each region, because the
  // content is what a save writes. A region without content bounds has nothing to test and passes.
  if (!small(schematic.get_bounding_box())) return false;
  for (const auto& [name, region] : schematic.get_all_regions())
    if (auto content = region->get_content_bounds(); content && !small(*content)) return false;
  return true;
}

// `blocks` is the tally taken before the edit. The metadata edit must not touch the blocks, so the
// same tally is expected after the save and the load.
void check_edit_and_save(const UniversalSchematic& schematic, const Tally& blocks,
                         const kelvara::formats::limits::DecodeLimits& limits) {
  UniversalSchematic edited = schematic;
  // A name made only of white space is refused, and the refusal must be complete: neither the
  // author "a", the description "b" nor the time 5 may reach the schematic.
  check(!metadata::apply(edited, {" \t", "a", "b"}, 5));
  // Field by field: the other metadata keys may hold a NaN, which equals nothing.
  check(edited.metadata.name == schematic.metadata.name && edited.metadata.author == schematic.metadata.author &&
        edited.metadata.description == schematic.metadata.description &&
        edited.metadata.time_modified == schematic.metadata.time_modified);
  // A fixed time instead of the clock, so that an input behaves the same on each run.
  constexpr std::int64_t now = 1767225600000;
  check(metadata::apply(edited, {"  Fuzzed house ", " builder\t", " two\nlines "}, now).has_value());
  const auto info = metadata::read(edited);
  // Name and author lose the white space around them, while the description is kept to the letter,
  // including its leading space and line breaks.
  check(info.name == "Fuzzed house" && info.author == "builder" && info.description == " two\nlines ");
  // The creation time is filled in only where the file had none; the time of modification is
  // always replaced.
  check(info.modified == now && info.created == schematic.metadata.time_created.value_or(now));
  check(info.data_version == document::recorded_data_version(schematic));
  if (!fits(edited, limits)) return;

  auto bytes = document::to_litematic_bytes(edited);
  if (!bytes) {
    check(!bytes.error().message().empty());
    return;  // a tree the tag writer cannot hold is refused
  }
  auto again = document::load_litematic(*bytes);
  check(again.has_value());
  if (!again) return;
  const auto reread = metadata::read(*again);
  check(reread.name == info.name && reread.author == info.author && reread.description == info.description);
  check(reread.created == info.created && reread.modified == info.modified);
  // A schematic without a recorded version is saved with the default one, so the reloaded file has
  // a version even if the source had none.
  check(reread.data_version == info.data_version.value_or(convert::kDefaultDataVersion));
  // The reloaded schematic goes through all the checks of check_stats, but only its blocks are
  // compared: cropping on save may change the boxes, and with them sizes and volumes.
  check(tally_of(check_stats(*again).blocks) == blocks);
  // Entities and block entities are written with their regions, each region's own kept.
  auto held = [](const UniversalSchematic& s) {
    // Keyed by name in an ordered map, so the comparison does not depend on the order in which the
    // regions are visited. Only the numbers are compared, not the contents.
    std::map<std::string, std::pair<std::size_t, std::size_t>> out;
    for (const auto& [name, region] : s.get_all_regions())
      out[name] = {region->entities.size(), region->block_entities.len()};
    return out;
  };
  check(held(*again) == held(edited));
}

void check_replace(const UniversalSchematic& schematic) {
  const auto regions = document::regions_in_precedence(schematic);
  std::string source;
  for (const Region* region : regions) {
    // Takes the first suitable palette entry. A palette may list a block that no cell uses, so the
    // expected count can be 0 and the checks below must hold for that too.
    for (const auto& state : region->palette)
      if (!is_air(state.name) && state.name != "fuzz:replaced") {
        source = state.name;
        break;
      }
    if (!source.empty()) break;
  }
  if (source.empty()) return;
  auto cells_named = [](const Region& region, std::string_view name) {
    // Counts by name, whatever the properties, and region by region: a position shared by two
    // regions counts twice, because a replacement changes the cells of both.
    std::uint64_t n = 0;
    for (std::uint64_t i = 0; i < region.blocks.size(); ++i)
      if (const auto* state = region.block_at_cell(i); state != nullptr && state->name == name) ++n;
    return n;
  };
  std::uint64_t expected = 0;
  std::uint64_t already = 0;  // the input may hold the target block itself
  for (const Region* region : regions) {
    expected += cells_named(*region, source);
    already += cells_named(*region, "fuzz:replaced");
  }

  replace::Mapping mapping;
  // The row gives no properties for the source, and the expected count includes each state of that
  // name.
  mapping.rows.push_back({{source, {}}, "fuzz:replaced", {}});
  const auto counted = replace::mapping_count(schematic, mapping, nullptr);
  // With a single row, the row's count and the total must be the same number.
  check(counted.total == expected && counted.per_row == std::vector<std::uint64_t>{expected});

  UniversalSchematic changed = schematic;
  check(replace::apply_mapping(changed, mapping, nullptr) == expected);
  // Nothing is left to replace after the first pass, which shows that it reached all the regions.
  check(replace::mapping_count(changed, mapping, nullptr).total == 0);
  std::uint64_t placed = 0;
  for (const Region* region : document::regions_in_precedence(changed)) {
    placed += cells_named(*region, "fuzz:replaced");
    // The old block's entity goes with it.
    for (const auto& [position, block_entity] : region->block_entities.iter()) {
      // A block entity may lie outside its region's box, where there is no cell to look up.
      if (!region->bounding_box.contains(position.x, position.y, position.z)) continue;
      const auto* state = region->block_at_cell(region->cell_index(position.x, position.y, position.z));
      // If the input already held the target block, a block entity there may be its own, so this
      // check is waived for the whole input.
      check(state == nullptr || state->name != "fuzz:replaced" || already > 0);
    }
  }
  // With 5 source cells and 2 target cells beforehand, 7 target cells must be found.
  check(placed == expected + already);
  (void)check_stats(changed);
}

void check_convert(const UniversalSchematic& schematic, const fingerprint::Fingerprint& print, std::int32_t target) {
  auto converted = convert::to_bytes_for_data_version(schematic, target, std::nullopt);
  // Stands before the early return so that a refused conversion is also held to leaving its source
  // unchanged.
  check(fingerprint::fingerprint(schematic) == print);
  if (!converted) {
    check(!converted.error().message().empty());
    return;
  }
  const auto& report = converted->second;
  check(report.from == document::recorded_data_version(schematic).value_or(convert::kDefaultDataVersion));
  check(report.to == target);
  // From version 2586, target 1343 is Backward, 2586 is Same and 3465 is Forward.
  check(report.direction == (target < report.from    ? convert::Direction::Backward
                             : target == report.from ? convert::Direction::Same
                                                     : convert::Direction::Forward));
  // The most severe losses come first; equal severities may stand in any order.
  check(std::ranges::is_sorted(report.losses, std::greater<>{}, &convert::Loss::severity));
  auto again = document::load_litematic(converted->first);
  check(again.has_value());
  if (!again) return;
  check(document::recorded_data_version(*again) == target);
}

}  // namespace model_fuzz

// Runs the checks in sequence on one input. Input that the bounded reader refuses ends the run
// quietly with 0; after that, a failed check aborts.
int schematic_model_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace model_fuzz;
  // Smaller than the defaults so that one input stays cheap; the checks are the same.
  kelvara::formats::limits::DecodeLimits limits;
  limits.max_decompressed_bytes = 4u << 20;
  limits.max_volume = 1u << 16;
  limits.max_dimension = 512;
  limits.max_regions = 16;
  limits.max_nbt_nodes = 100000;
  std::vector<std::uint8_t> input(data, data + size);
  // The size is tested first so that an empty or one-byte input is not indexed. Input that starts
  // with the two gzip bytes is passed on as it is, even if the rest is damaged.
  if (size < 2 || data[0] != 0x1F || data[1] != 0x8B) input = tervane_nbt::testing::deflate_as(input, true, 1);
  auto bounded = kelvara::formats::litematic::from_litematic_bounded(input, limits);
  if (!bounded) return 0;
  const UniversalSchematic& schematic = *bounded;

  // The studio reads under the default limits, which pass whatever the smaller ones pass.
  auto loaded = document::load_litematic(input);
  check(loaded.has_value());
  if (!loaded) return 0;
  const auto print = fingerprint::fingerprint(schematic);
  check(fingerprint::fingerprint(*loaded) == print);

  const auto summary = check_stats(schematic);
  // The metadata service reports a block total of its own, which has to agree with the statistics.
  check(metadata::read(schematic).block_total == summary.block_total);
  check_fingerprint(schematic, print);
  check_replace(schematic);
  // Only the checks that write a file depend on the size; the ones above have run by then.
  if (!fits(schematic, limits)) return 0;
  check_edit_and_save(schematic, tally_of(summary.blocks), limits);
  static constexpr std::int32_t targets[] = {1343, 2586, 3465, 4790};
  // The length of the raw input picks the target, so the choice is repeatable: 10 bytes give 10 %
  // 4 = 2 and thus 3465.
  check_convert(schematic, print, targets[size % std::size(targets)]);
  return 0;
}

}  // namespace fuzz_targets
