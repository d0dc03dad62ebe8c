// How texts and paths appear inside the sentences the user reads.
//
//   quoted("my \"pack\"")  ->  "my \"pack\""   (double quotes, backslash escapes)
//   display(path)          ->  the path as UTF-8, invalid bytes replaced by U+FFFD
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tervane_text/quoting.hpp"

namespace tervane_core {

// The quoted form of a text (tervane_text/quoting.hpp), named here for the core's sentences.
using tervane_text::quoted;

// A path as shown to the user.
std::string display(const std::filesystem::path& path);

}  // namespace tervane_core
