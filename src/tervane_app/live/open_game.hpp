// Opening a game's page from outside the shell's own flow (the start-page switches): the
// opening is queued after the event in progress, so the shell is never changed inside its own
// update, and reaches the shell through its weak handle.
//
//   open_game::open_instance(wiring, "pack", std::nullopt, window);
//
// UI thread only.
#pragma once

#include <optional>
#include <string>

#include "tervane_ui/shell/game_host.hpp"

class QWidget;

namespace tervane_app::live::wiring {
struct Wiring;
}

namespace tervane_app::live::open_game {

// Opens or focuses the game's page and hands it `request`, after the current event. A game the
// library does not hold gets the shell's own handling; a shell or window gone by then drops it.
void open_instance(const wiring::Wiring& wiring, std::string game,
                   std::optional<tervane_ui::shell::PageRequest> request, QWidget* window);

}  // namespace tervane_app::live::open_game
