#pragma once
// Palette indices straight from packed words, as `unpack_bits` reads them and then clamped to the
// palette, without the 64-bit values in between. The widths palettes really use (up to 16 bits)
// get a loop of their own with the width fixed at compile time, so that the shifts and masks are
// constants and a whole word is taken apart at once: this runs for 4,096 blocks of every section.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <utility>

#include "tervane_anvil/error.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tervane_anvil::detail {

inline Error states_too_short() { return Error::corrupt("block states are too short"); }

// Five to eight bits (palettes of 17 to 256 entries) from words stored big-endian and never
// crossed by a value, a word at a time where the processor has AVX2 (in packed.cpp). Returns how
// many values it unpacked: a multiple of 64 / bits, none without AVX2.
std::size_t unpack_narrow_wide(const std::uint8_t* stored, unsigned bits, std::size_t count, std::uint16_t last,
                               std::uint16_t* out);

// The values of one word from its low bits up, unrolled so that every shift is a constant, and
// inlined: a call for every word costs more than the word's values.
template <unsigned Bits, unsigned... K>
[[gnu::always_inline]] inline void unpack_word(std::uint64_t packed, std::uint16_t last, std::uint16_t* out,
                                               std::integer_sequence<unsigned, K...>) {
  constexpr std::uint64_t kMask = (std::uint64_t{1} << Bits) - 1;
  ((out[K] = std::min(static_cast<std::uint16_t>((packed >> (K * Bits)) & kMask), last)), ...);
}

// Values never cross a word: each word holds 64 / Bits of them from its low bits up. Also right
// for spanning words when Bits divides 64. Starts at value `i`, which begins word `w`.
template <unsigned Bits, class Words>
void unpack_whole_words(Words words, std::size_t w, std::size_t i, std::size_t count, std::uint16_t last,
                        std::uint16_t* out) {
  constexpr unsigned kPerWord = 64 / Bits;
  constexpr std::uint64_t kMask = (std::uint64_t{1} << Bits) - 1;
  if constexpr (requires { Words::kStoredBigEndian; } && Bits >= 5 && Bits <= 8) {
    if (i == 0) {
      i = unpack_narrow_wide(words.at, Bits, count, last, out);
      w = i / kPerWord;
    }
  }
  for (; count - i >= kPerWord; i += kPerWord, ++w) {
    unpack_word<Bits>(words[w], last, out + i, std::make_integer_sequence<unsigned, kPerWord>());
  }
  if (i < count) {
    const std::uint64_t packed = words[w];
    for (unsigned k = 0; i < count; ++i, ++k) {
      out[i] = std::min(static_cast<std::uint16_t>((packed >> (k * Bits)) & kMask), last);
    }
  }
}

// Four bits from words stored big-endian, 64 values at a time where the processor has AVX2 (in
// packed.cpp, so that the intrinsics stay out of this header). Returns how many values it
// unpacked: a multiple of 64, none without AVX2.
std::size_t unpack_nibbles_wide(const std::uint8_t* stored, std::size_t count, std::uint16_t last, std::uint16_t* out);

// Four bits, the width of every palette of up to 16 blocks, two words at a time: a word's values
// are its bytes' low and high nibbles in turn.
template <class Words>
void unpack_nibbles(Words words, std::size_t count, std::uint16_t last, std::uint16_t* out) {
  std::size_t i = 0;
  std::size_t w = 0;
  if constexpr (requires { Words::kStoredBigEndian; }) {
    i = unpack_nibbles_wide(words.at, count, last, out);
    w = i / 16;
  }
#if defined(__SSE2__)
  const __m128i low_nibbles = _mm_set1_epi8(0x0F);
  const __m128i limit = _mm_set1_epi8(static_cast<char>(std::min<std::uint16_t>(last, 15)));
  const __m128i zero = _mm_setzero_si128();
  auto store = [&](std::size_t at, __m128i bytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(bytes, zero));
  };
  for (; count - i >= 32; i += 32, w += 2) {
    const __m128i packed = _mm_set_epi64x(static_cast<long long>(words[w + 1]), static_cast<long long>(words[w]));
    const __m128i low = _mm_and_si128(packed, low_nibbles);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(packed, 4), low_nibbles);
    store(i, _mm_min_epu8(_mm_unpacklo_epi8(low, high), limit));
    store(i + 16, _mm_min_epu8(_mm_unpackhi_epi8(low, high), limit));
  }
#endif
  unpack_whole_words<4>(words, w, i, count, last, out);
}

