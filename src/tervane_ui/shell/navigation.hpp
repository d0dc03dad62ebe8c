// The shell's navigation: the current tab, the back/forward history of 50 places, and the
// shell's keyboard shortcuts. Plain C++: the shell widget forwards key presses and redraws when
// told; tests drive it directly.
//
//   Navigation nav(hooks);
//   nav.select_route(Route::Library);            // records Home in the history, reloads lists
//   nav.handle_shortcut({.key = "[", .command = true});   // back to Home
//
// `Hooks` are what a move asks of the rest of the shell (each may be empty). UI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "tervane_ui/history.hpp"
#include "tervane_ui/shell/location.hpp"

namespace tervane_ui::shell {

using route::Route;

// A key-down as the shell reads it: the key's text ("1", ",", "[", "escape", ...) and whether
// the platform's command modifier (Ctrl here, Cmd on macOS) was held. Other modifiers are not
// looked at.
struct KeyChord {
  std::string key;
  bool command = false;
};

class Navigation {
 public:
  static constexpr std::size_t history_depth = 50;

  struct Hooks {
    std::function<void()> reload_lists;      // Library, Activity and Accounts show live lists
    std::function<void()> load_settings;     // the Settings page reads its data on every visit
    std::function<void()> leave_discover;    // ends a search locked to one game
    std::function<void()> discover_shown;
    std::function<void()> redraw;
  };

  explicit Navigation(Hooks hooks = {}) : hooks_(std::move(hooks)) {}

  Route route() const { return route_; }
  Location location() const { return Location{route_, game_, project_}; }
  const history::History<Location>& history() const { return history_; }

  // Records the shown location just before another is shown.
  void visit();
  // Shows a location taken from the history; with `window` the tabs with live lists reload.
  void restore(const Location& location, bool window);
  // Shows a tab; choosing the tab already shown records nothing.
  void select_route(Route route);
  // Records the shown location and shows the game's page (under the Library tab).
  void show_game(std::string game);
  // Records the shown location and shows the opened project (under the Discover tab).
  void show_project(std::shared_ptr<const features::discover::OpenedProject> project);
  // Leaves the game's page when it is shown (history back, else the Library tab, without a list
  // reload) and drops every history entry of it.
  void forget_game(const std::string& game);
  // Leaves a shown game page for its tab without a history entry.
  void leave_game_page();
  // Drops every game page from both history lists and collapses repeated places; the shown
  // place stays.
  void keep_tabs_only();
  // History back and forward; nothing happens at the end of a list.
  void back();
  void forward();
  // The shell's key-down listener; true when the key was handled (it then stops propagating).
  bool handle_shortcut(const KeyChord& chord);

 private:
  static void call(const std::function<void()>& hook) {
    if (hook) hook();
  }

  Hooks hooks_;
  Route route_ = Route::Home;
  std::string game_;
  std::shared_ptr<const features::discover::OpenedProject> project_;
  history::History<Location> history_{history_depth};
};

}  // namespace tervane_ui::shell
