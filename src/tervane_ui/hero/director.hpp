// The carousel's mode logic, free of widgets: what the hero shows (slides, one looping scene,
// a scene loading with a launch, a frozen scene), how a mode change dissolves, and, frame by
// frame, which scene at which time to draw, what dissolves away, the HUD and the dot fill.
//
//   Director director;
//   director.set_mode(HeroMode::reveal(hearth, 0.4f), reduced);
//   Shot shot = director.frame(now, reduced);   // now: seconds on any steady clock
//
// Plain computation on the UI thread.
#pragma once

#include <cstdint>
#include <optional>

#include "tervane_ui/hero/scenes/scene.hpp"
#include "tervane_ui/hero/timeline.hpp"

namespace tervane_ui::hero::director {

using scenes::scene::Scene;

enum class ModeKind : std::uint8_t { Slides, Loop, Reveal, Still };

struct HeroMode {
  ModeKind kind = ModeKind::Slides;
  Scene scene{};
  float progress = 0;   // Reveal: the launch's progress, 0..1
  float time = 0;       // Still: the frozen scene time
  bool dimmed = false;  // Still

  static HeroMode slides() { return {}; }
  static HeroMode loop(Scene scene) { return {.kind = ModeKind::Loop, .scene = scene}; }
  static HeroMode reveal(Scene scene, float progress) {
    return {.kind = ModeKind::Reveal, .scene = scene, .progress = progress};
  }
  static HeroMode still(Scene scene, float time, bool dimmed) {
    return {.kind = ModeKind::Still, .scene = scene, .time = time, .dimmed = dimmed};
  }
  // Only the fields the kind carries count.
  bool operator==(const HeroMode& other) const;
};

// A scene at a time, and how far it has dissolved away when it is the outgoing one.
struct Take {
  Scene scene{};
  float time = 0;
  float progress = 0;
};

// What the HUD chip shows: a scene's line at a clock, or the loading count.
struct Hud {
  enum class Kind : std::uint8_t { None, Scene, Loading } kind = Kind::None;
  Scene scene{};
  float clock = 0;
};

struct Shot {
  Take current{};
  std::optional<Take> outgoing{};
  float reveal = 1;  // below 1 the void shows through
  float glow = 0;    // the hearth's level
  bool dimmed = false;
  Hud hud{};
  float dot_fill = 0;
  std::size_t slide = 0;
};

class Director {
 public:
  Director();

  const HeroMode& mode() const { return mode_; }
  // Returns false (and changes nothing) when the mode is already set.
  bool set_mode(const HeroMode& mode, bool reduced_motion);
  // Advances the clocks to `now` (seconds) and says what to draw.
  Shot frame(double now, bool reduced_motion);
  // The pointer over the continue control; returns whether the glow's target changed.
  bool set_glow(bool hovered, bool reduced_motion);
  // A click on slide dot i: only in Slides.
  void choose_slide(std::size_t i, bool reduced_motion);
  // The pointer over the hero stops the slides' dwell clock.
  void set_paused(bool paused) { slides_.paused = paused; }
  // Whether the 50 ms animation tick should ask for another frame.
  bool animating(double now, bool reduced_motion) const;

  const timeline::Timeline& slides() const { return slides_; }
  const timeline::Timeline& mode_clock() const { return mode_clock_; }
  const std::optional<Take>& outgoing() const { return outgoing_; }
  bool reveal_resetting() const { return reveal_reset_; }
  float reveal() const { return reveal_; }
  float glow() const { return glow_; }
  float glow_target() const { return glow_target_; }

 private:
  // The scene shown so far, at its time.
  Take shown() const;
  float reveal_target() const;

  timeline::Timeline slides_;
  timeline::Timeline mode_clock_;
  bool reveal_reset_ = false;
  float reveal_reset_elapsed_ = 0;
  HeroMode mode_;
  std::optional<Take> outgoing_;  // progress holds the seconds elapsed
  float reveal_ = 1;
  float glow_ = 0;
  float glow_target_ = 0;
  std::optional<double> last_frame_;
  std::optional<double> last_render_;
};

// The loading line's count: chunks fully revealed of a columns × rows grid, and their total.
struct Loading {
  std::size_t loaded = 0;
  std::size_t total = 0;
};
Loading loading(int columns, int rows, float reveal);

}  // namespace tervane_ui::hero::director
