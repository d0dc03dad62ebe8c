// The first-run agreement: at every start the disclaimer is shown in its first-run form until
// `terms_accepted` holds a value other than 0; agreeing stores 1, quitting stores nothing.
// The release notes follow the agreement, or come at once when it was given before.
//
//   terms::ask(wiring, window);   // once, with the start-up words
#pragma once

#include <cstdint>
#include <optional>

class QWidget;

namespace tervane_app::live::wiring {
struct Wiring;
}

namespace tervane_app::live::terms {

// Whether the stored value asks for the question: none or 0.
bool must_ask(const std::optional<std::uint32_t>& terms_accepted);

// Reads the stored agreement in the background, then asks or announces the release notes.
void ask(const wiring::Wiring& wiring, QWidget* window);
// Stores the agreement in the background; a failed save is logged. The notes follow either way.
void accept(const wiring::Wiring& wiring, QWidget* window);

}  // namespace tervane_app::live::terms
