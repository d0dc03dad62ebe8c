// The launcher's own version, as release notes, user agents and the launch context name it.
#pragma once

#include <string_view>

namespace tervane_core {

inline constexpr std::string_view launcher_version = "0.2.4";

}  // namespace tervane_core
