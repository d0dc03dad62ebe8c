// Fuzz target of the block-asset index reader: `blocks.json` comes from a server. An index that
// parses must have a version, plain file names and digests, and answer every look-up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tervane_core/worlds/schematic_assets/index.hpp"

namespace fuzz_targets {

int index_fuzz(const std::uint8_t* data, std::size_t size) {
  using tervane_core::worlds::schematic_assets::BundleIndex;
  using tervane_core::worlds::schematic_assets::is_plain_file_with_digest;
  auto index = BundleIndex::parse(std::span<const std::uint8_t>(data, size));
  if (!index) {
    (void)index.error().message();
    return 0;
  }
  if (index->versions.empty()) std::abort();
  for (const auto& version : index->versions) {
    auto file = index->file_of(version);
    if (!is_plain_file_with_digest(file.file, file.sha256)) std::abort();
    (void)index->version_for(version.data_version, version.id);
    (void)index->version_for(std::nullopt, version.id);
  }
  (void)index->names_file();
  (void)index->entities_file();
  return 0;
}

}  // namespace fuzz_targets
