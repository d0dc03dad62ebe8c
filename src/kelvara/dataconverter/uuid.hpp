#pragma once
// The forms a UUID takes in the game's data: two 64-bit halves (a "Most"/"Least" pair of keys or an
// {M, L} compound), four ints from 1.16 on, and the hyphenated hexadecimal text. Every converter
// that moves a UUID between these forms goes through here.
//
//   if (auto halves = uuid::from_int_array(entity.get("Owner"))) entity.set_string("OwnerUUID",
//   uuid::format_text(*halves));

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelvara/nbt.hpp"

namespace kelvara::dataconverter::uuid {

struct Halves {
  std::int64_t most = 0;
  std::int64_t least = 0;
  bool is_nil() const { return most == 0 && least == 0; }
};

// [upper and lower 32 bits of the most significant half, then those of the least].
nbt::NbtValue::IntArray to_int_array(Halves halves);
// The halves of an int array of exactly four ints; nothing for any other value or none.
std::optional<Halves> from_int_array(const nbt::NbtValue* value);
// Five hyphen-separated groups of hexadecimal digits (an optional '+' before each). A group wider
// than its place is cut to its low bits, as the game reads it; nothing for anything else.
std::optional<Halves> parse_text(std::string_view text);
// Lower-case digits in groups of 8, 4, 4, 4 and 12.
std::string format_text(Halves halves);

}  // namespace kelvara::dataconverter::uuid
