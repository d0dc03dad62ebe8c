// Fuzz target of the Litematica reader: any input must load or fail with a FormatError, and
// whatever loads must save and load again. An input that is not gzip is compressed first, so
// that mutations reach the tag reader and the schematic checks instead of the gzip checksum.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "kelvara/formats/litematic.hpp"
#include "tervane_nbt/testing/deflate.hpp"

namespace fuzz_targets {

int litematic_fuzz(const std::uint8_t* data, std::size_t size) {
  // Smaller than the defaults so that one input stays cheap; the checks are the same.
  kelvara::formats::limits::DecodeLimits limits;
  limits.max_decompressed_bytes = 8u << 20;
  limits.max_volume = 1u << 18;
  limits.max_dimension = 1024;
  limits.max_nbt_nodes = 200000;
  std::vector<std::uint8_t> input(data, data + size);
  if (size < 2 || data[0] != 0x1F || data[1] != 0x8B) input = tervane_nbt::testing::deflate_as(input, true, 1);
  auto schematic = kelvara::formats::litematic::from_litematic_bounded(input, limits);
  if (!schematic) {
    (void)schematic.error().message();
    return 0;
  }
  // Saving may lay every region over their union and crop each to its content; inputs whose
  // sizes would pass the fuzzer's memory are read but not saved.
  auto fits = [&](const kelvara::bounding_box::BoundingBox& box) {
    return static_cast<bool>(limits.check_dimensions(box.extent_x(), box.extent_y(), box.extent_z()));
  };
  if (!fits(schematic->get_bounding_box())) return 0;
  for (const auto& [name, region] : schematic->get_all_regions()) {
    if (auto content = region->get_content_bounds(); content && !fits(*content)) return 0;
  }
  auto saved = kelvara::formats::litematic::to_litematic(*schematic);
  if (!saved) return 0;  // a tree the tag writer cannot hold is refused, not written damaged
  // Compaction may stretch a region to far-off block entities, so the saved file is read under
  // the default limits, which any file this writer makes must pass.
  auto again = kelvara::formats::litematic::from_litematic(*saved);
  if (!again) std::abort();
  return 0;
}

}  // namespace fuzz_targets
