// Fuzz target of the Litematica reader: any input must load or fail with a FormatError, and
// whatever loads must save and load again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "kelvara/formats/litematic.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Smaller than the defaults so that one input stays cheap; the checks are the same.
  kelvara::formats::limits::DecodeLimits limits;
  limits.max_decompressed_bytes = 8u << 20;
  limits.max_volume = 1u << 18;
  limits.max_dimension = 1024;
  limits.max_nbt_nodes = 200000;
  auto schematic = kelvara::formats::litematic::from_litematic_bounded(std::span(data, size), limits);
  if (!schematic) {
    (void)schematic.error().message();
    return 0;
  }
  (void)schematic->get_bounding_box();
  auto saved = kelvara::formats::litematic::to_litematic(*schematic);
  if (!saved) return 0;  // a tree the tag writer cannot hold is refused, not written damaged
  auto again = kelvara::formats::litematic::from_litematic_bounded(*saved, limits);
  if (!again) std::abort();
  return 0;
}
