/*
 * Queues the opening of a game's page through the shell's deferred calls, or does nothing when the
 * shell is gone.
 */
#include "tervane_app/live/open_game.hpp"

#include <utility>

#include "tervane_app/live/wiring.hpp"
#include "tervane_ui/shell/deferred.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_app::live::open_game {

void open_instance(const wiring::Wiring& wiring, std::string game,
                   std::optional<tervane_ui::shell::PageRequest> request, QWidget* window) {
  if (!wiring.shell) return;
  // The closure owns the moved game and request until it runs, and works on the shell and widget
  // handed to it.
  tervane_ui::shell::defer(window, wiring.shell.data(),
                           [game = std::move(game), request = std::move(request)](
                               tervane_ui::shell::LauncherShell& shell, QWidget* at) {
                             (void)shell.open_game(game, request, at);
                           });
}

}  // namespace tervane_app::live::open_game
