/*
 * Checks how `read_region_container` tells raw data from a zip, which entry it picks and which
 * archives it refuses. Archives are built in memory by `zip_of`, whose optional fields set a false
 * size, method or flag.
 */
#include "xaero_core/codec/zipio.hpp"

#include <gtest/gtest.h>

#include "xaero_core/testing/zip_writer.hpp"

namespace xaero_core::codec {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::zip_of;

TEST(RegionContainer, RawDataPassesThrough) {
  EXPECT_EQ(read_region_container(Bytes{}), Bytes{});
  EXPECT_EQ(read_region_container(Bytes{0xFF, 0x00, 0x01}), (Bytes{0xFF, 0x00, 0x01}));
  // Three bytes are too few to be taken for a zip, even with its first two letters.
  EXPECT_EQ(read_region_container(Bytes{'P', 'K', 0x03}), (Bytes{'P', 'K', 0x03}));
  EXPECT_EQ(read_region_container(Bytes{'Q', 'K', 0x03, 0x04, 0x05}), (Bytes{'Q', 'K', 0x03, 0x04, 0x05}));
}

TEST(RegionContainer, PicksRegionXaeroOrTheFirstEntry) {
  Bytes wanted{1, 2, 3, 4};
  // The name wins over the position: the wanted entry comes second.
  EXPECT_EQ(read_region_container(zip_of({{.name = "other", .data = {9}}, {.name = "region.xaero", .data = wanted}})),
            wanted);
  EXPECT_EQ(read_region_container(zip_of({{.name = "map.bin", .data = wanted}, {.name = "x", .data = {9}}})), wanted);
}

TEST(RegionContainer, DamagedAndOversizedArchivesAreRefused) {
  // Only two bytes are stored, so the refusal rests on the declared size alone.
  auto declared = read_region_container(
      zip_of({{.name = "region.xaero", .data = {0x03, 0x00}, .declared_size = 70'000'000, .method = 8}}));
  ASSERT_FALSE(declared.has_value());
  EXPECT_EQ(declared.error(), CodecError::too_large(70'000'000));
  EXPECT_EQ(declared.error().limit, 67'108'864u);

  auto empty = read_region_container(zip_of({}));
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error(), CodecError::container("empty zip container"));

  Bytes crc_broken = zip_of({{.name = "region.xaero", .data = {1, 2, 3, 4}}});
  // Sizes and headers stay intact, so the damage shows only once the entry is read.
  crc_broken[30 + 12] ^= 0xFF;  // the entry's data, after its 30-byte header and 12-byte name
  std::vector<std::pair<const char*, Bytes>> broken = {
      {"not a zip past its magic", Bytes{'P', 'K', 0x03, 0x04, 0x00, 0x00, 0x00}},
      {"encrypted entry", zip_of({{.name = "region.xaero", .data = {1, 2, 3}, .flags = 1}})},
      {"checksum mismatch", crc_broken},
  };
  for (const auto& [what, bytes] : broken) {
    auto result = read_region_container(bytes);
    ASSERT_FALSE(result.has_value()) << what;
    // Only the kind is compared, since the wording comes from the archive library.
    EXPECT_EQ(result.error().kind, CodecError::Kind::Container) << what;
    EXPECT_FALSE(result.error().message.empty()) << what;
  }
}

}  // namespace
}  // namespace xaero_core::codec
