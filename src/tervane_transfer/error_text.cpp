/*
 * Builds the line in one pass over the chain; the list overload only forwards to the span one.
 */
#include "tervane_transfer/error_text.hpp"

namespace tervane_transfer::error_text {

std::string with_causes(std::span<const std::string_view> chain) {
  if (chain.empty()) return {};
  std::string text(chain.front());
  for (auto cause : chain.subspan(1)) {
    // {"read failed: timeout", "timeout"} stays "read failed: timeout".
    if (cause.empty() || text.find(cause) != std::string::npos) continue;
    text += ": ";
    text += cause;
  }
  return text;
}

std::string with_causes(std::initializer_list<std::string_view> chain) {
  return with_causes(std::span<const std::string_view>(chain.begin(), chain.size()));
}

}  // namespace tervane_transfer::error_text
