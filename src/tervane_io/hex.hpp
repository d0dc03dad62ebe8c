#pragma once
// Hexadecimal text of bytes, as digests and identifiers are written.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_io {

// Two lower-case digits per byte.
std::string encode_lower_hex(std::span<const std::uint8_t> bytes);

// The value of one hex digit of either case, or -1.
int hex_digit_value(char c) noexcept;

// The bytes of an even number of hex digits of either case; no value for anything else.
std::optional<std::vector<std::uint8_t>> decode_hex(std::string_view text);

}  // namespace tervane_io
