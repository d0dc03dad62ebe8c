#include "tervane_ui/features/new_game/create.hpp"

#include "tervane_ui/live/intent.hpp"

namespace tervane_ui::features::new_game {

void NewGame::answer(live::LiveIntent intent, QWidget*) { keep_waiting(intent.index()); }

}  // namespace tervane_ui::features::new_game
