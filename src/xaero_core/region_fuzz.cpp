// Fuzz target of the Xaero reader: container, region decoding and every pixel's palette lookups,
// plus the tag skimmer and the legacy table parser on the raw input.

#include <cstddef>
#include <cstdint>
#include <span>

#include "xaero_core/codec/legacy.hpp"
#include "xaero_core/codec/nbt.hpp"
#include "xaero_core/codec/reader.hpp"
#include "xaero_core/codec/zipio.hpp"

namespace fuzz_targets {

int region_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace xaero_core::codec;
  std::span<const std::uint8_t> input(data, size);

  Rd rd(input);
  (void)nbt::read_state_nbt(rd, 8);
  (void)legacy::parse(input);

  auto region_data = read_region_container(input);
  if (!region_data) {
    return 0;
  }
  auto decoded = decode_region(*region_data);
  if (!decoded) {
    return 0;
  }
  const auto& palettes = decoded->region.palettes;
  if (palettes.state_tags.size() != palettes.state_names.size() ||
      palettes.biome_keys.size() != palettes.biome_names.size()) {
    __builtin_trap();
  }
  // What one region holds is bounded whatever the file repeats.
  if (decoded->region.chunks.size() > 64 || palettes.state_tags.size() > 512 * 512 ||
      palettes.biome_keys.size() > 512 * 512) {
    __builtin_trap();
  }
  // Every present tile is whole, and every legacy name the region shares is in its palette.
  for (unsigned x = 0; x < 8; ++x) {
    for (unsigned z = 0; z < 8; ++z) {
      const auto* chunk = decoded->region.chunk(x, z);
      if (chunk == nullptr) continue;
      for (const auto& tile : chunk->tiles) {
        if (tile && tile->pixels.size() != 256) __builtin_trap();
      }
    }
  }
  if (decoded->major == 0) {
    for (const auto& tile : decoded->region.chunks) {
      for (const auto& t : tile.second.tiles) {
        if (!t) continue;
        for (const auto& pixel : t->pixels) {
          if (pixel.state && *pixel.state >= palettes.state_names.size()) __builtin_trap();
        }
      }
    }
  }
  return 0;
}

}  // namespace fuzz_targets
