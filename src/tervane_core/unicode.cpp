/*
 * Decodes UTF-8 into code points, classifies them and trims White_Space from text. Both
 * code_points and trim walk the bytes with decode_at and treat a length of 0 as an invalid
 * sequence: the first replaces it, the second stops there.
 */
#include "tervane_core/unicode.hpp"

namespace tervane_core::unicode {

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  // The byte count is an upper bound, as a code point takes at least one byte.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    const std::size_t n = decode_at(text, at, c);
    out.push_back(n == 0 ? U'\uFFFD' : c);
    at += n == 0 ? 1 : n;
  }
  return out;
}

bool is_whitespace(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool is_control(char32_t c) noexcept { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::string_view trim(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t c = 0;
    const std::size_t n = decode_at(text, begin, c);
    if (n == 0 || !is_whitespace(c)) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last sequence.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    char32_t c = 0;
    const std::size_t n = decode_at(text, start, c);
    // The length check catches stray continuation bytes: in " \x80" the walk back lands on the
    // space, which decodes to 1 byte and not 2, so nothing is cut.
    if (n == 0 || start + n != end || !is_whitespace(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace tervane_core::unicode
