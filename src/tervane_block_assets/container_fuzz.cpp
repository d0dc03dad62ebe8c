// Fuzz target of the bundle reader. The input is taken as a bundle twice: compressed (as the
// file arrives) and already decompressed, so that the header, index and record checks get
// inputs that zstd would not let through. Every pack of a bundle that opens is extracted and
// catalogued; a pack that extracts must write and read back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "tervane_block_assets/container.hpp"

namespace {

void use(const std::expected<tervane_block_assets::Bundle, tervane_block_assets::ContainerError>& bundle) {
  if (!bundle) {
    (void)bundle.error().message();
    return;
  }
  for (const auto& [name, range] : bundle->index().packs) {
    (void)bundle->catalog(name);
    auto pack = bundle->pack(name);
    if (!pack) continue;
    auto bytes = pack->to_bytes();
    if (!bytes) std::abort();
    auto back = tervane_block_assets::BakedPack::from_bytes(*bytes);
    if (!back || !(*back == *pack)) std::abort();
  }
}

}  // namespace

namespace fuzz_targets {

int container_fuzz(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> input(data, size);
  use(tervane_block_assets::Bundle::read(input));
  use(tervane_block_assets::Bundle::open_decompressed(std::vector<std::uint8_t>(input.begin(), input.end())));
  return 0;
}

}  // namespace fuzz_targets
