#pragma once
// The limits under which schematic bytes are decoded, and the bounded way in: gzip inflated in
// bounded steps, then the budgeted tag reader. Every check fails with a `FormatError` whose text
// names the limit, before memory is spent on what the numbers in the file imply.
//
//   DecodeLimits limits;                       // the defaults
//   limits.max_volume = 1 << 20;
//   auto root = parse_gzip_nbt(bytes, limits); // a compound of the tag library, or the error

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/formats/error.hpp"
#include "kelvara/nbt/io.hpp"
#include "tervane_nbt/tag.hpp"

namespace kelvara::universal_schematic {
class UniversalSchematic;
}

namespace kelvara::formats::limits {

struct DecodeLimits {
  std::uint64_t max_input_bytes = 268435456;
  std::uint64_t max_decompressed_bytes = 1073741824;
  std::uint64_t max_dimension = 16384;
  std::uint64_t max_volume = 536870912;  // per region and for all regions together
  std::uint64_t max_regions = 16384;
  std::uint64_t max_palette_entries = 1048576;
  std::uint64_t max_entities = 1000000;
  std::uint64_t max_block_entities = 16000000;
  std::uint64_t max_nbt_depth = 64;
  std::uint64_t max_nbt_string_bytes = 1048576;
  std::uint64_t max_nbt_collection_len = 536870912;
  std::uint64_t max_nbt_nodes = 64000000;

  // The limits must be non-zero (the three counts of palette entries, entities and block
  // entities excepted) and `byte_count` within `max_input_bytes`.
  std::expected<void, FormatError> check_input(std::uint64_t byte_count) const;
  // Positive extents within `max_dimension` whose volume stays within `max_volume`; the volume.
  std::expected<std::uint64_t, FormatError> check_dimensions(std::int64_t x, std::int64_t y, std::int64_t z) const;
  // Region count, volumes, palettes, entity and block-entity totals of a built schematic.
  std::expected<void, FormatError> validate_schematic(const universal_schematic::UniversalSchematic& schematic) const;

  nbt::io::ReadBudget budget() const {
    return nbt::io::ReadBudget{max_nbt_depth, max_nbt_string_bytes, max_nbt_collection_len, max_nbt_nodes, 0};
  }
};

// Inflates `bytes` (gzip) within the limits and reads the tag tree under a fresh budget.
std::expected<tervane_nbt::Tag, FormatError> parse_gzip_nbt(std::span<const std::uint8_t> bytes,
                                                            const DecodeLimits& limits);

// A tag tree, whose compounds keep their keys sorted, and the keys of one compound of its root
// in the order the file holds them.
struct OrderedDocument {
  tervane_nbt::Tag root;
  std::vector<std::string> order;
};

// `parse_gzip_nbt`, noting the key order of the root's compound `ordered` (none when absent).
std::expected<OrderedDocument, FormatError> parse_gzip_nbt_in_order(std::span<const std::uint8_t> bytes,
                                                                    const DecodeLimits& limits,
                                                                    std::string_view ordered);

}  // namespace kelvara::formats::limits
