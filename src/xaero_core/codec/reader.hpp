#pragma once
// Decoding Xaero region data (after `read_region_container`) into the map model. Decoding never
// reads past its input: damage inside the chunk records ends it early with `truncated` set and
// the region decoded so far, which a consumer treats as unreadable. What one region can hold is
// bounded whatever the file repeats: one chunk per key (a repeated key keeps its last chunk) and
// at most 512 x 512 entries per palette (a file defining more ends early the same way).
//
//   auto data = codec::read_region_container(file_bytes);
//   auto decoded = data ? codec::decode_region(*data) : std::unexpected(data.error());
//   if (decoded && !decoded->truncated && decoded->remaining == 0) draw(decoded->region);

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "xaero_core/codec/error.hpp"
#include "xaero_core/codec/rd.hpp"
#include "xaero_core/model/region.hpp"

namespace xaero_core::codec {

// The format version of the region being decoded; no header means 0.0.
struct Version {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  bool layout_flag = false;
};

struct DecodedRegion {
  model::Region region;
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  bool truncated = false;
  // Bytes not decoded when decoding stopped early; 0 when the data ended cleanly.
  std::uint64_t remaining = 0;
};

// The state of one `decode_region` call: the palettes being filled, and the legacy names already
// entered so that each enters a region's palette once.
struct Ctx {
  model::Palettes palettes;
  std::unordered_map<std::string, std::uint32_t> legacy_states;
  std::unordered_map<std::string, std::uint32_t> legacy_biomes;

  // The state index of an old numeric block id, entering its name on first use.
  std::uint32_t legacy_state(std::uint32_t stored_id);
  // The biome index of an old numeric biome id's name, entering it on first use.
  std::uint32_t legacy_biome(std::uint32_t id);
};

[[nodiscard]] std::expected<DecodedRegion, CodecError> decode_region(std::span<const std::uint8_t> data);

// One pixel record after its parameter word; nothing when the data runs out, a state record is
// malformed or a record would define a palette entry past the bound.
std::optional<model::Pixel> read_pixel(Rd& rd, std::uint32_t params, const Version& version, Ctx& ctx);

}  // namespace xaero_core::codec
