#pragma once
// UTF-8 decoding, validation and lossy conversion, and encoding one scalar value. Every
// library that reads or builds text uses these (JSON, the tag format, names, paths, arguments).
//
//   std::string out;
//   tervane_text::append_utf8(out, U'é');            // out == "\xC3\xA9"
//   tervane_text::is_valid_utf8("caf\xC3\xA9");     // true
//   tervane_text::lossy_utf8("a\xFF");              // "a\uFFFD"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_text {

// Length of the well-formed UTF-8 sequence at `p` (before `end`, which is past `p`), or 0 when
// it is malformed: overlong forms, surrogates and values past U+10FFFF count as malformed.
// Inline, as the JSON reader calls it for every byte above ASCII.
inline std::size_t sequence_length(const unsigned char* p, const unsigned char* end) noexcept {
  const unsigned char c = *p;
  if (c < 0x80) return 1;
  std::size_t extra = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF)
    extra = 1;
  else if (c == 0xE0)
    extra = 2, lo = 0xA0;
  else if (c == 0xED)
    extra = 2, hi = 0x9F;
  else if (c >= 0xE1 && c <= 0xEF)
    extra = 2;
  else if (c == 0xF0)
    extra = 3, lo = 0x90;
  else if (c == 0xF4)
    extra = 3, hi = 0x8F;
  else if (c >= 0xF1 && c <= 0xF3)
    extra = 3;
  else
    return 0;
  if (static_cast<std::size_t>(end - p) <= extra) return 0;
  if (p[1] < lo || p[1] > hi) return 0;
  for (std::size_t i = 2; i <= extra; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return extra + 1;
}

// Length of the valid UTF-8 sequence at `at` with its code point in `out`; 0 when the bytes
// there are not valid UTF-8.
std::size_t decode_at(std::string_view text, std::size_t at, char32_t& out) noexcept;

bool is_valid_utf8(std::string_view text) noexcept;

// One scalar value with the bytes it was read from; a malformed byte reads as U+FFFD of one
// byte.
struct Scalar {
  char32_t value;
  std::string_view bytes;
};
Scalar next_scalar(std::string_view text, std::size_t pos) noexcept;

// The code points of `text`, each invalid byte read as U+FFFD.
std::vector<char32_t> code_points(std::string_view text);

// The text with every malformed sequence replaced by one U+FFFD (its longest well-formed
// prefix, at least one byte, counts as one bad character), for paths and foreign texts shown
// to a person.
std::string lossy_utf8(std::string_view bytes);

// The text without one leading UTF-8 byte-order mark, which editors on Windows put before JSON
// and TOML files that readers of those files skip.
constexpr std::string_view without_byte_order_mark(std::string_view text) noexcept {
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  return text.starts_with(mark) ? text.substr(mark.size()) : text;
}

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
