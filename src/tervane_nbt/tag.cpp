/*
 * Lookups on a tag that answer with none or null, rather than an error, when the kind or key does
 * not match.
 */
#include "tervane_nbt/tag.hpp"

namespace tervane_nbt {

std::optional<std::int64_t> Tag::integer() const {
  if (const auto* v = get_if<std::int8_t>()) return *v;
  if (const auto* v = get_if<std::int16_t>()) return *v;
  if (const auto* v = get_if<std::int32_t>()) return *v;
  if (const auto* v = get_if<std::int64_t>()) return *v;
  return std::nullopt;
}

const Tag* Tag::get(std::string_view key) const {
  const auto* compound = get_if<Compound>();
  if (compound == nullptr) {
    return nullptr;
  }
  // The map's transparent comparator lets the view be searched for without building a string.
  auto found = compound->find(key);
  return found == compound->end() ? nullptr : &found->second;
}

const Tag* Tag::at(std::initializer_list<std::string_view> keys) const {
  const Tag* current = this;
  for (std::string_view key : keys) {
    // Null for anything but a compound, so a path ends there.
    current = current->get(key);
    if (current == nullptr) {
      return nullptr;
    }
  }
  return current;
}

}  // namespace tervane_nbt
