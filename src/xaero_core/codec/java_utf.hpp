#pragma once
// Java's modified UTF-8 (as DataOutput writes it) to UTF-8. Never fails: malformed input gives
// U+FFFD characters.

#include <cstdint>
#include <span>
#include <string>

namespace xaero_core::codec {

std::string decode_java_utf(std::span<const std::uint8_t> bytes);

}  // namespace xaero_core::codec
