// Small Unicode helpers over UTF-8 text: decoding, the White_Space set and control
// characters, as the checks of user-typed launch settings and names need them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_text/utf8.hpp"

namespace tervane_core::unicode {

using tervane_text::decode_at;
using tervane_text::is_valid_utf8;

// The code points of `text`, each invalid byte read as U+FFFD.
std::vector<char32_t> code_points(std::string_view text);

using tervane_text::append_utf8;

// The Unicode White_Space set.
bool is_whitespace(char32_t c) noexcept;

// U+0000..U+001F and U+007F..U+009F.
bool is_control(char32_t c) noexcept;

// `text` without White_Space at either end.
std::string_view trim(std::string_view text) noexcept;

}  // namespace tervane_core::unicode
