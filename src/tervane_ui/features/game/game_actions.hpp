// The game-page controller: a game's page actions and the windows they open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

 private:
  std::string last_game_;
};

}  // namespace tervane_ui::features::game
