// The launcher's own name and version, as the launch context hands them to the game
// ("launcher_name", "launcher_version") and as release notes and user agents name them.
// Kept free of other includes so that any library can name the version cheaply.
#pragma once

#include <string_view>

namespace tervane_minecraft {

inline constexpr std::string_view launcher_name = "Tervanex";
inline constexpr std::string_view launcher_version = "0.2.4";

}  // namespace tervane_minecraft
