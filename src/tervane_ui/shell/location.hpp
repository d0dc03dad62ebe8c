// What the main window shows: one of the six route tabs, a game's page (shown under the
// Library tab), or an opened content project (under the Discover tab). A place in the history
// holds its opened project, so going back shows the very same view.
#pragma once

#include <memory>
#include <string>

#include "tervane_ui/route.hpp"

namespace tervane_ui::features::discover {
struct OpenedProject;
}

namespace tervane_ui::shell {

struct Location {
  route::Route route = route::Route::Home;
  std::string game;  // the id of the game whose page is shown; empty on a route tab
  std::shared_ptr<const features::discover::OpenedProject> project{};  // none: no project shown

  bool is_game_page() const { return !game.empty(); }

  // Two locations are the same place (the history's collapse test).
  static bool same(const Location& a, const Location& b) {
    return a.route == b.route && a.game == b.game && a.project == b.project;
  }
  bool operator==(const Location&) const = default;
};

}  // namespace tervane_ui::shell
