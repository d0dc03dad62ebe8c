// The new-game controller: the dialog that creates or imports a game.
#pragma once

#include "tervane_ui/features/feature.hpp"

class QWidget;

namespace tervane_ui::live {
struct LiveIntent;
}

namespace tervane_ui::features::new_game {

class NewGame final : public Feature {
 public:
  using Feature::Feature;

  // A live request the router sends here; `window` hosts any dialog or picker it opens.
  void answer(live::LiveIntent intent, QWidget* window);
};

}  // namespace tervane_ui::features::new_game
