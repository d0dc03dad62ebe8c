// The home recovery review: puts Home into one of its failure states for the current game, with
// made-up launch signals driven through the shell as a real launch drives them, so the recovery
// panel can be looked at without a game that fails. Nothing is started or written.
//
//   review_recovery(wiring, window, "exited-details");
//
// The value chooses the sample: "exited" (the game exited while starting, code 1, three output
// lines), "crashed" (it exited without a code after it had started), anything else the account
// "Steve" having to sign in again. A value ending in "details" also opens the technical
// details; "away" shows Library in front while Home holds the failure. Without a current game,
// or one the library does not hold, nothing changes.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/launching/session.hpp"
#include "tervane_ui/live/library.hpp"

class QWidget;

namespace tervane_ui::shell {
class LauncherShell;
}

namespace tervane_app::live::wiring {
struct Wiring;
}

namespace tervane_app::live::recovery_review {

// The "exited" sample's output: an exception report, then two stack frames.
const std::array<std::string_view, 3>& exited_lines();
// The two signals of the sample `value` chooses, in the order they are applied.
std::vector<tervane_core::launching::LaunchSignal> sample_signals(std::string_view value);
// Whether the value also opens the technical details.
bool opens_details(std::string_view value);

// The UI half: for the game of `card`, Library in front for "away", then the game's launch
// begun and the sample's signals applied.
void apply_sample(tervane_ui::shell::LauncherShell& shell, const tervane_ui::live::LibraryCard& card,
                  std::string_view value);

// Reads the library in the background and applies the sample to the current game's card; then
// opens the technical details in `window` when the value asks for them.
void review_recovery(const wiring::Wiring& wiring, QWidget* window, std::string value);

}  // namespace tervane_app::live::recovery_review
