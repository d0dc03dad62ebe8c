#pragma once
// A schematic's content identity: SHA-256 over the sorted hashes of its regions, each hash
// covering the region's box, the cells by canonical block state, the block entities and the
// entities. Names, metadata, region order and palette layout leave no trace. The byte stream is
// fixed: thumbnail cache keys are its text form, so any change here orphans stored thumbnails.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kelvara/entity.hpp"
#include "kelvara/universal_schematic.hpp"
#include "tervane_io/digest.hpp"

namespace tervane_schematic::fingerprint {

using Digest = std::array<std::uint8_t, 32>;

struct Fingerprint {
  Digest bytes{};
  // 64 lowercase hex digits.
  std::string text() const;
  friend auto operator<=>(const Fingerprint&, const Fingerprint&) = default;
};

struct FingerprintHash {
  std::size_t operator()(const Fingerprint& value) const;
};

// Keys left out of the top level of block-entity and entity data.
inline constexpr std::array<std::string_view, 6> kSkippedKeys = {"Id", "id", "Pos", "x", "y", "z"};

Fingerprint fingerprint(const kelvara::universal_schematic::UniversalSchematic& schematic);
Digest region_hash(const kelvara::region::Region& region);
// name, or name[k=v,...] with the pairs sorted by key, then value.
std::string canonical_state(const kelvara::block_state::BlockState& state);

void write_str(tervane_io::Hasher& hasher, std::string_view text);
void write_value(tervane_io::Hasher& hasher, const kelvara::nbt::NbtValue& value);
void write_map(tervane_io::Hasher& hasher, const kelvara::nbt::NbtMap& map, std::span<const std::string_view> skipped);
void write_entity_value(tervane_io::Hasher& hasher, const kelvara::entity::NbtValue& value);
void write_entity_map(tervane_io::Hasher& hasher, const kelvara::entity::EntityMap& map,
                      std::span<const std::string_view> skipped);

}  // namespace tervane_schematic::fingerprint
