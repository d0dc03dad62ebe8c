// The new-game controller: the dialog that creates or imports a game.
#pragma once

#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::features::new_game {

class NewGame final : public Feature {
 public:
  using Feature::Feature;

};

}  // namespace tervane_ui::features::new_game
