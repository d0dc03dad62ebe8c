/*
 * Maps each tab to a text id, which `label` looks up anew on every call.
 */
#include "tervane_ui/route.hpp"

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::route {

std::string_view label_id(Route route) {
  switch (route) {
    case Route::Home:
      return "route-home";
    case Route::Library:
      return "route-library";
    case Route::Discover:
      return "route-discover";
    case Route::Activity:
      return "route-activity";
    case Route::Accounts:
      return "route-accounts";
    case Route::Settings:
      return "route-settings";
  }
  // Reached only by a number cast to `Route` that names no enumerator.
  return "route-home";
}

std::string_view label(Route route) { return i18n::text(label_id(route)); }

}  // namespace tervane_ui::route
