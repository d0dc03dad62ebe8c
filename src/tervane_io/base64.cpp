/*
 * Converts between bytes and Base64 by way of a 24-bit group: three bytes on one side, four 6-bit
 * digits on the other. Both directions use the same alphabet, the decoder through a reverse table
 * built from it at compile time.
 */
#include "tervane_io/base64.hpp"

#include <array>

namespace tervane_io {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Indexed by the character's unsigned value; -1 marks a character that is not a digit.
constexpr auto digit_values = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}();

}  // namespace

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) group = (group << 8) | (k < n ? bytes[at + k] : 0u);
    // n bytes need n + 1 digits, and "=" fills the rest. For "f" the group is 0x660000, which
    // gives digits 25 and 32: "Zg==".
    for (std::size_t k = 0; k < 4; ++k) out.push_back(k <= n ? alphabet[(group >> (18 - 6 * k)) & 63] : '=');
  }
  return out;
}

std::string encode_base64(std::string_view bytes) {
  return encode_base64(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  // At most two are counted, so the last group keeps at least two digits to look up; the second
  // character of "Z===" then fails as a digit.
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    const std::size_t digits = last ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      if (i >= digits) {
        group <<= 6;
        continue;
      }
      // "=" has no value, so padding anywhere but the end is refused here.
      const auto value = digit_values[static_cast<unsigned char>(text[at + i])];
      if (value < 0) return std::nullopt;
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    // Two digits carry 12 bits for one byte, three carry 18 for two; the leftover bits must be
    // zero. "Zh==" gives 0x661000, where 0x1000 remains, so it is refused.
    if ((digits == 2 && (group & 0xFFFF) != 0) || (digits == 3 && (group & 0xFF) != 0)) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(group >> 16));
    if (digits >= 3) out.push_back(static_cast<std::uint8_t>(group >> 8));
    if (digits == 4) out.push_back(static_cast<std::uint8_t>(group));
  }
  return out;
}

}  // namespace tervane_io
