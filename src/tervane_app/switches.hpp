// The start-up switches a reviewer sets in the environment, read once before any thread
// starts: the window's start size (TERVANE_REVIEW_SIZE "1280x800", TERVANE_REVIEW_MIN "1"),
// still animations (TERVANE_REVIEW_STILL "1") and a forced light or dark look
// (TERVANE_REVIEW_APPEARANCE "light" or "dark"), and the start-page switches the live wiring
// acts on (live/switches.hpp). Values are compared exactly.
//
//   Switches switches = read_switches(environment);
//   window->resize(start_size(switches));
#pragma once

#include <optional>
#include <string_view>

#include "tervane_app/live/switches.hpp"
#include "tervane_core/platform/environment.hpp"
#include "tervane_ui/theme/spec.hpp"

namespace tervane_app {

struct WindowSize {
  float width = 0;
  float height = 0;
  bool operator==(const WindowSize&) const = default;
};

inline constexpr WindowSize minimum_window_size{720, 480};
inline constexpr WindowSize default_window_size{1080, 720};

// "1280x800": trimmed, split at the first "x" or "X", both halves trimmed and read as decimal
// numbers (exponents allowed); finite, at least 720 wide and 480 high. Anything else: none.
std::optional<WindowSize> review_size(std::string_view text);

struct Switches {
  std::optional<WindowSize> size;
  bool minimum = false;
  bool still = false;
  std::optional<tervane_ui::theme::spec::Tone> appearance;
  // The start-page and review switches the live wiring acts on.
  live::switches::PageSwitches page;
};

Switches read_switches(const tervane_core::platform::Environment& environment);

// The size the switches ask for (the review size, else the minimum with TERVANE_REVIEW_MIN),
// or none; windows a game opens take it too.
std::optional<WindowSize> review_size_hint(const Switches& switches);
// The main window's first size: the hint, else 1080 x 720.
WindowSize start_size(const Switches& switches);

}  // namespace tervane_app
