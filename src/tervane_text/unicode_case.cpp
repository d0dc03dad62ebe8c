/*
 * Changes the case of UTF-8 texts, byte by byte when they are all ASCII and otherwise through an
 * ICU string and back.
 */
#include "tervane_text/unicode_case.hpp"

#include <algorithm>
#include <cstdint>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "tervane_text/characters.hpp"

namespace tervane_text {

std::string unicode_lower(std::string_view text) {
  // Without the cast, a signed char would make bytes from 0x80 up negative, and they would pass as
  // ASCII.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return ascii_lower(text);
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  // The root locale keeps language rules out; Turkish rules, for one, would lower "I" to a dotless
  // i.
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::string unicode_upper(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
  {
    std::string raised(text);
    for (char& c : raised) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return raised;
  }
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  unicode.toUpper(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace tervane_text
