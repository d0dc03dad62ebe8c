/*
 * Turns a tag tree into bytes, appending to one growing buffer. `to_bytes` writes the root's id
 * and empty name, then `write_payload` walks the tree, calling itself for list elements and
 * compound entries. Text goes through `write_name`, numbers and counts through `put`. Nothing
 * already written is moved, so ids, names and counts must go out in the order a reader expects
 * them.
 */
#include "tervane_nbt/writer.hpp"

#include <algorithm>
#include <bit>
#include <type_traits>

#include "tervane_text/modified_utf8.hpp"

namespace tervane_nbt {
namespace {

template <class T>
void put(std::vector<std::uint8_t>& out, T value) {
  using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                    std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>, T>>;
  // A float keeps its bit pattern instead of being converted: 1.0f becomes 0x3F800000.
  U bits = std::bit_cast<U>(value);
  // Highest byte first: for a 16-bit 0x0102 the shifts are 8 and 0, giving 01 02.
  for (int shift = static_cast<int>(sizeof(T) * 8) - 8; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
}

}  // namespace

void write_name(std::vector<std::uint8_t>& out, std::string_view text) {
  // Kept as an index, since appending may reallocate the buffer and invalidate a pointer or
  // iterator.
  const std::size_t length_at = out.size();
  out.push_back(0);
  out.push_back(0);
  std::size_t length = 0;
  // Bytes 0x01 to 0x7F are the same in modified UTF-8, so such text is copied directly and may be
  // cut at any byte. Zero is left out because it encodes as two bytes.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && static_cast<std::uint8_t>(c) < 0x80; })) {
    length = std::min<std::size_t>(text.size(), 0xFFFF);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
  } else {
    length = tervane_text::append_modified_utf8_within(out, text, 0xFFFF);
  }
  // Filled in last because the encoded length can differ from `text.size()`.
  out[length_at] = static_cast<std::uint8_t>(length >> 8);
  out[length_at + 1] = static_cast<std::uint8_t>(length);
}

void write_payload(std::vector<std::uint8_t>& out, const Tag& tag) {
  std::visit(
      [&out](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_arithmetic_v<T>) {
          put(out, value);
        } else if constexpr (std::is_same_v<T, std::string>) {
          write_name(out, value);
        } else if constexpr (std::is_same_v<T, Tag::List>) {
          // Elements are written without ids, so this one id must hold for the whole list; an
          // empty list gets 0.
          out.push_back(value.empty() ? 0 : static_cast<std::uint8_t>(value.front().kind()));
          put(out, static_cast<std::int32_t>(value.size()));
          for (const Tag& element : value) {
            write_payload(out, element);
          }
        } else if constexpr (std::is_same_v<T, Tag::Compound>) {
          for (const auto& [key, child] : value) {
            out.push_back(static_cast<std::uint8_t>(child.kind()));
            write_name(out, key);
            write_payload(out, child);
          }
          // No entry count is written, so the zero id is what ends the compound, nested ones
          // included.
          out.push_back(0);
        } else {
          // The remaining alternatives are arrays of numbers: a 32-bit count, then each element at
          // its own width.
          put(out, static_cast<std::int32_t>(value.size()));
          for (auto element : value) {
            put(out, element);
          }
        }
      },
      tag.value());
}

std::vector<std::uint8_t> to_bytes(const Tag& root) {
  std::vector<std::uint8_t> out{10};
  write_name(out, "");
  if (root.kind() == Kind::Compound) {
    write_payload(out, root);
  } else {
    out.push_back(0);
  }
  return out;
}

}  // namespace tervane_nbt
