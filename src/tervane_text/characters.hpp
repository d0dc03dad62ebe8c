#pragma once
// Classes of characters and the texts built on them: Unicode's White_Space set, control
// characters, trimming and blank checks, ASCII case folding for names in documents, and the
// replacement of every occurrence of a text.

#include <string>
#include <string_view>

namespace tervane_text {

// The Unicode White_Space property.
bool is_white_space(char32_t c) noexcept;

// U+0000..U+001F and U+007F..U+009F.
bool is_control(char32_t c) noexcept;

// `text` without White_Space at either end; trimming stops at an invalid byte.
std::string_view trim(std::string_view text) noexcept;

// True when the text is empty or holds only White_Space.
bool is_blank(std::string_view text) noexcept;

std::string ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept;

// Every occurrence of `from`, left to right and never overlapping, replaced by `to`; what `to`
// brings is not searched again. An empty `from` changes nothing.
std::string replace_all(std::string text, std::string_view from, std::string_view to);

}  // namespace tervane_text
