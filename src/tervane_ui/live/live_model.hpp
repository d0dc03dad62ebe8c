// The shell's one snapshot of everything live the pages show: library cards and collections,
// activity rows with their speeds, account rows, game-options presets and the total download
// speed. The live feed replaces its lists on the UI thread; the pages read copies and redraw
// when a list differs from the one they hold.
//
//   model.set_library(cards);
//   model.set_activity(rows, now_ms);      // names the games, measures each task's speed
//   model.set_speed(traffic, now_ms);
//   model.set_attention(rows);             // true when the rows were renewed (revision raised)
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tervane_core/game_settings/records.hpp"
#include "tervane_core/network/traffic.hpp"
#include "tervane_ui/live/accounts.hpp"
#include "tervane_ui/home/presentation.hpp"
#include "tervane_ui/live/activity.hpp"
#include "tervane_ui/live/home.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/live/update.hpp"

namespace tervane_ui::live {

struct LiveModel {
  bool speed_shown = false;
  double speed = 0.0;  // bytes per second, meaningful while `speed_shown`
  std::optional<RateSample> speed_sample;
  std::uint64_t connections_open = 0;
  std::uint64_t connections_size = 0;
  std::vector<tervane_core::game_settings::SettingsPreset> presets;
  std::vector<tervane_core::game_settings::GameSettingsView> game_settings;
  std::optional<std::string> presets_error;
  std::vector<LibraryCard> library;
  std::vector<CollectionRow> collections;
  std::vector<ActivityRow> activity;
  std::vector<AccountRow> accounts;
  std::map<std::uint64_t, RateSample> rates;  // the last sample of each running task
  bool checking = false;
  bool library_loaded = false;
  bool accounts_loaded = false;
  // The current game's places, with the game they belong to; none until they are read.
  std::optional<HomePlaces> places;
  std::vector<home::presentation::AttentionRow> attention;
  std::uint64_t attention_revision = 0;  // only grows; the home list replays its entrance on a change
  bool attention_stale = false;          // a check started: its rows count as new even when equal
  UpdateStatus update;                   // the update loop's last status

  void set_library(std::vector<LibraryCard> cards);
  void set_accounts(std::vector<AccountRow> rows);
  // Names each row's game from the cards and measures each running task's speed at `now`
  // (milliseconds); samples of tasks no longer running are dropped.
  void set_activity(std::vector<ActivityRow> rows, std::uint64_t now);
  // The total download speed from the budget's received-bytes counter.
  void set_speed(const tervane_core::network::Traffic& traffic, std::uint64_t now);
  // Stores the rows; raises the revision when they differ from the held ones or are stale.
  bool set_attention(std::vector<home::presentation::AttentionRow> rows);
  // Drops the rows whose game has none of these cards; raises the revision once when any went.
  void keep_attention_of(std::span<const LibraryCard> cards);
  // A check started: the next rows are news whatever they hold.
  void begin_check();
  // The answer of one server's ping, kept only while the places are still `game`'s.
  bool apply_status(std::string_view game, std::string_view address,
                    const tervane_core::Result<tervane_core::worlds::multiplayer::ServerStatus>& answer);

  // Running rows, saturating at the largest 32-bit count.
  std::uint32_t active_tasks() const;
};

}  // namespace tervane_ui::live
