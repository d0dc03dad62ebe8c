#pragma once
// Lenient field reading shared by the chunk and biome decoders: a missing or mistyped field counts
// as absent instead of failing the chunk.

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_nbt/tag.hpp"

namespace tervane_anvil::detail {

// A Byte, Short, Int or Long as a 64-bit number.
inline std::optional<std::int64_t> number(const tervane_nbt::Tag* tag) {
  if (tag == nullptr) return std::nullopt;
  if (auto* v = tag->get_if<std::int8_t>()) return *v;
  if (auto* v = tag->get_if<std::int16_t>()) return *v;
  if (auto* v = tag->get_if<std::int32_t>()) return *v;
  if (auto* v = tag->get_if<std::int64_t>()) return *v;
  return std::nullopt;
}

// A number's low 32 bits, as the game keeps a section's y.
inline std::optional<std::int32_t> low_i32(const tervane_nbt::Tag* tag) {
  auto n = number(tag);
  if (!n) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*n)));
}

inline const std::string* text(const tervane_nbt::Tag* tag) {
  return tag == nullptr ? nullptr : tag->get_if<std::string>();
}

// A palette entry's name: the entry itself when it is text, else its "Name", "id" or "" text.
inline const std::string* palette_name(const tervane_nbt::Tag& entry) {
  if (auto* s = entry.get_if<std::string>()) return s;
  for (std::string_view key : {std::string_view("Name"), std::string_view("id"), std::string_view("")}) {
    if (auto* s = text(entry.get(key))) return s;
  }
  return nullptr;
}

inline unsigned bit_length(std::uint64_t value) { return static_cast<unsigned>(std::bit_width(value)); }

}  // namespace tervane_anvil::detail
