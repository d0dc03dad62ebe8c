/*
 * Converts between standard UTF-8 and the modified form, in which NUL takes two bytes and a
 * character above U+FFFF is written as two surrogates of three bytes each. Encoding goes from
 * scalar to UTF-16 units to bytes through encode and put_unit, which the appending and measuring
 * functions share. Decoding comes in two kinds: a lenient one that puts U+FFFD where it cannot
 * make sense of the input, and a strict one that stops with the offset of the first fault.
 */
#include "tervane_text/modified_utf8.hpp"

#include <cstdint>

#include "tervane_text/utf8.hpp"

namespace tervane_text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// One UTF-16 unit into `to`; answers its length.
std::size_t put_unit(std::uint8_t* to, char16_t u) {
  // NUL is left out here and falls to the two-byte form, C0 80, so the output never contains a
  // zero byte.
  if (u >= 0x01 && u <= 0x7F) {
    to[0] = static_cast<std::uint8_t>(u);
    return 1;
  }
  if (u <= 0x7FF) {
    to[0] = static_cast<std::uint8_t>(0xC0 | (u >> 6));
    to[1] = static_cast<std::uint8_t>(0x80 | (u & 0x3F));
    return 2;
  }
  to[0] = static_cast<std::uint8_t>(0xE0 | (u >> 12));
  to[1] = static_cast<std::uint8_t>(0x80 | ((u >> 6) & 0x3F));
  to[2] = static_cast<std::uint8_t>(0x80 | (u & 0x3F));
  return 3;
}

// One scalar value into `to` (room for six bytes); answers its length.
std::size_t encode(std::uint8_t* to, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00 and is written as ED A0 BD
    // ED B8 80.
    const std::size_t n = put_unit(to, static_cast<char16_t>(0xD800 + (c >> 10)));
    return n + put_unit(to + n, static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
  return put_unit(to, static_cast<char16_t>(c));
}

bool is_continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// The UTF-16 unit encoded at `i` and its length, or length 0 when the bytes there are malformed.
std::size_t strict_unit(std::span<const std::uint8_t> bytes, std::size_t i, char32_t& unit) {
  const std::uint8_t b = bytes[i];
  // Counts the bytes behind the lead byte; each branch checks it before reading them, so a
  // cut-short sequence at the end is malformed and not read past.
  const std::size_t after = bytes.size() - i - 1;
  if (b < 0x80) {
    unit = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0 && after >= 1 && is_continuation(bytes[i + 1])) {
    unit = (char32_t{b & 0x1Fu} << 6) | (bytes[i + 1] & 0x3Fu);
    // Overlong forms are refused, except the game's two-byte NUL.
    return unit >= 0x80 || (b == 0xC0 && bytes[i + 1] == 0x80) ? 2 : 0;
  }
  if ((b & 0xF0) == 0xE0 && after >= 2 && is_continuation(bytes[i + 1]) && is_continuation(bytes[i + 2])) {
    unit = (char32_t{b & 0x0Fu} << 12) | (char32_t{bytes[i + 1] & 0x3Fu} << 6) | (bytes[i + 2] & 0x3Fu);
    // Surrogates pass here on purpose, since pairing them is the caller's task; only overlong
    // forms are refused.
    return unit >= 0x800 ? 3 : 0;
  }
  return 0;
}

// The character of a well-formed four-byte UTF-8 sequence at `i`, or 0.
char32_t standard_four_byte(std::span<const std::uint8_t> bytes, std::size_t i) {
  if ((bytes[i] & 0xF8) != 0xF0 || bytes.size() - i < 4) return 0;
  if (!is_continuation(bytes[i + 1]) || !is_continuation(bytes[i + 2]) || !is_continuation(bytes[i + 3])) return 0;
  const char32_t c = (char32_t{bytes[i] & 0x07u} << 18) | (char32_t{bytes[i + 1] & 0x3Fu} << 12) |
                     (char32_t{bytes[i + 2] & 0x3Fu} << 6) | (bytes[i + 3] & 0x3Fu);
  // The lower bound refuses overlong forms. No accepted character is 0, so 0 can stand for
  // failure.
  return c >= 0x10000 && c <= 0x10FFFF ? c : 0;
}

}  // namespace

