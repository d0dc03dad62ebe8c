#pragma once
// The game's modified UTF-8 (Java's DataOutput form): U+0000 as two bytes, characters above
// U+FFFF as two encoded surrogates. The tag format, Xaero's files and schematics use it.
//
//   decode_modified_utf8(bytes)          // UTF-8; malformed input gives U+FFFD, never fails
//   decode_modified_utf8_strict(bytes)   // UTF-8, or a sentence naming the first malformed byte
//   append_modified_utf8(out, "na\0me")  // the encoded bytes, without a length

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_text {

// A malformed byte reads as one U+FFFD (a high surrogate waiting for its partner is dropped
// with it); an unpaired surrogate reads as U+FFFD. A well-formed four-byte UTF-8 sequence,
// which the game never writes but other tools do, reads as its character, so writing the text
// back stores it in the game's own form.
std::string decode_modified_utf8(std::span<const std::uint8_t> bytes);

// Decodes as the game reads: one-, two- and three-byte forms (C0 80 for NUL included) and a high
// surrogate directly followed by a low one. A stray continuation byte, a cut sequence, a
// four-byte form, an overlong form other than C0 80 or an unpaired surrogate fails with
// "invalid modified UTF-8 byte at offset {}" or "unpaired surrogate in modified UTF-8 at offset {}".
std::expected<std::string, std::string> decode_modified_utf8_strict(std::span<const std::uint8_t> bytes);

// Appends `utf8` encoded; each byte of a malformed UTF-8 sequence is written as U+FFFD.
void append_modified_utf8(std::vector<std::uint8_t>& out, std::string_view utf8);

// As `append_modified_utf8`, but stops before the first character that would take the output
// past `max_bytes`, so a cut text still decodes. Answers the number of bytes appended.
std::size_t append_modified_utf8_within(std::vector<std::uint8_t>& out, std::string_view utf8, std::size_t max_bytes);

// The number of bytes `utf8` takes encoded.
std::size_t modified_utf8_length(std::string_view utf8);

}  // namespace tervane_text
