#pragma once
// Unicode case of whole texts, free of any language's rules.

#include <string>
#include <string_view>

namespace tervane_text {

// Full Unicode lower case (not case folding: "Straße" and "STRASSE" stay apart), with a quick
// path for ASCII. Invalid UTF-8 comes back with U+FFFD in place of the bad bytes.
std::string unicode_lower(std::string_view text);
// Full Unicode upper case: a character may become several ("ß" gives "SS"). Invalid UTF-8 as
// for `unicode_lower`.
std::string unicode_upper(std::string_view text);

}  // namespace tervane_text
