/*
 * Turns whole decimal texts into 64-bit integers and gives nullopt for all else; the signed parser
 * takes off a '-', leaves the digits to the unsigned one and then checks the range for that sign.
 */
#include "tervane_text/numbers.hpp"

#include <charconv>
#include <limits>
#include <system_error>

namespace tervane_text {

std::optional<std::uint64_t> unsigned_decimal(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first non-digit, so "1.5" would read as 1 without the check of
  // `end`.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> signed_decimal(std::string_view text) noexcept {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // One sign at most: "-+1" and "--1" are no numbers.
  if (negative && (text.empty() || text.front() == '+')) return std::nullopt;
  auto magnitude = unsigned_decimal(text);
  if (!magnitude) return std::nullopt;
  constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!negative) {
    if (*magnitude > most) return std::nullopt;
    return static_cast<std::int64_t>(*magnitude);
  }
  if (*magnitude > most + 1) return std::nullopt;
  // The magnitude 2^63 has no positive int64_t to negate, so the minimum is returned directly.
  if (*magnitude == most + 1) return std::numeric_limits<std::int64_t>::min();
  return -static_cast<std::int64_t>(*magnitude);
}

}  // namespace tervane_text
