/*
 * Keeps the shown place as a route, a game id and a project, while history_ remembers the places
 * left. Opening a game or project, or choosing a tab not yet shown, calls visit before the fields
 * change, so the old place is the one recorded. Moves through the history go to restore, which
 * records nothing itself. Hooks run after the fields are set, so a hook that reads location() sees
 * the new place.
 */
#include "tervane_ui/shell/navigation.hpp"

namespace tervane_ui::shell {
namespace {

bool shows_live_lists(Route route) {
  return route == Route::Library || route == Route::Activity || route == Route::Accounts;
}

}  // namespace

void Navigation::visit() { history_.visit(location()); }

void Navigation::restore(const Location& location, bool window) {
  // The content decides the route: a game page comes before a project, and both override the
  // stored route, so a game always sits under Library.
  route_ = location.is_game_page() ? Route::Library : location.project ? Route::Discover : location.route;
  game_ = location.game;
  project_ = location.project;
  if (window && shows_live_lists(route_)) call(hooks_.reload_lists);
  call(hooks_.redraw);
}

void Navigation::select_route(Route route) {
  // A game page under Library differs from the plain Library tab, so choosing Library there
  // records the page. The hooks below run even when the tab is unchanged.
  if (!(location() == Location{route, {}, {}})) visit();
  route_ = route;
  game_.clear();
  project_.reset();
  call(hooks_.leave_discover);
  if (route == Route::Discover) call(hooks_.discover_shown);
  if (route == Route::Settings) call(hooks_.load_settings);
  if (shows_live_lists(route)) call(hooks_.reload_lists);
  call(hooks_.redraw);
}

void Navigation::leave_game_page() {
  if (!location().is_game_page()) return;
  restore(Location{route_, {}, {}}, false);
}

void Navigation::keep_tabs_only() {
  history_.forget([](const Location& entry) { return entry.is_game_page(); });
  // Must follow the sweep, which can leave equal neighbours: Library, game, Library becomes
  // Library twice.
  history_.collapse(location(), &Location::same);
  call(hooks_.redraw);
}

void Navigation::back() {
  if (auto previous = history_.back(location())) restore(*previous, true);
}

void Navigation::forward() {
  if (auto next = history_.forward(location())) restore(*next, true);
}

void Navigation::show_game(std::string game) {
  visit();
  route_ = Route::Library;
  game_ = std::move(game);
  project_.reset();
  call(hooks_.redraw);
}

void Navigation::show_project(std::shared_ptr<const features::discover::OpenedProject> project) {
  visit();
  route_ = Route::Discover;
  game_.clear();
  project_ = std::move(project);
  call(hooks_.redraw);
}

void Navigation::forget_game(const std::string& game) {
  if (game_ == game) {
    auto previous = history_.back(location());
    // The forward list now holds the page being forgotten; the sweep below drops it too.
    restore(previous ? *previous : Location{Route::Library, {}}, false);
  }
  history_.forget([&](const Location& entry) { return entry.game == game; });
  call(hooks_.redraw);
}

bool Navigation::handle_shortcut(const KeyChord& chord) {
  if (chord.key == "escape" && location().is_game_page()) {  // any modifiers
    if (auto previous = history_.back(location())) {
      restore(*previous, true);
    } else {
      restore(Location{Route::Library, {}}, true);
    }
    return true;
  }
  if (!chord.command) return false;
  const std::string& key = chord.key;
  if (key == "[") {
    back();
  } else if (key == "]") {
    forward();
  } else if (key == ",") {
    select_route(Route::Settings);
  } else if (key.size() == 1 && key[0] >= '1' && key[0] <= '5') {
    // Key "1" gives route value 0 and key "5" gives value 4.
    select_route(static_cast<Route>(key[0] - '1'));
  } else {
    return false;
  }
  return true;
}

}  // namespace tervane_ui::shell
