#pragma once
// How a text or a character appears inside a sentence the user or a log reads, so that control
// characters, invisible marks and combining characters show what they are.
//
//   quoted("my \"pack\"\n")   ->  "my \"pack\"\n"    (between double quotes, escaped)
//   character_literal(U'\t')  ->  '\t'
//   character_literal(U'\u0301') ->  '\u{301}'
//
// Both escape a backslash, the quote they are written between, NUL, tab, carriage return and
// line feed as \\ \" (or \') \0 \t \r \n, and any other character that is not printable or is a
// combining mark as \u{..}: its code point in lower-case hexadecimal without leading zeros.

#include <string>
#include <string_view>

namespace tervane_text {

// The text between double quotes; bytes that are not UTF-8 are shown as U+FFFD.
std::string quoted(std::string_view text);
// Exact overloads, so an unqualified call with a std::string is never taken by std::quoted,
// which argument-dependent lookup also finds.
inline std::string quoted(const std::string& text) { return quoted(std::string_view(text)); }
inline std::string quoted(std::string& text) { return quoted(std::string_view(text)); }
inline std::string quoted(const char* text) { return quoted(std::string_view(text)); }

// The character between single quotes.
std::string character_literal(char32_t c);

}  // namespace tervane_text
