// The game-page controller: a game's page actions and the windows they open.
#pragma once

#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::features::game {

class Game final : public Feature {
 public:
  using Feature::Feature;

};

}  // namespace tervane_ui::features::game
