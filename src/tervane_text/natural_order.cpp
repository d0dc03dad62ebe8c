#include "tervane_text/natural_order.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

#include "tervane_text/unicode_case.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_text {
namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// The value of the digit run at `at`, moving `at` past it; 0 when it does not fit.
std::uint64_t digit_run(std::string_view text, std::size_t& at) noexcept {
  std::uint64_t value = 0;
  bool overflow = false;
  for (; at < text.size() && is_digit(text[at]); ++at) {
    const auto digit = static_cast<std::uint64_t>(text[at] - '0');
    if (value > (UINT64_MAX - digit) / 10) overflow = true;
    if (!overflow) value = value * 10 + digit;
  }
  return overflow ? 0 : value;
}

// The character at `at` (one byte when malformed), moving `at` past it.
std::string_view character(std::string_view text, std::size_t& at) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const auto* end = reinterpret_cast<const unsigned char*>(text.data()) + text.size();
  std::size_t length = sequence_length(p, end);
  if (length == 0) length = 1;
  auto out = text.substr(at, length);
  at += length;
  return out;
}

std::string lowered(std::string_view character) {
  if (character.size() == 1) {
    const char c = character.front();
    // Bytes that are not characters on their own stay as they are.
    if (static_cast<unsigned char>(c) >= 0x80) return std::string(character);
    return std::string(1, c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return unicode_lower(character);
}

}  // namespace

std::weak_ordering natural_compare(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (true) {
    if (i >= a.size()) return j >= b.size() ? std::weak_ordering::equivalent : std::weak_ordering::less;
    if (j >= b.size()) return std::weak_ordering::greater;
    if (is_digit(a[i]) && is_digit(b[j])) {
      const auto left = digit_run(a, i);
      const auto right = digit_run(b, j);
      if (left != right) return left <=> right;
      continue;
    }
    const auto left = lowered(character(a, i));
    const auto right = lowered(character(b, j));
    if (left != right) return left < right ? std::weak_ordering::less : std::weak_ordering::greater;
  }
}

}  // namespace tervane_text
