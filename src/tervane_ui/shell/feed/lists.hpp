// The list half of the live feed: one reload reads every live list in the background (games
// and collections, activity, settings, presets) and applies them together on the UI thread.
// Only the newest of overlapping reloads is applied.
//
//   lists::reload(feed);        // returns at once
#pragma once

#include "tervane_ui/shell/feed/feed.hpp"

namespace tervane_ui::shell::feed::lists {

void reload(const Feed& feed);
// The current game changed: the discover page forgets its installed-content snapshot and
// refreshes its marks.
void installed_changed(const Feed& feed);
void refresh_installed(const Feed& feed);

// Applies one reload's result to the shell's live model, at `now_ms`; the cards only when no
// later read of the records started.
void apply(LauncherShell& shell, const Feed& feed, ListsRead read, std::uint64_t now_ms, bool newest_library = true);

}  // namespace tervane_ui::shell::feed::lists
