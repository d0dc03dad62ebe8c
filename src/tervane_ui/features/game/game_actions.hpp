// The game-page controller: a game's page actions and the windows they open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::features::game {

class Game final : public Feature {
 public:
  using Feature::Feature;

  // A game page's request that its host passes on (its number in the page's request list).
  void answer(std::string_view game, std::uint8_t request) {
    keep_waiting(request);
    last_game_ = game;
  }
  // The game whose page last passed a request on.
  const std::string& last_game() const { return last_game_; }

  // A game started (`running`) or stopped: its open tool windows may see changed files.
  void game_changed(std::string_view game, bool running) { changes_.emplace_back(game, running); }
  const std::vector<std::pair<std::string, bool>>& game_changes() const { return changes_; }
  // The plug-ins changed: the pages' plug-in tabs are read again.
  void reload_plugin_tabs() { ++plugin_reloads_; }
  int plugin_reloads() const { return plugin_reloads_; }

 private:
  int plugin_reloads_ = 0;
  std::string last_game_;
  std::vector<std::pair<std::string, bool>> changes_;
};

}  // namespace tervane_ui::features::game
