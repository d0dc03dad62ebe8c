/*
 * Holds `unpack_indices` to what `unpack_bits` returns for the same random words. The words are
 * also written out as big-endian bytes, so one set of expected values serves both the native and
 * the stored word source. Success or failure has to agree first; values are compared only where
 * the reference succeeded.
 */
#include "tervane_anvil/detail/packed.hpp"

#include <bit>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_anvil/chunk.hpp"
#include "tervane_anvil/detail/tag_fields.hpp"

namespace tervane_anvil::detail {
namespace {

// Every width, both layouts and both word sources give what `unpack_bits` and a clamp give,
// including counts that end inside a word and words that are too few.
TEST(UnpackIndices, AgreesWithUnpackBitsForEveryWidth) {
  std::mt19937_64 rng(3);
  // Widths 1 to 20, then 31, 42, 53 and 64; past 16 the loops with a run-time width take over.
  for (unsigned bits = 1; bits <= 64; bits += bits < 20 ? 1 : 11) {
    for (bool spanning : {false, true}) {
      for (std::size_t count : {std::size_t{4096}, std::size_t{256}, std::size_t{64}, std::size_t{37}}) {
        // For 37 values of 5 bits: 3 words when spanning (185 bits), 4 when not (12 values a
        // word).
        const std::size_t needed = spanning ? (count * bits + 63) / 64 : (count + 64 / bits - 1) / (64 / bits);
        // One word too few has to fail; two to spare must change nothing.
        for (std::size_t words_given : {needed, needed - 1, needed + 2}) {
          std::vector<std::int64_t> words(words_given);
          for (auto& w : words) w = static_cast<std::int64_t>(rng());
          std::vector<std::uint8_t> stored(words.size() * 8);
          for (std::size_t i = 0; i < words.size(); ++i) {
            for (int b = 0; b < 8; ++b)
              stored[8 * i + b] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(words[i]) >> (56 - 8 * b));
          }
          // At 5 bits `last` is 19, so 20 to 31 come out as 19.
          const std::uint64_t last = bits >= 3 ? (std::uint64_t{1} << (bits - 1)) + 3 : 1;  // clamps some values
          auto reference = unpack_bits(words, bits, count, spanning);
          std::vector<std::uint16_t> native(count), big_endian(count);
          auto from_native =
              unpack_indices(NativeWords{words.data()}, words.size(), bits, count, spanning, last, native.data());
          auto from_stored = unpack_indices(BigEndianWords{stored.data()}, words.size(), bits, count, spanning, last,
                                            big_endian.data());
          SCOPED_TRACE(::testing::Message() << "bits " << bits << " spanning " << spanning << " count " << count
                                            << " words " << words_given);
          ASSERT_EQ(from_native.has_value(), reference.has_value());
          ASSERT_EQ(from_stored.has_value(), reference.has_value());
          if (!reference) {
            EXPECT_EQ(from_native.error(), reference.error());
            continue;
          }
          for (std::size_t i = 0; i < count; ++i) {
            // Clamped first, then cut to 16 bits: at 17 bits `last` is 65539, which is kept as 3.
            const auto expected = static_cast<std::uint16_t>(std::min((*reference)[i], last));
            ASSERT_EQ(native[i], expected) << i;
            ASSERT_EQ(big_endian[i], expected) << i;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tervane_anvil::detail
