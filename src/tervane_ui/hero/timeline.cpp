/*
 * Spends a tick on either a running dissolve or the dwell count, not both, while the scene clocks
 * run on even when paused.
 */
#include "tervane_ui/hero/timeline.hpp"

namespace tervane_ui::hero::timeline {

void Timeline::advance(float dt) {
  clock += dt;
  if (transition) {
    transition->from_clock += dt;
    transition->elapsed += dt;
    if (transition->elapsed >= dissolve_seconds) transition.reset();
    return;
  }
  if (paused) return;
  dwell_clock += dt;
  if (dwell_clock >= dwell) {
    // The old slide's index and clock must be saved here before the lines below overwrite them, so
    // that it keeps animating while it dissolves.
    transition = Transition{.from_index = index, .from_clock = clock, .elapsed = 0};
    index = count == 0 ? 0 : (index + 1) % count;
    clock = 0;
    dwell_clock = 0;
  }
}

void Timeline::reset() {
  transition.reset();
  clock = 0;
  dwell_clock = 0;
}

void Timeline::jump(std::size_t target, bool instant) {
  if (count == 0) return;
  target %= count;
  if (target == index) return;
  if (instant) {
    transition.reset();
  } else {
    transition = Transition{.from_index = index, .from_clock = clock, .elapsed = 0};
  }
  index = target;
  clock = 0;
  dwell_clock = 0;
}

}  // namespace tervane_ui::hero::timeline
