/*
 * Writes block counts as stacks of 64 in English or Chinese, chosen by the locale's first two
 * letters.
 */
#include "tervane_plugin_litematica/text.hpp"

#include <fmt/format.h>

namespace tervane_plugin_litematica::text {

bool is_english(std::string_view locale) { return locale.size() >= 2 && locale.starts_with("en"); }

std::string stacks(std::string_view locale, std::uint64_t count) {
  constexpr std::uint64_t stack = 64;
  // Counts below one stack carry no unit, so 0 gives "0" and 63 gives "63"; 64 is the first to
  // become "1 stack".
  if (count < stack) return std::to_string(count);
  const auto full = count / stack;
  const auto rest = count % stack;
  if (is_english(locale)) {
    const std::string_view word = full == 1 ? "stack" : "stacks";
    return rest > 0 ? fmt::format("{} {} + {}", full, word, rest) : fmt::format("{} {}", full, word);
  }
  return rest > 0 ? fmt::format("{} 组 + {}", full, rest) : fmt::format("{} 组", full);
}

}  // namespace tervane_plugin_litematica::text
