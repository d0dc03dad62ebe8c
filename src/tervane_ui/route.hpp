// The main window's six tabs, in their fixed order (the order of the landmark icons).
//
//   label(Route::Library)            // "Library", or "库" after switching to Chinese
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tervane_ui::route {

enum class Route : std::uint8_t { Home, Library, Discover, Activity, Accounts, Settings };

inline constexpr std::array<Route, 6> all_routes = {Route::Home,     Route::Library,  Route::Discover,
                                                    Route::Activity, Route::Accounts, Route::Settings};

// "route-home", "route-library", ...
std::string_view label_id(Route route);
// The tab's name in the current language.
std::string_view label(Route route);

}  // namespace tervane_ui::route
