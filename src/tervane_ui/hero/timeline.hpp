// One slide clock: which slide shows, how long it has been shown, its scene's time, and the
// dissolve away from the slide before it.
//
//   Timeline slides{.count = 4, .dwell = 9.5f};
//   slides.advance(dt);   // moves to the next slide after `dwell` unpaused seconds
#pragma once

#include <cstddef>
#include <optional>

namespace tervane_ui::hero::timeline {

// Seconds a scene change takes to dissolve.
inline constexpr float dissolve_seconds = 1.2f;

struct Transition {
  std::size_t from_index = 0;
  float from_clock = 0;  // the old slide's scene time
  float elapsed = 0;
};

struct Timeline {
  std::optional<Transition> transition{};
  std::size_t count = 1;
  std::size_t index = 0;
  float dwell = 9.5f;
  float clock = 0;        // the current slide's scene time
  float dwell_clock = 0;  // unpaused seconds shown, stopped during a dissolve
  bool paused = false;

  void advance(float dt);
  // Back to the start of the current slide, without a dissolve.
  void reset();
  // Straight to slide `target` (mod count); the old slide dissolves away unless `instant`.
  void jump(std::size_t target, bool instant);
};

}  // namespace tervane_ui::hero::timeline
