#include "tervane_anvil/detail/packed.hpp"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TERVANE_ANVIL_AVX2 1
#endif

namespace tervane_anvil::detail {

#if defined(TERVANE_ANVIL_AVX2)
namespace {

// Four bits from words stored big-endian, four words at a time where the processor has AVX2:
// each word's bytes are turned round in one shuffle. Returns how many values it unpacked.
__attribute__((target("avx2"))) std::size_t unpack_nibbles_avx2(const std::uint8_t* stored, std::size_t count,
                                                                std::uint16_t last, std::uint16_t* out) {
  const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                           7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  const __m256i low_nibbles = _mm256_set1_epi8(0x0F);
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(std::min<std::uint16_t>(last, 15)));
  std::size_t i = 0;
  for (; count - i >= 64; i += 64, stored += 32) {
    const __m256i packed = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(stored)), reverse);
    const __m256i low = _mm256_and_si256(packed, low_nibbles);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(packed, 4), low_nibbles);
    // Per 128-bit half: the low interleave holds the half's first word, the high one its second.
    const __m256i first = _mm256_min_epu8(_mm256_unpacklo_epi8(low, high), limit);
    const __m256i second = _mm256_min_epu8(_mm256_unpackhi_epi8(low, high), limit);
    // (No helper lambda: it would not inherit this function's target.)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(first)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(second)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32),
                        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(first, 1)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 48),
                        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(second, 1)));
  }
  return i;
}

// One word of `unpack_narrow_avx2`: its 16 lanes written, the first 64 / bits of them its values.
__attribute__((target("avx2"), always_inline)) inline void unpack_narrow_word(const std::uint8_t* stored, __m256i pick,
                                                                              __m256i scale, __m128i down,
                                                                              __m256i limit, std::uint16_t* out) {
  std::int64_t word;
  std::memcpy(&word, stored, 8);
  const __m256i bytes = _mm256_shuffle_epi8(_mm256_set1_epi64x(word), pick);
  const __m256i values = _mm256_srl_epi16(_mm256_mullo_epi16(bytes, scale), down);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_min_epu16(values, limit));
}

// Five to eight bits: every value of a word lies within two of its bytes, so each 16-bit lane
// takes its two bytes in one shuffle of the word, a multiply moves the value's top bit to bit 15
// and one shift right brings it down, with nothing left above it.
__attribute__((target("avx2"))) std::size_t unpack_narrow_avx2(const std::uint8_t* stored, unsigned bits,
                                                               std::size_t count, std::uint16_t last,
                                                               std::uint16_t* out) {
  const unsigned per_word = 64 / bits;
  alignas(32) std::int8_t picks[32];
  alignas(32) std::int16_t scales[16];
  for (unsigned k = 0; k < 16; ++k) {
    const unsigned bit = k < per_word ? k * bits : 0;
    const unsigned byte = bit / 8;  // of the word, least significant first
    // A lane reads 16 bits of its 128-bit half; the word is stored big-endian, so its byte j is
    // the stored byte 7 - j. Past the top byte it reads zero.
    picks[2 * k] = static_cast<std::int8_t>(7 - byte);
    picks[2 * k + 1] = static_cast<std::int8_t>(byte < 7 ? 6 - byte : 0x80);
    scales[k] = static_cast<std::int16_t>(1 << (16 - bit % 8 - bits));
  }
  const __m256i pick = _mm256_load_si256(reinterpret_cast<const __m256i*>(picks));
  const __m256i scale = _mm256_load_si256(reinterpret_cast<const __m256i*>(scales));
  const __m128i down = _mm_cvtsi32_si128(static_cast<int>(16 - bits));
  const __m256i limit = _mm256_set1_epi16(static_cast<short>(last));
  std::size_t i = 0;
  // Each store writes 16 lanes and keeps `per_word`: the next one writes over the rest. Two words
  // a round, so that the loop's own work is spread over twice the values.
  for (; i + per_word + 16 <= count; i += 2 * per_word, stored += 16) {
    unpack_narrow_word(stored, pick, scale, down, limit, out + i);
    unpack_narrow_word(stored + 8, pick, scale, down, limit, out + i + per_word);
  }
  for (; i + 16 <= count; i += per_word, stored += 8) {
    unpack_narrow_word(stored, pick, scale, down, limit, out + i);
  }
  return i;
}

bool has_avx2() {
  static const bool present = __builtin_cpu_supports("avx2") != 0;
  return present;
}

}  // namespace

std::size_t unpack_nibbles_wide(const std::uint8_t* stored, std::size_t count, std::uint16_t last, std::uint16_t* out) {
  return has_avx2() ? unpack_nibbles_avx2(stored, count, last, out) : 0;
}
std::size_t unpack_narrow_wide(const std::uint8_t* stored, unsigned bits, std::size_t count, std::uint16_t last,
                               std::uint16_t* out) {
  return has_avx2() && bits >= 5 && bits <= 8 ? unpack_narrow_avx2(stored, bits, count, last, out) : 0;
}
#else
std::size_t unpack_nibbles_wide(const std::uint8_t*, std::size_t, std::uint16_t, std::uint16_t*) { return 0; }
std::size_t unpack_narrow_wide(const std::uint8_t*, unsigned, std::size_t, std::uint16_t, std::uint16_t*) { return 0; }
#endif

}  // namespace tervane_anvil::detail
