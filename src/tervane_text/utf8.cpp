/*
 * Decodes, validates and repairs UTF-8 on top of sequence_length, which alone decides what is well
 * formed. decode_at turns an accepted sequence into its code point, and next_scalar and
 * code_points build on it. Malformed input is counted in two ways: next_scalar steps over one byte
 * at a time, while lossy_utf8 replaces a whole cut sequence at once. So E2 82 gives two U+FFFD
 * from code_points but one from lossy_utf8.
 */
#include "tervane_text/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace tervane_text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The longest well-formed prefix (at least one byte) of the malformed sequence at `pos`.
std::size_t bad_prefix(std::string_view text, std::size_t pos) {
  const auto* p = bytes_of(text) + pos;
  const std::size_t left = text.size() - pos;
  const unsigned char lead = p[0];
  std::size_t length = 0;
  // These bounds on the second byte repeat those in sequence_length and must change together with
  // them.
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 1;
  }
  // A second byte out of bounds leaves the lead byte alone as the bad character, so F0 80 80 80
  // becomes four replacements.
  if (left < 2 || p[1] < lo || p[1] > hi) return 1;
  std::size_t good = 2;
  while (good < length && good < left && (p[good] & 0xC0) == 0x80) ++good;
  return good;
}

}  // namespace

// `at` must lie inside the text, as the lead byte is read unchecked. On 0, `out` keeps its earlier
// value.
std::size_t decode_at(std::string_view text, std::size_t at, char32_t& out) noexcept {
  const auto* p = bytes_of(text) + at;
  const std::size_t length = sequence_length(p, bytes_of(text) + text.size());
  switch (length) {
    case 1: out = p[0]; break;
    // For C3 A9 this is (3 << 6) | 0x29 = 0xE9.
    case 2: out = (char32_t{p[0] & 0x1Fu} << 6) | (p[1] & 0x3Fu); break;
    case 3: out = (char32_t{p[0] & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu); break;
    case 4:
      out = (char32_t{p[0] & 0x07u} << 18) | (char32_t{p[1] & 0x3Fu} << 12) | (char32_t{p[2] & 0x3Fu} << 6) |
            (p[3] & 0x3Fu);
      break;
    default: break;
  }
  return length;
}

bool is_valid_utf8(std::string_view text) noexcept {
  const auto* p = bytes_of(text);
  const auto* end = p + text.size();
  while (p < end) {
    // Most text is ASCII, and eight bytes without a high bit are eight sequences at once.
    if (end - p >= 8) {
      std::uint64_t word;
      // memcpy allows a read from any alignment, and byte order does not matter because the mask
      // is the same for each byte.
      std::memcpy(&word, p, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        p += 8;
        continue;
      }
    }
    const std::size_t n = sequence_length(p, end);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

Scalar next_scalar(std::string_view text, std::size_t pos) noexcept {
  char32_t value = 0;
  const std::size_t n = decode_at(text, pos, value);
  // Takes one byte even on failure, so that a loop stepping by `bytes.size()` moves on.
  if (n == 0) return {0xFFFD, text.substr(pos, 1)};
  return {value, text.substr(pos, n)};
}

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  // Enough for any text, since a code point takes at least one byte.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Scalar scalar = next_scalar(text, at);
    out.push_back(scalar.value);
    at += scalar.bytes.size();
  }
  return out;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* begin = bytes_of(bytes);
  const auto* end = begin + bytes.size();
  // Well-formed runs are copied whole: a game's log line, say, is all one run.
  std::size_t run = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t n = begin[pos] < 0x80 ? 1 : sequence_length(begin + pos, end);
    if (n != 0) {
      pos += n;
      continue;
    }
    // `run` marks the start of what is not yet copied; the bytes from there to `pos` are well
    // formed.
    out.append(bytes.substr(run, pos - run));
    out.append(kReplacement);
    pos += bad_prefix(bytes, pos);
    run = pos;
  }
  out.append(bytes.substr(run));
  return out;
}

}  // namespace tervane_text
