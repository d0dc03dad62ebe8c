/*
 * Converts UUIDs between a pair of signed 64-bit halves, an array of four ints and hyphenated
 * hexadecimal text, with the pair as the form in between. The readers return nothing for input
 * they cannot take, while the writers accept any pair. Bits move through unsigned types, so the
 * sign of one word does not spill into its neighbour. No state is shared between calls.
 */
#include "kelvara/dataconverter/uuid.hpp"

#include <array>

#include <fmt/format.h>

namespace kelvara::dataconverter::uuid {

namespace {

std::optional<std::uint64_t> parse_hex(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Refuses an empty group, as in "1--2", and one that is only a '+'.
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    std::uint64_t digit = static_cast<unsigned char>(c);
    if (c >= '0' && c <= '9')
      digit -= '0';
    else if (c >= 'a' && c <= 'f')
      digit -= 'a' - 10;
    else if (c >= 'A' && c <= 'F')
      digit -= 'A' - 10;
    else
      return std::nullopt;
    // Checked before the shift would push bits out: a seventeenth significant digit fails, while
    // leading zeros cost nothing.
    if (value > (UINT64_MAX >> 4)) return std::nullopt;
    value = (value << 4) | digit;
  }
  return value;
}

std::int32_t high_word(std::int64_t half) { return static_cast<std::int32_t>(static_cast<std::uint64_t>(half) >> 32); }
std::int32_t low_word(std::int64_t half) { return static_cast<std::int32_t>(static_cast<std::uint64_t>(half)); }

std::int64_t join(std::int32_t high, std::int32_t low) {
  // Going through uint32_t prevents sign extension; a low word of -1 would otherwise set the whole
  // upper half.
  const std::uint64_t upper = static_cast<std::uint32_t>(high);
  const std::uint64_t lower = static_cast<std::uint32_t>(low);
  return static_cast<std::int64_t>((upper << 32) | lower);
}

}  // namespace

nbt::NbtValue::IntArray to_int_array(Halves halves) {
  return {high_word(halves.most), low_word(halves.most), high_word(halves.least), low_word(halves.least)};
}

std::optional<Halves> from_int_array(const nbt::NbtValue* value) {
  const auto* words = value ? value->get_if<nbt::NbtValue::IntArray>() : nullptr;
  if (!words || words->size() != 4) return std::nullopt;
  return Halves{join((*words)[0], (*words)[1]), join((*words)[2], (*words)[3])};
}

std::optional<Halves> parse_text(std::string_view text) {
  std::array<std::uint64_t, 5> parts{};
  std::size_t count = 0;
  while (true) {
    // Stops at a sixth group before it could be written past the array.
    if (count == parts.size()) return std::nullopt;
    const auto hyphen = text.find('-');
    const auto value = parse_hex(text.substr(0, hyphen));
    if (!value) return std::nullopt;
    parts[count++] = *value;
    if (hyphen == std::string_view::npos) break;
    text.remove_prefix(hyphen + 1);
  }
  if (count != parts.size()) return std::nullopt;
  // The masks do the cutting: a second group of "12345" contributes 0x2345.
  const std::uint64_t most =
      ((parts[0] & 0xFFFFFFFFULL) << 32) | ((parts[1] & 0xFFFFULL) << 16) | (parts[2] & 0xFFFFULL);
  const std::uint64_t least = ((parts[3] & 0xFFFFULL) << 48) | (parts[4] & 0xFFFFFFFFFFFFULL);
  return Halves{static_cast<std::int64_t>(most), static_cast<std::int64_t>(least)};
}

std::string format_text(Halves halves) {
  const auto most = static_cast<std::uint64_t>(halves.most);
  const auto least = static_cast<std::uint64_t>(halves.least);
  return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", most >> 32, (most >> 16) & 0xFFFF, most & 0xFFFF,
                     least >> 48, least & 0xFFFFFFFFFFFFULL);
}

}  // namespace kelvara::dataconverter::uuid
