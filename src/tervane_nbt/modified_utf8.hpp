#pragma once
// The game's modified UTF-8, the text encoding of every string in the binary tag format: UTF-8
// except that NUL takes the two bytes C0 80 and a character beyond U+FFFF is written as its two
// UTF-16 surrogates, three bytes each. This is the one codec of the code base; the tag reader and
// writer here and the schematic library's bounded reader all go through it.
//
//   std::vector<std::uint8_t> bytes;
//   tervane_nbt::append_modified_utf8(bytes, "\xF0\x9F\x98\x80");  // ED A0 BD ED B8 80
//   auto text = tervane_nbt::decode_modified_utf8(bytes);           // back to the four bytes

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_nbt {

// Decodes strictly, as the game reads: one-, two- and three-byte forms (C0 80 for NUL included)
// and a high surrogate directly followed by a low one. Anything else (a stray continuation byte, a
// cut sequence, a four-byte form, an overlong form other than C0 80, an unpaired surrogate) fails
// with a sentence naming the offset of the bad byte.
std::expected<std::string, std::string> decode_modified_utf8(std::span<const std::uint8_t> bytes);

// Decodes leniently: every byte that starts no valid sequence (so each byte of a four-byte form),
// and every unpaired surrogate, becomes U+FFFD. For readers that show what they can of a damaged text.
std::string decode_modified_utf8_lenient(std::span<const std::uint8_t> bytes);

// Appends `text` (UTF-8; invalid bytes are written as U+FFFD) in modified UTF-8. At most
// `max_bytes` are appended, cut at a character boundary so that the result always decodes.
// Answers the number of bytes appended.
std::size_t append_modified_utf8(std::vector<std::uint8_t>& out, std::string_view text,
                                 std::size_t max_bytes = SIZE_MAX);

// The length `text` has in modified UTF-8.
std::size_t modified_utf8_length(std::string_view text);

}  // namespace tervane_nbt
