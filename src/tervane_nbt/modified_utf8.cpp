/*
 * Converts between ordinary UTF-8 and the modified form, in both directions. Both decoders walk
 * the bytes with `decode_step`, which may give half of a surrogate pair, and join the halves
 * themselves; they differ in whether a malformed spot ends the call or becomes U+FFFD. The append
 * and the length function both pair `next_code_point` with `encode_char`, so the length equals
 * what an append without a limit writes. No state is kept between calls.
 */
#include "tervane_nbt/modified_utf8.hpp"

#include <algorithm>

#include "tervane_text/utf8.hpp"

namespace tervane_nbt {
namespace {

using tervane_text::append_utf8;

bool is_continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// Decodes one UTF-8 character at `i`; invalid bytes read as U+FFFD, one byte each.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  auto b = static_cast<std::uint8_t>(text[i]);
  // Tests the bound before the byte, so a sequence cut by the end of the text fails here instead
  // of reading past it; `bits` is used only after `cont` has passed.
  auto cont = [&](std::size_t k) { return i + k < text.size() && is_continuation(static_cast<std::uint8_t>(text[i + k])); };
  auto bits = [&](std::size_t k) { return static_cast<char32_t>(static_cast<std::uint8_t>(text[i + k]) & 0x3F); };
  if (b < 0x80) {
    i += 1;
    return b;
  }
  // Lead bytes C0 and C1 could only spell values below 0x80, so they count as invalid.
  if ((b & 0xE0) == 0xC0 && b >= 0xC2 && cont(1)) {
    char32_t c = ((b & 0x1Fu) << 6) | bits(1);
    i += 2;
    return c;
  }
  if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    char32_t c = ((b & 0x0Fu) << 12) | (bits(1) << 6) | bits(2);
    // Refuses overlong forms and encoded surrogates, which then read as three separate U+FFFD. E2
    // 82 AC passes: 0x2000 + 0x80 + 0x2C = U+20AC.
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
      i += 3;
      return c;
    }
  }
  if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    char32_t c = ((b & 0x07u) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      i += 4;
      return c;
    }
  }
  i += 1;
  return 0xFFFD;
}

// Encodes one UTF-16 unit the way the game does (NUL as C0 80).
std::size_t put_unit(std::uint8_t* to, char16_t u) {
  // NUL fails this test and takes the two-byte branch, where 0xC0 | 0 and 0x80 | 0 give its
  // special form.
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

// One character in modified UTF-8 into `to` (room for 6 bytes); answers its length.
std::size_t encode_char(std::uint8_t* to, char32_t c) {
  if (c >= 0x10000) {
    // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give D83D and the low ten, 0x200, give DE00.
    c -= 0x10000;
    std::size_t n = put_unit(to, static_cast<char16_t>(0xD800 + (c >> 10)));
    return n + put_unit(to + n, static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
  return put_unit(to, static_cast<char16_t>(c));
}

bool plain_ascii(std::string_view text) {
  // NUL is excluded because it grows to two bytes. Where char is signed, bytes from 0x80 up are
  // negative and fail the first test; the second catches them where it is unsigned.
  return std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && static_cast<std::uint8_t>(c) < 0x80; });
}

// One step of decoding at `i`: a UTF-16 unit or a full code point from a four-byte form; none
// when the bytes at `i` are malformed.
struct Step {
  bool ok = false;
  char32_t value = 0;
  std::size_t length = 1;
};

Step decode_step(std::span<const std::uint8_t> bytes, std::size_t i) {
  const std::uint8_t b = bytes[i];
  // Needs `i` inside `bytes`, or the subtraction wraps.
  const std::size_t left = bytes.size() - i - 1;
  auto bits = [&](std::size_t k) { return static_cast<char32_t>(bytes[i + k] & 0x3F); };
  if (b < 0x80) {
    return {true, b, 1};
  }
  if ((b & 0xE0) == 0xC0 && left >= 1 && is_continuation(bytes[i + 1])) {
    char32_t c = ((b & 0x1Fu) << 6) | bits(1);
    // Overlong forms are refused, except the game's two-byte NUL.
    if (c >= 0x80 || (b == 0xC0 && bytes[i + 1] == 0x80)) return {true, c, 2};
    return {};
  }
  if ((b & 0xF0) == 0xE0 && left >= 2 && is_continuation(bytes[i + 1]) && is_continuation(bytes[i + 2])) {
    char32_t c = ((b & 0x0Fu) << 12) | (bits(1) << 6) | bits(2);
    if (c >= 0x800) return {true, c, 3};
    return {};
  }
  return {};
}

bool is_high(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::expected<std::string, std::string> decode_modified_utf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    Step step = decode_step(bytes, i);
    if (!step.ok) {
      return std::unexpected("invalid modified UTF-8 byte at offset " + std::to_string(i));
    }
    if (is_low(step.value)) {
      return std::unexpected("unpaired surrogate in modified UTF-8 at offset " + std::to_string(i));
    }
    if (is_high(step.value)) {
      std::size_t next = i + step.length;
      Step low = next < bytes.size() ? decode_step(bytes, next) : Step{};
      if (!low.ok || !is_low(low.value) || low.length != 3) {
        return std::unexpected("unpaired surrogate in modified UTF-8 at offset " + std::to_string(i));
      }
      // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
      append_utf8(out, 0x10000 + ((step.value - 0xD800) << 10) + (low.value - 0xDC00));
      i = next + low.length;
      continue;
    }
    append_utf8(out, step.value);
    i += step.length;
  }
  return out;
}

std::string decode_modified_utf8_lenient(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    Step step = decode_step(bytes, i);
    if (!step.ok) {
      append_utf8(out, 0xFFFD);
      i += 1;
      continue;
    }
    if (is_high(step.value)) {
      std::size_t next = i + step.length;
      Step low = next < bytes.size() ? decode_step(bytes, next) : Step{};
      // When no low half follows, only the high one is replaced; the bytes after it get a step of
      // their own.
      if (low.ok && is_low(low.value) && low.length == 3) {
        append_utf8(out, 0x10000 + ((step.value - 0xD800) << 10) + (low.value - 0xDC00));
        i = next + low.length;
        continue;
      }
    }
    append_utf8(out, is_high(step.value) || is_low(step.value) ? 0xFFFD : step.value);
    i += step.length;
  }
  return out;
}

std::size_t append_modified_utf8(std::vector<std::uint8_t>& out, std::string_view text, std::size_t max_bytes) {
  if (plain_ascii(text)) {
    // Each character is one byte here, so a cut at any length is a character boundary.
    const std::size_t n = std::min(text.size(), max_bytes);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }
  std::size_t written = 0;
  std::uint8_t buffer[6];
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = encode_char(buffer, next_code_point(text, i));
    // A surrogate pair is written whole or not at all: with 2 bytes written and a limit of 7, six
    // more would make 8, so the append stops at 2.
    if (written + n > max_bytes) {
      break;
    }
    out.insert(out.end(), buffer, buffer + n);
    written += n;
  }
  return written;
}

std::size_t modified_utf8_length(std::string_view text) {
  if (plain_ascii(text)) {
    return text.size();
  }
  std::size_t length = 0;
  std::uint8_t buffer[6];
  for (std::size_t i = 0; i < text.size();) {
    length += encode_char(buffer, next_code_point(text, i));
  }
  return length;
}

}  // namespace tervane_nbt
