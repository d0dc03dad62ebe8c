/*
 * Tests and edits UTF-8 text. White space is judged on decoded characters, while case folding and
 * replacement work on bytes, which leaves multi-byte characters whole.
 */
#include "tervane_text/characters.hpp"

#include "tervane_text/utf8.hpp"

namespace tervane_text {
namespace {

// Bytes of multi-byte UTF-8 characters are all 0x80 or above, so they pass unchanged.
char ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_control(char32_t c) noexcept { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::string_view trim(std::string_view text) noexcept {
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t c = 0;
    const std::size_t n = decode_at(text, begin, c);
    if (n == 0 || !is_white_space(c)) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last sequence.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    char32_t c = 0;
    const std::size_t n = decode_at(text, start, c);
    // The sequence must end exactly at `end`: in "x\xE3\x80\x80\x80" the space decodes as three
    // bytes, one short of the end, so trimming stops.
    if (n == 0 || start + n != end || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) noexcept {
  for (std::size_t pos = 0; pos < text.size();) {
    const Scalar scalar = next_scalar(text, pos);
    if (!is_white_space(scalar.value)) return false;
    pos += scalar.bytes.size();
  }
  return true;
}

std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = ascii_lower(c);
  return lowered;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
  // Folding never changes a length, so different sizes settle the answer.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // An empty text is found at every position, so the loop would never end.
  if (from.empty()) return text;
  // Searching on from behind the inserted text keeps a `to` that contains `from` from being
  // replaced again.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace tervane_text
