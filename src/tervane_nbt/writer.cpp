#include "tervane_nbt/writer.hpp"

#include <algorithm>
#include <bit>
#include <type_traits>

namespace tervane_nbt {
namespace {

template <class T>
void put(std::vector<std::uint8_t>& out, T value) {
  using U = std::make_unsigned_t<std::conditional_t<std::is_floating_point_v<T>,
                                                    std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>, T>>;
  U bits = std::bit_cast<U>(value);
  for (int shift = static_cast<int>(sizeof(T) * 8) - 8; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
}

void put_unit(std::vector<std::uint8_t>& out, char16_t u) {
  if (u >= 0x01 && u <= 0x7F) {
    out.push_back(static_cast<std::uint8_t>(u));
  } else if (u <= 0x7FF) {
    out.push_back(static_cast<std::uint8_t>(0xC0 | (u >> 6)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<std::uint8_t>(0xE0 | (u >> 12)));
    out.push_back(static_cast<std::uint8_t>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (u & 0x3F)));
  }
}

// Decodes one UTF-8 character at `i`; invalid bytes read as U+FFFD, one byte each.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  auto b = static_cast<std::uint8_t>(text[i]);
  auto cont = [&](std::size_t k) {
    return i + k < text.size() && (static_cast<std::uint8_t>(text[i + k]) & 0xC0) == 0x80;
  };
  auto bits = [&](std::size_t k) { return static_cast<char32_t>(static_cast<std::uint8_t>(text[i + k]) & 0x3F); };
  if (b < 0x80) {
    i += 1;
    return b;
  }
  if ((b & 0xE0) == 0xC0 && b >= 0xC2 && cont(1)) {
    char32_t c = ((b & 0x1Fu) << 6) | bits(1);
    i += 2;
    return c;
  }
  if ((b & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    char32_t c = ((b & 0x0Fu) << 12) | (bits(1) << 6) | bits(2);
    if (c >= 0x800) {
      i += 3;
      return c;
    }
  }
  if ((b & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    char32_t c = ((b & 0x07u) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      i += 4;
      return c;
    }
  }
  i += 1;
  return 0xFFFD;
}

}  // namespace

void write_name(std::vector<std::uint8_t>& out, std::string_view text) {
  const std::size_t length_at = out.size();
  out.push_back(0);
  out.push_back(0);
  const std::size_t start = out.size();
  if (std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && static_cast<std::uint8_t>(c) < 0x80; })) {
    out.insert(out.end(), text.begin(), text.end());
  } else {
    for (std::size_t i = 0; i < text.size();) {
      char32_t c = next_code_point(text, i);
      if (c >= 0x10000) {
        c -= 0x10000;
        put_unit(out, static_cast<char16_t>(0xD800 + (c >> 10)));
        put_unit(out, static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
      } else {
        put_unit(out, static_cast<char16_t>(c));
      }
    }
  }
  const std::size_t length = std::min<std::size_t>(out.size() - start, 0xFFFF);
  out.resize(start + length);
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
          out.push_back(0);
        } else {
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
