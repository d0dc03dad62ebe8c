// Fuzz target of the chunk reader. The first byte picks the road: 0 reads the rest as a region
// file (every stored chunk), 1 decompresses the rest with the kind in the second byte, anything
// else takes the rest as an uncompressed chunk document. Each chunk that parses is decoded and
// its surface, heights and biomes are asked for. Every document is decoded both from its tree and
// in place, and the two must agree exactly, errors included.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "tervane_anvil/chunk.hpp"
#include "tervane_anvil/region.hpp"
#include "tervane_anvil/surface.hpp"
#include "tervane_nbt/reader.hpp"

namespace {

void use_chunk(const std::expected<tervane_anvil::Chunk, tervane_anvil::Error>& chunk) {
  if (!chunk) {
    (void)chunk.error().message();
    return;
  }
  (void)chunk->is_complete();
  (void)chunk->heightmap(tervane_anvil::Heightmap::MotionBlocking);
  for (std::int32_t y : {-64, -1, 0, 63, 300}) {
    (void)chunk->biome(7, y, 9);
  }
  auto tops = tervane_anvil::surface::columns(*chunk, [](std::string_view b) { return b.size() % 2 == 0; });
  (void)tervane_anvil::surface::column(*chunk, 15, 15, 127, true, [](std::string_view) { return false; });
  (void)tops;
}

void use_document(std::span<const std::uint8_t> document) {
  auto in_place = tervane_anvil::Chunk::from_document(document);
  auto root = tervane_nbt::parse(document);
  std::expected<tervane_anvil::Chunk, tervane_anvil::Error> tree =
      root ? tervane_anvil::Chunk::from_nbt(*root)
           : std::unexpected(tervane_anvil::Error::decode(root.error().message()));
  if (in_place != tree) {
    std::abort();
  }
  use_chunk(tree);
}

}  // namespace

namespace fuzz_targets {

int chunk_fuzz(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (data[0] == 0) {
    auto region = tervane_anvil::Region::open(
        std::make_unique<tervane_anvil::MemorySource>(std::vector<std::uint8_t>(rest.begin(), rest.end())), -1, 2);
    if (!region) {
      return 0;
    }
    std::vector<std::uint8_t> buffer;
    for (unsigned z = 0; z < 32; ++z) {
      for (unsigned x = 0; x < 32; ++x) {
        auto document = region->document(x, z, buffer);
        auto chunk = region->chunk(x, z);
        if (!document) {
          if (chunk || chunk.error() != document.error()) {
            std::abort();
          }
        } else if (!*document) {
          if (!chunk || *chunk) {
            std::abort();
          }
        } else {
          use_document(**document);
        }
      }
    }
  } else if (data[0] == 1) {
    if (rest.empty()) {
      return 0;
    }
    auto plain = tervane_anvil::decompress(rest[0], rest.subspan(1));
    if (plain) {
      use_document(*plain);
    }
  } else {
    use_document(rest);
  }
  return 0;
}

}  // namespace fuzz_targets
