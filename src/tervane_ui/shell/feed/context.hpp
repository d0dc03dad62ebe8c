// The context half of the live feed: follows the core's context hub. A change posts one
// notice to the UI thread, which reads the hub and decides what to refresh: the cards, the
// current game's places and the discover page's installed marks when the current game changed,
// every list when the library counter moved, the problem check when a session ended or Java or
// the plug-ins changed (else the attention summary when the accounts did), the accounts when
// the accounts or the selected account changed, the plug-in tabs and filters when the plug-ins
// changed, and the game controller's notices of games that stopped or started.
//
// Staleness: places and pings apply only while their game is still the current one; a check
// whose Java or plug-in counters moved meanwhile is dropped (the change started a newer one).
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
// Reads the game records and applies their cards (dropping attention rows of games gone), then
// the current game's places and the installed marks.
void refresh_home(const Feed& feed);
// The game's worlds and servers as its home places, then a ping of each server address.
void refresh_places(const Feed& feed, const std::string& game);
void ask_place(const Feed& feed, const std::string& game, const std::string& address);
// Aborts a running check and starts a new one; its result is summarized.
void recheck(const Feed& feed);
// The attention rows of the last completed check; nothing without one.
void summarize(const Feed& feed);

}  // namespace tervane_ui::shell::feed::context
