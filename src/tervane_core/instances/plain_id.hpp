// The test every instance id read back from disk (a staging folder's name, a deletion
// journal) passes before it is used in a path: non-empty, ASCII letters, digits and '-' only.
#pragma once

#include <string_view>

namespace tervane_core::instances {

constexpr bool is_plain_id(std::string_view id) noexcept {
  if (id.empty()) return false;
  for (const char c : id) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-') return false;
  }
  return true;
}

}  // namespace tervane_core::instances
