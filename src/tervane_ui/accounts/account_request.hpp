// What the offline account form checks and sends: the name and UUID rules as the form words
// them, and the request built from what was typed. Pure functions over the typed texts, which
// are UTF-8; names are counted and checked as Unicode scalar values, so a decomposed "é" is two
// characters and its combining accent (U+0301) is the one refused.
//
//   name_problem("Ste ve")                    // "... " " isn't allowed"
//   request_from("  Steve ", "", false)       // {.name = "Steve"}
//   request_from("Steve", "0123...cdef", true) // the UUID sent exactly as typed (trimmed)
//
// The core applies the same rules again when it stores the account. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tervane_ui::accounts {

struct AccountRequest {
  std::string name;                 // trimmed; satisfies the name rules
  std::optional<std::string> uuid;  // trimmed, otherwise as typed; satisfies the UUID rule
  bool operator==(const AccountRequest&) const = default;
};

// Why a name is refused, tested in this order: empty after trimming, more than 16 characters,
// then the first character that is not an ASCII letter, digit or underscore.
struct NameRefusal {
  enum class Kind : std::uint8_t { Empty, TooLong, Character };
  Kind kind = Kind::Empty;
  char32_t character = 0;  // the refused character of `Character`
  bool operator==(const NameRefusal&) const = default;
};

std::optional<NameRefusal> name_refusal(std::string_view name);
// The refusal as the user reads it, in the current language; none for an acceptable name.
std::optional<std::string> name_problem(std::string_view name);
// A refused character as a message shows it: a combining mark stands on a dotted circle, so it
// does not sit on the quotation mark before it.
std::string shown_character(char32_t character);

// True when the trimmed text is not empty and is not a profile id: 32 hexadecimal digits, bare
// or grouped 8-4-4-4-12 by single hyphens, not all zero.
bool uuid_refused(std::string_view uuid);

// The request the form would send, or none. A UUID typed while the advanced options are hidden
// neither blocks the request nor reaches it.
std::optional<AccountRequest> request_from(std::string_view name, std::string_view uuid, bool advanced);

}  // namespace tervane_ui::accounts
