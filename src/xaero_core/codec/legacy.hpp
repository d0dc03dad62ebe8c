#pragma once
// The game's old numeric ids, as Xaero files of the earliest versions store them: the embedded
// legacy block table ("XLB1" layout; block id * 16 + data value to a block name), the biome-id
// table, and the block-state record made for a bare block name.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xaero_core::codec::legacy {

inline constexpr std::uint16_t kNoName = 65535;

struct LegacyBlocks {
  std::vector<std::string> names;
  // Entry block id * 16 + data value: an index into `names`, or kNoName.
  std::vector<std::uint16_t> ids;

  // The name for a stored id (data value in bits 12-15, block id in bits 0-11); "minecraft:air"
  // for ids the table does not name.
  std::string_view block_name(std::uint32_t stored_id) const;
};

// The process-wide table, parsed from the embedded bytes on first use (thread-safe). A damaged
// embedded table gives an empty one, so every old id reads as air.
const LegacyBlocks& table();
std::optional<LegacyBlocks> parse(std::span<const std::uint8_t> bytes);

// A block-state record (an unnamed compound holding only "Name") for `name`: 13 + n bytes.
std::vector<std::uint8_t> synth_state_nbt(std::string_view name);

// Old numeric biome ids 0 to 182; every other id is "minecraft:plains".
std::string_view biome_name(std::uint32_t id);

}  // namespace xaero_core::codec::legacy
