#pragma once
// Standard Base64 (the RFC 4648 alphabet with "+" and "/", "=" padding).
//
//   encode_base64("hi")            -> "aGk="
//   decode_base64("aGk=")          -> the bytes of "hi"
//   decode_base64("aGl=")          -> none: the bits past the last byte must be zero

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_io {

std::string encode_base64(std::span<const std::uint8_t> bytes);
std::string encode_base64(std::string_view bytes);

// Strict: only the standard alphabet, a length that is a multiple of four, one or two "=" at
// the very end only, and the unused bits of the last group zero. No value for anything else
// (white space included: callers remove it first where their format allows it).
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace tervane_io
