#include "tervane_anvil/lz4.hpp"

#include <gtest/gtest.h>

#include "tervane_anvil/region.hpp"
#include "tervane_anvil/testing/region_writer.hpp"

namespace tervane_anvil {
namespace {

using testing::Bytes;

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(Lz4, StoredAndCompressedBlocksJoinUntilTheEmptyBlock) {
  Bytes ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Bytes big(100000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 / 13);
  EXPECT_EQ(lz4::decode(concat({testing::lz4_block(ten, 1), testing::lz4_end()}), kMaxChunk), ten);
  Bytes both = ten;
  both.insert(both.end(), big.begin(), big.end());
  EXPECT_EQ(lz4::decode(concat({testing::lz4_block(ten, 1), testing::lz4_block(big, 2), testing::lz4_end(), {1, 2}}),
                        kMaxChunk),
            both);
}

TEST(Lz4, DamagedStreamsNameTheirFault) {
  Bytes ten(10, 0x41);
  Bytes odd_lengths = testing::lz4_block(ten, 1);
  odd_lengths[13] = 11;
  Bytes bad_magic = concat({testing::lz4_block(ten, 1), testing::lz4_end()});
  bad_magic[0] = 'X';
  Bytes token3 = concat({testing::lz4_block(ten, 1), testing::lz4_end()});
  token3[8] = 0x30;
  Bytes cut = testing::lz4_block(ten, 2);
  cut.pop_back();
  Bytes garbage = testing::lz4_block(Bytes(64, 0x42), 2);
  for (std::size_t i = 21; i < garbage.size(); ++i) garbage[i] = 0xFF;
  struct Case {
    const char* name;
    Bytes input;
    std::string text;
  };
  std::vector<Case> cases = {
      {"no closing block", testing::lz4_block(ten, 1), "truncated lz4 block header"},
      {"stored lengths differ", concat({odd_lengths, testing::lz4_end()}), "unknown lz4 block method"},
      {"unknown method", token3, "unknown lz4 block method"},
      {"bad magic", bad_magic, "bad lz4 block magic"},
      {"cut block", cut, "truncated lz4 block"},
  };
  for (const auto& c : cases) {
    auto result = lz4::decode(c.input, kMaxChunk);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), Error::corrupt(c.text)) << c.name;
  }
  auto malformed = lz4::decode(concat({garbage, testing::lz4_end()}), kMaxChunk);
  ASSERT_FALSE(malformed.has_value());
  EXPECT_EQ(malformed.error().kind(), Error::Kind::Decode);
}

TEST(Lz4, BlocksAreCheckedAgainstTheLimitBeforeDecoding) {
  Bytes ten_million(10'000'000, 0x33);
  Bytes block = testing::lz4_block(ten_million, 2);
  auto result = lz4::decode(concat({block, block, testing::lz4_end()}), kMaxChunk);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), Error::corrupt("lz4 block too large"));
  // A header claiming more than 32 MiB fails before anything is read or allocated.
  Bytes lying = testing::lz4_end();
  lying[8] = 0x20;
  lying[16] = 0x03;  // decompressed length 0x03000000 = 48 MiB
  EXPECT_EQ(lz4::decode(lying, SIZE_MAX).error(), Error::corrupt("lz4 block too large"));
}

}  // namespace
}  // namespace tervane_anvil
