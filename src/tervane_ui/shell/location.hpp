// What the main window shows: one of the six route tabs, or a game's page (shown under the
// Library tab). An opened content project joins as a further form when its page exists.
#pragma once

#include <string>

#include "tervane_ui/route.hpp"

namespace tervane_ui::shell {

struct Location {
  route::Route route = route::Route::Home;
  std::string game;  // the id of the game whose page is shown; empty on a route tab

  bool is_game_page() const { return !game.empty(); }

  // Two locations are the same place (the history's collapse test).
  static bool same(const Location& a, const Location& b) { return a.route == b.route && a.game == b.game; }
  bool operator==(const Location&) const = default;
};

}  // namespace tervane_ui::shell