// Two bits, the width of a section's biomes when it has three or four, two words at a time: a
// word's values are its bytes' bit pairs from the lowest up.
template <class Words>
void unpack_pairs(Words words, std::size_t count, std::uint16_t last, std::uint16_t* out) {
  std::size_t i = 0;
  std::size_t w = 0;
#if defined(__SSE2__)
  const __m128i low_pair = _mm_set1_epi8(0x03);
  const __m128i limit = _mm_set1_epi8(static_cast<char>(std::min<std::uint16_t>(last, 3)));
  const __m128i zero = _mm_setzero_si128();
  auto store = [&](std::size_t at, __m128i bytes) {
    bytes = _mm_min_epu8(bytes, limit);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(bytes, zero));
  };
  for (; count - i >= 64; i += 64, w += 2) {
    const __m128i packed = _mm_set_epi64x(static_cast<long long>(words[w + 1]), static_cast<long long>(words[w]));
    // Pair k of every byte; value 4b + k is pair k of byte b.
    const __m128i pair0 = _mm_and_si128(packed, low_pair);
    const __m128i pair1 = _mm_and_si128(_mm_srli_epi16(packed, 2), low_pair);
    const __m128i pair2 = _mm_and_si128(_mm_srli_epi16(packed, 4), low_pair);
    const __m128i pair3 = _mm_and_si128(_mm_srli_epi16(packed, 6), low_pair);
    const __m128i low01 = _mm_unpacklo_epi8(pair0, pair1);
    const __m128i low23 = _mm_unpacklo_epi8(pair2, pair3);
    const __m128i high01 = _mm_unpackhi_epi8(pair0, pair1);
    const __m128i high23 = _mm_unpackhi_epi8(pair2, pair3);
    store(i, _mm_unpacklo_epi16(low01, low23));
    store(i + 16, _mm_unpackhi_epi16(low01, low23));
    store(i + 32, _mm_unpacklo_epi16(high01, high23));
    store(i + 48, _mm_unpackhi_epi16(high01, high23));
  }
#endif
  unpack_whole_words<2>(words, w, i, count, last, out);
}

// Value i starts at bit i * Bits of the words taken as one stream, crossing into the next word
// where it must. The caller has checked that count * Bits bits exist.
template <unsigned Bits, class Words>
void unpack_spanning(Words words, std::size_t count, std::uint16_t last, std::uint16_t* out) {
  constexpr std::uint64_t kMask = (std::uint64_t{1} << Bits) - 1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t bit = i * Bits;
    const unsigned shift = bit % 64;
    std::uint64_t value = words[bit / 64] >> shift;
    if (shift + Bits > 64) {
      value |= words[bit / 64 + 1] << (64 - shift);
    }
    out[i] = std::min(static_cast<std::uint16_t>(value & kMask), last);
  }
}

template <class Words, unsigned... Widths>
void unpack_fixed(std::integer_sequence<unsigned, Widths...>, Words words, unsigned bits, bool spanning,
                  std::size_t count, std::uint16_t last, std::uint16_t* out) {
  (void)((bits == Widths + 1 &&
          (spanning && 64 % (Widths + 1) != 0 ? unpack_spanning<Widths + 1>(words, count, last, out)
           : Widths + 1 == 4                  ? unpack_nibbles(words, count, last, out)
           : Widths + 1 == 2                  ? unpack_pairs(words, count, last, out)
                                              : unpack_whole_words<Widths + 1>(words, 0, 0, count, last, out),
           true)) ||
         ...);
}

// `count` values of `bits` bits from `word_count` words, each the smaller of itself and `last`,
// kept in 16 bits; the same checks and the same failure as `unpack_bits`.
template <class Words>
std::expected<void, Error> unpack_indices(Words words, std::size_t word_count, unsigned bits, std::size_t count,
                                          bool spanning, std::uint64_t last, std::uint16_t* out) {
  if (bits == 0 || bits > 64) {
    return std::unexpected(states_too_short());
  }
  if (spanning ? word_count * 64 / bits < count : word_count < (count + 64 / bits - 1) / (64 / bits)) {
    return std::unexpected(states_too_short());
  }
  if (bits <= 16) {
    // A value of at most 16 bits is below any larger `last`, so clamping to 16 bits changes nothing.
    const auto last16 = static_cast<std::uint16_t>(std::min<std::uint64_t>(last, 0xFFFF));
    unpack_fixed(std::make_integer_sequence<unsigned, 16>(), words, bits, spanning, count, last16, out);
    return {};
  }
  const std::uint64_t mask = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  if (spanning) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t bit = i * bits;
      const unsigned shift = bit % 64;
      std::uint64_t value = words[bit / 64] >> shift;
      if (shift + bits > 64) {
        value |= words[bit / 64 + 1] << (64 - shift);
      }
      out[i] = static_cast<std::uint16_t>(std::min(value & mask, last));
    }
    return {};
  }
  const std::size_t per_word = 64 / bits;
  for (std::size_t w = 0, i = 0; i < count; ++w) {
    std::uint64_t packed = words[w];
    for (std::size_t k = 0; k < per_word && i < count; ++k, ++i) {
      out[i] = static_cast<std::uint16_t>(std::min(packed & mask, last));
      packed = bits < 64 ? packed >> bits : 0;
    }
  }
  return {};
}

}  // namespace tervane_anvil::detail
