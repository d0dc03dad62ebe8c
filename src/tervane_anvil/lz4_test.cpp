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

// A stream of one LZ4-compressed block whose data is written by hand. It declares 64 bytes, more
// than any of these blocks produce: a block giving fewer is taken with what it gives.
Bytes raw_block(const Bytes& data) {
  Bytes out{'L', 'Z', '4', 'B', 'l', 'o', 'c', 'k', 0x20};
  testing::put_le32(out, static_cast<std::uint32_t>(data.size()));
  testing::put_le32(out, 64);
  testing::put_le32(out, 0);
  out.insert(out.end(), data.begin(), data.end());
  return concat({out, testing::lz4_end()});
}

TEST(Lz4, AMatchOffsetOfZeroIsRefusedWhereItStands) {
  // A match may only copy bytes the block has already written; offset 0 points at the byte about
  // to be written. Sequences: token, literals, a two-byte offset, then the last literals alone.
  const Bytes after_five{0x54, 'a', 'b', 'c', 'd', 'e', 0x00, 0x00, 0x50, 'v', 'w', 'x', 'y', 'z'};
  const Bytes second_sequence{0x10, 'a', 0x01, 0x00, 0x10, 'b', 0x00, 0x00, 0x50, 'v', 'w', 'x', 'y', 'z'};
  // Long literal and match runs, which the decoder copies on its quick road.
  Bytes long_runs{0xF5, 5};
  for (int i = 0; i < 20; ++i) long_runs.push_back(static_cast<std::uint8_t>('a' + i));
  long_runs.insert(long_runs.end(), {0x00, 0x00, 0xF0, 5});
  for (int i = 0; i < 20; ++i) long_runs.push_back(static_cast<std::uint8_t>('A' + i));
  struct Case {
    const char* name;
    Bytes data;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"first sequence", after_five, "lz4 block is malformed at byte 8"},
      {"second sequence", second_sequence, "lz4 block is malformed at byte 8"},
      {"long runs", long_runs, "lz4 block is malformed at byte 24"},
      // An earlier fault is named first: this offset reaches before the block's start.
      {"after a fault",
       {0x10, 'a', 0x05, 0x00, 0x10, 'b', 0x00, 0x00, 0x50, 'v', 'w', 'x', 'y', 'z'},
       "lz4 block is malformed at byte 4"},
  };
  for (const auto& c : cases) {
    auto result = lz4::decode(raw_block(c.data), kMaxChunk);
    EXPECT_EQ(result, std::unexpected(Error::decode(c.text))) << c.name;
  }
  // The same sequences with a real offset decode.
  Bytes fine = after_five;
  fine[6] = 5;
  EXPECT_EQ(lz4::decode(raw_block(fine), kMaxChunk),
            (Bytes{'a', 'b', 'c', 'd', 'e', 'a', 'b', 'c', 'd', 'e', 'a', 'b', 'c', 'v', 'w', 'x', 'y', 'z'}));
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
