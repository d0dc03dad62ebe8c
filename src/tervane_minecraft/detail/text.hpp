// Text helpers shared by the release model: UTF-8 walking for the argument tokenizer,
// blank checks and path texts, and ASCII case folding for names in documents.
#pragma once

#include <string>
#include <string_view>

namespace tervane_minecraft::detail {

// One Unicode scalar value with the bytes it was read from; a malformed byte reads as
// U+FFFD of one byte.
struct Scalar {
  char32_t value;
  std::string_view bytes;
};

Scalar next_scalar(std::string_view text, std::size_t pos);

// The Unicode White_Space set.
bool is_white_space(char32_t c);

// True when the text is empty or holds only Unicode white space.
bool is_blank(std::string_view text);

// The text with every malformed UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view text);

std::string ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace tervane_minecraft::detail
