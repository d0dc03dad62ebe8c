// UTF-8 as JSON text carries it: the reader checks the strings it takes in, the writers the
// texts they are given, and "\u" escapes become UTF-8 on the way in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tervane_text/utf8.hpp"

namespace tervane_json::detail {

using tervane_text::append_utf8;

// Length of the UTF-8 sequence starting at p (at most end), or 0 when it is malformed: overlong
// forms, surrogates and code points past U+10FFFF count as malformed.
inline std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
  unsigned char c = *p;
  if (c < 0x80) return 1;
  std::size_t extra;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) extra = 1;
  else if (c == 0xE0) extra = 2, lo = 0xA0;
  else if (c == 0xED) extra = 2, hi = 0x9F;
  else if (c >= 0xE1 && c <= 0xEF) extra = 2;
  else if (c == 0xF0) extra = 3, lo = 0x90;
  else if (c == 0xF4) extra = 3, hi = 0x8F;
  else if (c >= 0xF1 && c <= 0xF3) extra = 3;
  else return 0;
  if (static_cast<std::size_t>(end - p) <= extra) return 0;
  if (p[1] < lo || p[1] > hi) return 0;
  for (std::size_t i = 2; i <= extra; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return extra + 1;
}

inline bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const std::size_t n = utf8_sequence(p, end);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

}  // namespace tervane_json::detail
