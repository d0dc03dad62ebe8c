#pragma once
// Encoding one Unicode scalar value as UTF-8. Every decoder of the code base (JSON, the tag
// format's modified UTF-8, Xaero names, argument splitting) builds its text with this.
//
//   std::string out;
//   tervane_text::append_utf8(out, U'é');  // out == "\xC3\xA9"

#include <string>

namespace tervane_text {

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
