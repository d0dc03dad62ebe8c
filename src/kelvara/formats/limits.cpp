/*
 * Enforces the decode limits on gzip NBT input and on finished schematics. Both parse functions
 * first inflate through `inflate_within`, which applies the byte limits before any tag is read,
 * and then read tags against one shared budget for depth, nodes and string size.
 * `validate_schematic` works on a schematic already built, running `check_dimensions` on each
 * region and adding up totals across them. Limits broken outside the tag reader give plain
 * messages, while inflation and reader failures become Io errors.
 */
#include "kelvara/formats/limits.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "kelvara/universal_schematic.hpp"
#include "tervane_nbt/inflate.hpp"

namespace kelvara::formats::limits {
namespace {

// Clamps at the maximum instead of wrapping, so a huge count cannot turn into a small one that
// passes a limit. The test subtracts rather than adds to avoid overflowing itself: with b = 1,
// only a = max exceeds max - 1.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::unexpected<FormatError> fail(std::string_view message) { return std::unexpected(FormatError::from(message)); }

}  // namespace

std::expected<void, FormatError> DecodeLimits::check_input(std::uint64_t byte_count) const {
  // Zero is refused rather than read as "unlimited". The palette, entity and block-entity limits
  // are not tested here; zero in those allows none.
  if (max_input_bytes == 0 || max_decompressed_bytes == 0 || max_dimension == 0 || max_volume == 0 ||
      max_regions == 0 || max_nbt_depth == 0 || max_nbt_string_bytes == 0 || max_nbt_collection_len == 0 ||
      max_nbt_nodes == 0) {
    return fail("decode limits must be greater than zero");
  }
  if (byte_count > max_input_bytes) {
    return fail("input byte limit exceeded: " + std::to_string(byte_count) + " > " + std::to_string(max_input_bytes));
  }
  return {};
}

std::expected<std::uint64_t, FormatError> DecodeLimits::check_dimensions(std::int64_t x, std::int64_t y,
                                                                         std::int64_t z) const {
  // The signs must be checked before the casts below, which would turn -1 into the largest
  // unsigned value.
  if (x <= 0 || y <= 0 || z <= 0) return fail("dimensions must be positive");
  const auto ux = static_cast<std::uint64_t>(x), uy = static_cast<std::uint64_t>(y), uz = static_cast<std::uint64_t>(z);
  if (ux > max_dimension || uy > max_dimension || uz > max_dimension) return fail("dimension limit exceeded");
  std::uint64_t volume = 0;
  // Each product is checked, because a wrapped volume could look small: 2^32 by 2^32 is 2^64,
  // which wraps to 0. The second multiplication runs only when the first one fits.
  if (__builtin_mul_overflow(ux, uy, &volume) || __builtin_mul_overflow(volume, uz, &volume)) {
    return fail("volume overflow");
  }
  if (volume > max_volume) return fail("volume limit exceeded");
  return volume;
}

std::expected<void, FormatError> DecodeLimits::validate_schematic(
    const universal_schematic::UniversalSchematic& schematic) const {
  // The default region counts as one, so a limit of 1 leaves no room for other regions.
  if (saturating_add(schematic.other_regions.size(), 1) > max_regions) return fail("region limit exceeded");
  std::uint64_t total_volume = 0;
  std::uint64_t entities = 0;
  std::uint64_t block_entities = 0;
  // Checks one region and adds it to the running totals. Dimensions, volume and palette are judged
  // per region, and the summed volume after each, so an oversized schematic stops at the region
  // that crosses the limit.
  auto visit = [&](const region::Region& region) -> std::expected<void, FormatError> {
    auto volume = check_dimensions(region.size.x, region.size.y, region.size.z);
    if (!volume) return std::unexpected(volume.error());
    if (__builtin_add_overflow(total_volume, *volume, &total_volume)) return fail("total volume overflow");
    if (total_volume > max_volume) return fail("total volume limit exceeded");
    if (region.palette.size() > max_palette_entries) return fail("palette limit exceeded");
    entities = saturating_add(entities, region.entities.size());
    block_entities = saturating_add(block_entities, region.block_entities.len());
    return {};
  };
  if (auto checked = visit(schematic.default_region); !checked) return checked;
  for (const auto& [name, region] : schematic.other_regions) {
    if (auto checked = visit(region); !checked) return checked;
  }
  // Entity counts are compared only after the last region, since the limit covers their sum: two
  // regions of 60 fail a limit of 100 though each would pass alone.
  if (entities > max_entities) return fail("entity limit exceeded");
  if (block_entities > max_block_entities) return fail("block-entity limit exceeded");
  return {};
}

namespace {

// The inflated document, within the limits.
std::expected<std::vector<std::uint8_t>, FormatError> inflate_within(std::span<const std::uint8_t> bytes,
                                                                     const DecodeLimits& limits) {
  // Tests the compressed size, and also rejects zero limits before any inflation starts.
  if (auto checked = limits.check_input(bytes.size()); !checked) return std::unexpected(checked.error());
  auto refused = [](const tervane_nbt::InflateError& error) -> std::unexpected<FormatError> {
    if (error.kind == tervane_nbt::InflateError::Kind::TooLarge) return fail("decompressed byte limit exceeded");
    return std::unexpected(FormatError::io(error.detail));
  };
  // Output stops one byte past the limit, so a hostile ratio costs at most the limit in memory.
  // Output past the input limit is refused whatever follows, so it is counted, not kept: a bomb
  // costs the input limit rather than the decompressed one.
  constexpr std::uint64_t largest = std::numeric_limits<std::size_t>::max() - 1;
  // Capping at one below the largest size_t keeps the casts below lossless and leaves room for the
  // extra byte past the limit.
  const std::uint64_t decompressed_cap = std::min(limits.max_decompressed_bytes, largest);
  const std::uint64_t kept_cap = std::min(decompressed_cap, limits.max_input_bytes);
  auto inflated = tervane_nbt::inflate(bytes, tervane_nbt::Wrapper::Gzip, static_cast<std::size_t>(kept_cap));
  if (!inflated) {
    // A second pass is useful only when the input limit was the smaller cap. Corrupt data is
    // reported at once, and with equal caps the decompressed limit itself was hit.
    if (inflated.error().kind != tervane_nbt::InflateError::Kind::TooLarge || kept_cap == decompressed_cap) {
      return refused(inflated.error());
    }
    auto size =
        tervane_nbt::inflated_size(bytes, tervane_nbt::Wrapper::Gzip, static_cast<std::size_t>(decompressed_cap));
    if (!size) return refused(size.error());
    // The input limit also applies to the inflated size. With an input limit of 10 and a
    // decompressed limit of 100, output of 50 bytes stops the first pass, is counted by the second
    // and fails here as "50 > 10"; output of 150 exceeds the second cap instead.
    if (auto checked = limits.check_input(*size); !checked) return std::unexpected(checked.error());
    return refused(inflated.error());
  }
  if (auto checked = limits.check_input(inflated->size()); !checked) return std::unexpected(checked.error());
  return std::move(*inflated);
}

using nbt::io::IoError;

// One compound's payload as `read_payload` reads it, noting the keys in the order the file
// holds them; a key met twice keeps its first place and its later value.
std::expected<nbt::NbtMap, IoError> read_compound_in_order(nbt::io::Cursor& cursor, std::uint64_t depth,
                                                           nbt::io::ReadBudget& budget,
                                                           std::vector<std::string>& order) {
  // Depth and node count are tested before this compound is counted. The budget is passed by
  // reference into the nested reads, so the whole document draws on one node total.
  if (depth > budget.max_depth) return std::unexpected(IoError{IoError::Kind::InvalidData, "NBT depth limit exceeded"});
  if (budget.nodes_read >= budget.max_nodes)
    return std::unexpected(IoError{IoError::Kind::InvalidData, "NBT node limit exceeded"});
  ++budget.nodes_read;
  nbt::NbtMap map;
  for (;;) {
    auto entry = cursor.take(1);
    if (!entry) return std::unexpected(entry.error());
    const std::uint8_t id = (*entry)[0];
    // A zero id ends the compound and has no name or payload after it, so it must be handled
    // before the name is read.
    if (id == 0) return map;
    auto name = nbt::io::read_string(cursor, false, budget.max_string_bytes);
    if (!name) return std::unexpected(name.error());
    auto value = nbt::io::read_payload(cursor, id, false, depth + 1, budget);
    // Wraps the error with the name of the field being read, so a failure deep in the document can
    // be located.
    if (!value) return std::unexpected(nbt::io::within_field(std::move(value.error()), *name));
    // This must come before the insert, which makes the key present and moves the name away. Keys
    // b, a, b give the order b, a, with b holding its second value.
    if (!map.contains(*name)) order.push_back(*name);
    map.insert(std::move(*name), std::move(*value));
  }
}

}  // namespace

std::expected<tervane_nbt::Tag, FormatError> parse_gzip_nbt(std::span<const std::uint8_t> bytes,
                                                            const DecodeLimits& limits) {
  auto inflated = inflate_within(bytes, limits);
  if (!inflated) return std::unexpected(inflated.error());
  nbt::io::Cursor cursor(*inflated);
  nbt::io::ReadBudget budget = limits.budget();
  auto root = nbt::io::read_nbt_with_limits(cursor, false, budget);
  if (!root) return std::unexpected(FormatError::io(root.error().describe()));
  return tervane_nbt::Tag(root->as_map()->to_tag_compound());
}

// Returns the same kind of tag tree as `parse_gzip_nbt`, plus the file order of the keys in the
// root entry named `ordered`. That order has to be noted while reading, because tag compounds list
// their keys in byte order. Without such a compound the order stays empty.
std::expected<OrderedDocument, FormatError> parse_gzip_nbt_in_order(std::span<const std::uint8_t> bytes,
                                                                    const DecodeLimits& limits,
                                                                    std::string_view ordered) {
  auto inflated = inflate_within(bytes, limits);
  if (!inflated) return std::unexpected(inflated.error());
  nbt::io::Cursor cursor(*inflated);
  nbt::io::ReadBudget budget = limits.budget();
  OrderedDocument document;
  // The root read as `read_nbt_with_limits` reads it, the compound `ordered` in file order.
  auto read = [&]() -> std::expected<nbt::NbtMap, IoError> {
    auto id = cursor.take(1);
    if (!id) return std::unexpected(id.error());
    // 10 is the NBT id for a compound, and 0 further down is the end marker.
    if ((*id)[0] != 10) return std::unexpected(IoError{IoError::Kind::InvalidData, "Root tag must be compound"});
    // The root's name is not used, but it has to be read to move the cursor to the first entry.
    auto root_name = nbt::io::read_string(cursor, false, budget.max_string_bytes);
    if (!root_name) return std::unexpected(root_name.error());
    if (budget.nodes_read >= budget.max_nodes)
      return std::unexpected(IoError{IoError::Kind::InvalidData, "NBT node limit exceeded"});
    // The root takes one node from the budget like any other compound, and its entries are read at
    // depth 1.
    ++budget.nodes_read;
    nbt::NbtMap root;
    for (;;) {
      auto entry = cursor.take(1);
      if (!entry) return std::unexpected(entry.error());
      const std::uint8_t entry_id = (*entry)[0];
      if (entry_id == 0) return root;
      auto name = nbt::io::read_string(cursor, false, budget.max_string_bytes);
      if (!name) return std::unexpected(name.error());
      std::expected<nbt::NbtValue, IoError> value;
      // Kind and name must both match; an entry with this name but another kind is read as an
      // ordinary payload.
      if (entry_id == 10 && *name == ordered) {
        // If the file repeats this compound, the order starts afresh, so it describes the later
        // one, whose value replaces the earlier.
        document.order.clear();
        auto compound = read_compound_in_order(cursor, 1, budget, document.order);
        if (compound)
          value = nbt::NbtValue(std::move(*compound));
        else
          value = std::unexpected(std::move(compound.error()));
      } else {
        value = nbt::io::read_payload(cursor, entry_id, false, 1, budget);
      }
      if (!value) return std::unexpected(nbt::io::within_field(std::move(value.error()), *name));
      root.insert(std::move(*name), std::move(*value));
    }
  }();
  // The lambda's failures all arrive here as reader errors, so a depth or node limit broken during
  // reading is reported as Io rather than as a plain message.
  if (!read) return std::unexpected(FormatError::io(read.error().describe()));
  document.root = tervane_nbt::Tag(read->to_tag_compound());
  return document;
}

}  // namespace kelvara::formats::limits
