/*
 * Builds quoted texts and character literals for messages, passing each code point through one
 * escaping routine that is told which quote surrounds it.
 */
#include "tervane_text/quoting.hpp"

#include <cstdint>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "tervane_text/utf8.hpp"

namespace tervane_text {

namespace {

bool shown_as_code_point(char32_t c) {
  const auto character = static_cast<UChar32>(c);
  // ICU counts combining marks as printable, so they need their own test; shown raw, they would
  // join the character before them.
  return !u_isprint(character) || (U_GET_GC_MASK(character) & U_GC_M_MASK) != 0;
}

void append_escaped(std::string& out, char32_t c, char32_t quote) {
  if (c == quote || c == U'\\') {
    out += '\\';
    append_utf8(out, c);
    return;
  }
  switch (c) {
    case U'\0': out += "\\0"; return;
    case U'\t': out += "\\t"; return;
    case U'\r': out += "\\r"; return;
    case U'\n': out += "\\n"; return;
    default: break;
  }
  if (shown_as_code_point(c)) {
    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
  } else {
    append_utf8(out, c);
  }
}

}  // namespace

std::string quoted(std::string_view text) {
  // Must come before the loop: decode_at answers 0 for malformed bytes, and `at` would then never
  // advance.
  const std::string clean = lossy_utf8(text);
  std::string out = "\"";
  out.reserve(clean.size() + 2);
  std::size_t at = 0;
  while (at < clean.size()) {
    char32_t c = 0;
    at += decode_at(clean, at, c);
    append_escaped(out, c, U'"');
  }
  out += '"';
  return out;
}

std::string character_literal(char32_t c) {
  std::string out = "'";
  append_escaped(out, c, U'\'');
  out += '\'';
  return out;
}

}  // namespace tervane_text
