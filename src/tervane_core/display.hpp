// How texts and paths appear inside the sentences the user reads.
//
//   quoted("my \"pack\"")  ->  "my \"pack\""   (double quotes, backslash escapes)
//   display(path)          ->  the path as UTF-8, invalid bytes replaced by U+FFFD
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tervane_core {

// The quoted form of a text: between double quotes, with double quotes, backslashes and
// control characters escaped by a backslash (\n, \r, \t, \0, otherwise \u{..}).
std::string quoted(std::string_view text);
// Exact overloads, so an unqualified call with a std::string is never taken by std::quoted,
// which argument-dependent lookup also finds.
inline std::string quoted(const std::string& text) { return quoted(std::string_view(text)); }
inline std::string quoted(std::string& text) { return quoted(std::string_view(text)); }
inline std::string quoted(const char* text) { return quoted(std::string_view(text)); }

// A path as shown to the user.
std::string display(const std::filesystem::path& path);

}  // namespace tervane_core
