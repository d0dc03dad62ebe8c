#include "tervane_text/modified_utf8.hpp"

#include "tervane_text/utf8.hpp"

namespace tervane_text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void put_unit(std::vector<std::uint8_t>& out, char16_t u) {
  if (u >= 0x01 && u <= 0x7F) {
    out.push_back(static_cast<std::uint8_t>(u));
  } else if (u <= 0x7FF) {
    out.push_back(static_cast<std::uint8_t>(0xC0 | (u >> 6)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<std::uint8_t>(0xE0 | (u >> 12)));
    out.push_back(static_cast<std::uint8_t>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (u & 0x3F)));
  }
}

}  // namespace

std::string decode_modified_utf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  char32_t high = 0;  // a high surrogate waiting for its partner, or 0

  auto unit = [&](char32_t u) {
    if (high != 0) {
      if (is_low(u)) {
        append_utf8(out, 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
        high = 0;
        return;
      }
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
      unit((char32_t{b & 0x1Fu} << 6) | (bytes[i + 1] & 0x3Fu));
      i += 2;
    } else if ((b & 0xF0) == 0xE0 && after >= 2) {
      unit((char32_t{b & 0x0Fu} << 12) | (char32_t{bytes[i + 1] & 0x3Fu} << 6) | (bytes[i + 2] & 0x3Fu));
      i += 3;
    } else {
      high = 0;  // dropped with the bad byte, without a replacement of its own
      append_utf8(out, kReplacement);
      i += 1;
    }
  }
  if (high != 0) append_utf8(out, kReplacement);
  return out;
}

void append_modified_utf8(std::vector<std::uint8_t>& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const Scalar scalar = next_scalar(utf8, i);
    i += scalar.bytes.size();
    char32_t c = scalar.value;
    if (c >= 0x10000) {
      c -= 0x10000;
      put_unit(out, static_cast<char16_t>(0xD800 + (c >> 10)));
      put_unit(out, static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      put_unit(out, static_cast<char16_t>(c));
    }
  }
}

}  // namespace tervane_text
