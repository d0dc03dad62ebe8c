// The context half of the live feed: follows the core's context hub. A change posts one
// notice to the UI thread, which reads the hub and decides what to refresh: the cards and the
// discover page's installed marks when the current game changed, every list when the library
// counter moved, the accounts when the accounts or the selected account changed, the plug-in
// tabs and filters when the plug-ins changed, and the game controller's notices of games that
// stopped or started.
//
//   context::follow(feed);      // for the life of the hub or the feed
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tervane_ui/shell/feed/feed.hpp"

namespace tervane_ui::shell::feed::context {

// What one context change asks for; with no context before, everything.
struct Decisions {
  bool refresh_home = false;
  bool recheck = false;
  bool summarize = false;
  bool refresh_accounts = false;
  bool reload_plugins = false;
  bool reload_lists = false;  // the library counter moved (never for the first context: the shell reloads then)
  std::vector<std::string> ended;    // games whose session ended, in the earlier list's order
  std::vector<std::string> started;  // games whose session started
};

Decisions decide(const tervane_core::context::Context* before, const tervane_core::context::Context& now);

// The feed is held weakly: the follow ends with it.
void follow(const std::shared_ptr<const Feed>& feed);
// Acts on the hub's context now (the follower's UI half).
void follow_step(const Feed& feed, const tervane_core::context::Context& now);
void refresh_accounts(const Feed& feed);
// Reads the game records and applies their cards, then refreshes the installed marks.
void refresh_home(const Feed& feed);

}  // namespace tervane_ui::shell::feed::context
