#include "tervane_minecraft/detail/text.hpp"

namespace tervane_minecraft::detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The UTF-8 sequence at `pos`: its length when it is well formed, else 0 together with the
// length of its longest well-formed prefix (at least 1), which counts as one bad character.
struct Sequence {
  std::size_t length;
  std::size_t bad_prefix;
};

Sequence utf8_sequence(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {1, 0};
  std::size_t length = 0;
  unsigned char min_second = 0x80;
  unsigned char max_second = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) min_second = 0xA0;
    if (lead == 0xED) max_second = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) min_second = 0x90;
    if (lead == 0xF4) max_second = 0x8F;
  } else {
    return {0, 1};
  }
  std::size_t good = 1;
  if (pos + 1 < text.size() && byte(pos + 1) >= min_second && byte(pos + 1) <= max_second) {
    good = 2;
    while (good < length && pos + good < text.size() && (byte(pos + good) & 0xC0) == 0x80) ++good;
  }
  if (good == length) return {length, 0};
  return {0, good};
}

}  // namespace

Scalar next_scalar(std::string_view text, std::size_t pos) {
  const std::size_t length = utf8_sequence(text, pos).length;
  if (length == 0) return {0xFFFD, text.substr(pos, 1)};
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[pos + i])); };
  char32_t value = 0;
  switch (length) {
    case 1: value = byte(0); break;
    case 2: value = ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F); break;
    case 3: value = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F); break;
    default:
      value = ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
  return {value, text.substr(pos, length)};
}

bool is_white_space(char32_t c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_blank(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Scalar scalar = next_scalar(text, pos);
    if (!is_white_space(scalar.value)) return false;
    pos += scalar.bytes.size();
  }
  return true;
}

std::string lossy_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Sequence sequence = utf8_sequence(text, pos);
    if (sequence.length == 0) {
      out.append(kReplacement);
      pos += sequence.bad_prefix;
    } else {
      out.append(text.substr(pos, sequence.length));
      pos += sequence.length;
    }
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

}  // namespace tervane_minecraft::detail
