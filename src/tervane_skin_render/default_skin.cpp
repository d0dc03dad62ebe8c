/*
 * Folds the hex digits of an id into a signed 32-bit hash and maps that to a skin.
 */
#include "tervane_skin_render/default_skin.hpp"

namespace tervane_skin_render {
namespace {

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> default_skin_hash(std::string_view hex) {
  if (hex.size() != 32) return std::nullopt;
  // A leading plus sign stands for a zero digit: the number is read, not the text.
  std::size_t first = hex.front() == '+' ? 1 : 0;
  std::uint32_t folded = 0;
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    int value = 0;
    if (i >= first) {
      value = digit(hex[i]);
      if (value < 0) return std::nullopt;
    }
    word = (word << 4) | static_cast<std::uint32_t>(value);
    // Eight digits of four bits fill a word, so it is folded in and restarted.
    if (i % 8 == 7) {
      folded ^= word;
      word = 0;
    }
  }
  return static_cast<std::int32_t>(folded);
}

DefaultSkin default_skin(std::int32_t hash) {
  // The remainder takes the sign of the hash: -1 gives -1, raised to 17, which is character 8,
  // wide.
  int index = hash % 18;
  if (index < 0) index += 18;
  const auto at = static_cast<std::size_t>(index);
  return {at, default_characters[at % 9], at < 9};
}

}  // namespace tervane_skin_render
