#pragma once
// The game's modified UTF-8 (Java's DataOutput form): U+0000 as two bytes, characters above
// U+FFFF as two encoded surrogates. The tag format, Xaero's files and schematics use it.
//
//   decode_modified_utf8(bytes)          // UTF-8; malformed input gives U+FFFD, never fails
//   append_modified_utf8(out, "na\0me")  // the encoded bytes, without a length

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_text {

// A malformed byte reads as one U+FFFD (a high surrogate waiting for its partner is dropped
// with it); an unpaired surrogate reads as U+FFFD.
std::string decode_modified_utf8(std::span<const std::uint8_t> bytes);

// Appends `utf8` encoded; each byte of a malformed UTF-8 sequence is written as U+FFFD.
void append_modified_utf8(std::vector<std::uint8_t>& out, std::string_view utf8);

}  // namespace tervane_text
