#include "tervane_ui/shell/navigation.hpp"

namespace tervane_ui::shell {
namespace {

bool shows_live_lists(Route route) {
  return route == Route::Library || route == Route::Activity || route == Route::Accounts;
}

}  // namespace

void Navigation::visit() { history_.visit(location()); }

void Navigation::restore(const Location& location, bool window) {
  route_ = location.route;
  if (window && shows_live_lists(route_)) call(hooks_.reload_lists);
  call(hooks_.redraw);
}

void Navigation::select_route(Route route) {
  if (!(location() == Location{route})) visit();
  route_ = route;
  call(hooks_.leave_discover);
  if (route == Route::Discover) call(hooks_.discover_shown);
  if (route == Route::Settings) call(hooks_.load_settings);
  if (shows_live_lists(route)) call(hooks_.reload_lists);
  call(hooks_.redraw);
}

void Navigation::back() {
  if (auto previous = history_.back(location())) restore(*previous, true);
}

void Navigation::forward() {
  if (auto next = history_.forward(location())) restore(*next, true);
}

bool Navigation::handle_shortcut(const KeyChord& chord) {
  if (!chord.command) return false;  // escape acts only on game pages and projects
  const std::string& key = chord.key;
  if (key == "[") {
    back();
  } else if (key == "]") {
    forward();
  } else if (key == ",") {
    select_route(Route::Settings);
  } else if (key.size() == 1 && key[0] >= '1' && key[0] <= '5') {
    select_route(static_cast<Route>(key[0] - '1'));
  } else {
    return false;
  }
  return true;
}

}  // namespace tervane_ui::shell
