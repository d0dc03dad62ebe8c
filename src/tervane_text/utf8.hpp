#pragma once
// Encoding one Unicode scalar value as UTF-8. Every decoder of the code base (JSON, the tag
// format's modified UTF-8, Xaero names, argument splitting) builds its text with this.
//
//   std::string out;
//   tervane_text::append_utf8(out, U'é');  // out == "\xC3\xA9"

#include <cstddef>
#include <string>
#include <string_view>

namespace tervane_text {

// Length of the valid UTF-8 sequence at `at` with its code point in `out`; 0 when the bytes
// there are not valid UTF-8 (overlong forms, surrogates and values past U+10FFFF included).
std::size_t decode_at(std::string_view text, std::size_t at, char32_t& out) noexcept;

bool is_valid_utf8(std::string_view text) noexcept;

// Appends `c` as UTF-8. Callers pass scalar values (not surrogates, at most U+10FFFF).
inline void append_utf8(std::string& out, char32_t c) {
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

}  // namespace tervane_text
