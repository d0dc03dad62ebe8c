// The message-of-the-day line of a server: what this module gives is the stand-in letters of
// an obfuscated span. They depend only on the span's text, so the same span shows the same
// letters frame after frame, with as many characters as the span and its white space in place.
#pragma once

#include <string>
#include <string_view>

namespace tervane_ui::kit::motd {

// Each character at position i (counting from 0 within the span) with scalar value c becomes
// "a..zA..Z0..9"[(31 i + c) mod 62]; white space stays.
std::string obfuscated(std::string_view span);

}  // namespace tervane_ui::kit::motd