std::string decode_modified_utf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  char32_t high = 0;  // a high surrogate waiting for its partner, or 0

  // Every decoded unit passes through here, so `high` carries a first surrogate over to the next
  // unit.
  auto unit = [&](char32_t u) {
    if (high != 0) {
      if (is_low(u)) {
        // D83D and DE00 give 0x10000 + 0xF400 + 0x200, which is U+1F600.
        append_utf8(out, 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
        high = 0;
        return;
      }
      // The lone surrogate is replaced, and `u` is then handled afresh, as it may itself open a
      // new pair.
      append_utf8(out, kReplacement);
      high = 0;
    }
    if (is_high(u)) {
      high = u;
    } else if (is_low(u)) {
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, u);
    }
  };

  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    const std::size_t after = bytes.size() - i - 1;
    if (b < 0x80) {
      unit(b);
      i += 1;
    } else if ((b & 0xE0) == 0xC0 && after >= 1) {
      // Unlike strict_unit, this takes the low six bits of the next byte whatever its top bits
      // are: C3 28 gives U+00E8.
      unit((char32_t{b & 0x1Fu} << 6) | (bytes[i + 1] & 0x3Fu));
      i += 2;
    } else if ((b & 0xF0) == 0xE0 && after >= 2) {
      unit((char32_t{b & 0x0Fu} << 12) | (char32_t{bytes[i + 1] & 0x3Fu} << 6) | (bytes[i + 2] & 0x3Fu));
      i += 3;
    } else if (const char32_t c = standard_four_byte(bytes, i); c != 0) {
      // Another tool's standard UTF-8 for a character the game writes as two surrogates.
      if (high != 0) append_utf8(out, kReplacement);
      high = 0;
      append_utf8(out, c);
      i += 4;
    } else {
      high = 0;  // dropped with the bad byte, without a replacement of its own
      append_utf8(out, kReplacement);
      i += 1;
    }
  }
  // The input may end while a first surrogate still waits for its partner.
  if (high != 0) append_utf8(out, kReplacement);
  return out;
}

std::expected<std::string, std::string> decode_modified_utf8_strict(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t unit = 0;
    const std::size_t length = strict_unit(bytes, i, unit);
    // Four-byte standard UTF-8 ends up here as well: strict_unit knows no such form, so the strict
    // reader refuses what the lenient one accepts.
    if (length == 0) return std::unexpected("invalid modified UTF-8 byte at offset " + std::to_string(i));
    if (is_low(unit)) return std::unexpected("unpaired surrogate in modified UTF-8 at offset " + std::to_string(i));
    if (is_high(unit)) {
      char32_t low = 0;
      const std::size_t next = i + length;
      // The bounds check must come first, because strict_unit reads the byte at `next` at once. A
      // low surrogate always takes three bytes. The offset reported is that of the first
      // surrogate.
      if (next >= bytes.size() || strict_unit(bytes, next, low) != 3 || !is_low(low)) {
        return std::unexpected("unpaired surrogate in modified UTF-8 at offset " + std::to_string(i));
      }
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      i = next + 3;
      continue;
    }
    append_utf8(out, unit);
    i += length;
  }
  return out;
}

void append_modified_utf8(std::vector<std::uint8_t>& out, std::string_view utf8) {
  append_modified_utf8_within(out, utf8, SIZE_MAX);
}

std::size_t append_modified_utf8_within(std::vector<std::uint8_t>& out, std::string_view utf8, std::size_t max_bytes) {
  std::size_t written = 0;
  std::uint8_t buffer[6];
  for (std::size_t i = 0; i < utf8.size();) {
    const Scalar scalar = next_scalar(utf8, i);
    i += scalar.bytes.size();
    const std::size_t n = encode(buffer, scalar.value);
    // `written` never exceeds `max_bytes`, so the subtraction cannot wrap, even with SIZE_MAX. A
    // character goes in whole or not at all: with five bytes left, U+1F600 needs six and ends the
    // loop, and shorter characters behind it are not tried.
    if (n > max_bytes - written) break;
    out.insert(out.end(), buffer, buffer + n);
    written += n;
  }
  return written;
}

std::size_t modified_utf8_length(std::string_view utf8) {
  std::size_t length = 0;
  std::uint8_t buffer[6];
  for (std::size_t i = 0; i < utf8.size();) {
    const Scalar scalar = next_scalar(utf8, i);
    i += scalar.bytes.size();
    // The buffer is only scratch space; using the same encode keeps this length equal to what
    // append_modified_utf8 writes. "a" followed by U+1F600 counts 1 + 6 = 7.
    length += encode(buffer, scalar.value);
  }
  return length;
}

}  // namespace tervane_text
