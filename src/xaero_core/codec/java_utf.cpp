/*
 * Decodes one-, two- and three-byte forms into UTF-16 units and writes them out as UTF-8. The loop
 * passes each unit to a lambda that holds a high surrogate back until the next unit shows whether
 * it completes a pair, so `high` is shared by both and is checked once more after the last byte.
 */
#include "xaero_core/codec/java_utf.hpp"

#include "tervane_text/utf8.hpp"

namespace xaero_core::codec {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string decode_java_utf(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  char32_t high = 0;  // a high surrogate waiting for its partner, or 0

  auto unit = [&](char32_t u) {
    if (high != 0) {
      if (is_low(u)) {
        // ED A0 BD ED B8 80 arrives as D83D then DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        tervane_text::append_utf8(out, 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
        high = 0;
        return;
      }
      tervane_text::append_utf8(out, kReplacement);
      high = 0;
    }
    if (is_high(u)) {
      high = u;
    } else if (is_low(u)) {
      tervane_text::append_utf8(out, kReplacement);
    } else {
      tervane_text::append_utf8(out, u);
    }
  };

  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    const std::size_t after = bytes.size() - i - 1;
    if (b < 0x80) {
      unit(b);
      i += 1;
    } else if ((b & 0xE0) == 0xC0 && after >= 1) {
      unit((char32_t{b & 0x1Fu} << 6) | (bytes[i + 1] & 0x3Fu));
      i += 2;
    } else if ((b & 0xF0) == 0xE0 && after >= 2) {
      unit((char32_t{b & 0x0Fu} << 12) | (char32_t{bytes[i + 1] & 0x3Fu} << 6) | (bytes[i + 2] & 0x3Fu));
      i += 3;
    } else {
      high = 0;  // dropped with the bad byte, without a replacement of its own
      tervane_text::append_utf8(out, kReplacement);
      // Moving by one byte lets the next one be tried as a lead byte, so E2 82 gives two
      // replacements.
      i += 1;
    }
  }
  if (high != 0) {
    tervane_text::append_utf8(out, kReplacement);
  }
  return out;
}

}  // namespace xaero_core::codec
