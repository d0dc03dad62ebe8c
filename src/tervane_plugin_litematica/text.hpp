// The plug-in's words in the user's language: English for a locale starting with "en", Chinese
// for every other (an empty locale included), and block counts written in stacks of 64.
//
//   stacks("en", 130);   // "2 stacks + 2"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tervane_plugin_litematica::text {

bool is_english(std::string_view locale);
std::string stacks(std::string_view locale, std::uint64_t count);

}  // namespace tervane_plugin_litematica::text
