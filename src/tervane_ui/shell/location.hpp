// What the main window shows: one of the six route tabs. A game's page and an opened content
// project join as further forms when their pages exist.
#pragma once

#include "tervane_ui/route.hpp"

namespace tervane_ui::shell {

struct Location {
  route::Route route = route::Route::Home;

  // Two locations are the same place (the history's collapse test).
  static bool same(const Location& a, const Location& b) { return a.route == b.route; }
  bool operator==(const Location&) const = default;
};

}  // namespace tervane_ui::shell
