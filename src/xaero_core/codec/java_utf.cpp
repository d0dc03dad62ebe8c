#include "xaero_core/codec/java_utf.hpp"


namespace xaero_core::codec {
namespace {

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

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
        append(out, 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
        high = 0;
        return;
      }
      append(out, kReplacement);
      high = 0;
    }
    if (is_high(u)) {
      high = u;
    } else if (is_low(u)) {
      append(out, kReplacement);
    } else {
      append(out, u);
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
      append(out, kReplacement);
      i += 1;
    }
  }
  if (high != 0) {
    append(out, kReplacement);
  }
  return out;
}

}  // namespace xaero_core::codec
