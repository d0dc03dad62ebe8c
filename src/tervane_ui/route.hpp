// The main window's six tabs, in their fixed order (the order of the landmark icons).
#pragma once

#include <cstdint>

namespace tervane_ui::route {

enum class Route : std::uint8_t { Home, Library, Discover, Activity, Accounts, Settings };

}  // namespace tervane_ui::route
