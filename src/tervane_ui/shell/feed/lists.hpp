// The list half of the live feed: one reload reads every live list in the background (games
// and collections, activity, settings, presets) and applies them together on the UI thread.
// Only the newest of overlapping reloads is applied.
//
//   lists::reload(feed);        // returns at once
#pragma once

#include "tervane_ui/shell/feed/feed.hpp"

namespace tervane_ui::shell::feed::lists {

void reload(const Feed& feed);

// Applies one reload's result to the shell's live model, at `now_ms`.
void apply(LauncherShell& shell, const Feed& feed, ListsRead read, std::uint64_t now_ms);

}  // namespace tervane_ui::shell::feed::lists
