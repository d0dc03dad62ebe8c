/*
 * Turns the hero's mode and the passing time into the Shot to draw. Calls for mode, hover and
 * slide set targets and clocks; with motion on, frame() then steps the clocks, eases glow and
 * reveal, and picks the one take that dissolves out. Slides run on a clock of their own while Loop
 * and Reveal share another, so the slides keep their place through other modes. Under reduced
 * motion nothing eases or dissolves: glow and reveal land on their targets at once.
 */
#include "tervane_ui/hero/director.hpp"

#include <algorithm>
#include <cmath>

#include "tervane_ui/hero/transition.hpp"

namespace tervane_ui::hero::director {
namespace {

using timeline::dissolve_seconds;

constexpr float max_step = 0.1f;  // a stalled frame never makes the picture jump
constexpr float reveal_reset_seconds = 0.45f;
constexpr double render_window = 0.25;  // the tick asks only while the hero is being drawn

// Eases `value` toward `target` at `rate` per second, snapping when close.
void ease(float& value, float target, float rate, float dt) {
  // The exponential gives the same result however the time is cut into frames: at rate 7, 0.05 s
  // closes about 30% of the gap.
  value += (target - value) * (1.0f - std::exp(-dt * rate));
  // Without the snap the value would linger just short of its target, and animating(), which
  // compares exactly, would keep asking for frames in Still mode.
  if (std::abs(target - value) < 0.002f) value = target;
}

bool loop_or_reveal(ModeKind kind) { return kind == ModeKind::Loop || kind == ModeKind::Reveal; }

}  // namespace

// Compares just the fields the kind uses, so a Loop with a different leftover progress is no
// change to set_mode().
bool HeroMode::operator==(const HeroMode& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case ModeKind::Slides: return true;
    case ModeKind::Loop: return scene == other.scene;
    case ModeKind::Reveal: return scene == other.scene && progress == other.progress;
    case ModeKind::Still: return scene == other.scene && time == other.time && dimmed == other.dimmed;
  }
  return false;
}

Director::Director() {
  slides_.count = scenes::scene::slide_scenes.size();
  slides_.dwell = 9.5f;
  mode_clock_.count = 1;
  mode_clock_.dwell = 12.0f;
}

Take Director::shown() const {
  switch (mode_.kind) {
    case ModeKind::Slides: return {.scene = scenes::scene::slide_scenes[slides_.index], .time = slides_.clock};
    case ModeKind::Loop:
    case ModeKind::Reveal: return {.scene = mode_.scene, .time = mode_clock_.clock};
    case ModeKind::Still: return {.scene = mode_.scene, .time = mode_.time};
  }
  return {};
}

float Director::reveal_target() const {
  return mode_.kind == ModeKind::Reveal ? std::clamp(mode_.progress, 0.0f, 1.0f) : 1.0f;
}

bool Director::set_mode(const HeroMode& mode, bool reduced_motion) {
  if (mode == mode_) return false;
  // Taken before mode_ is replaced, because shown() reads it; this is the take that dissolves out.
  const Take old = shown();
  const ModeKind was = mode_.kind;
  bool changes = true;
  // Going between Loop and Reveal of one scene neither restarts nor dissolves it, and neither does
  // a Still whose dimming alone changes.
  if (loop_or_reveal(was) && loop_or_reveal(mode.kind)) {
    changes = !(mode_.scene == mode.scene);
  } else if (was == ModeKind::Still && mode.kind == ModeKind::Still) {
    changes = !(mode_.scene == mode.scene) || mode_.time != mode.time;
  }
  if (changes) {
    if (loop_or_reveal(mode.kind)) mode_clock_.reset();
    outgoing_.reset();
    if (!reduced_motion) outgoing_ = Take{.scene = old.scene, .time = old.time, .progress = 0};
  }
  if (mode.kind == ModeKind::Reveal) {
    // Entering Reveal runs the reveal down to 0 in place of a dissolve. Later progress changes
    // skip this, so they don't start it over.
    if (was != ModeKind::Reveal) {
      outgoing_.reset();
      reveal_reset_ = !reduced_motion;
      reveal_reset_elapsed_ = 0;
    }
    mode_clock_.paused = true;
  } else {
    reveal_reset_ = false;
    mode_clock_.paused = false;
  }
  if (mode.kind != ModeKind::Loop) glow_target_ = 0;
  mode_ = mode;
  if (reduced_motion) reveal_ = reveal_target();
  return true;
}

Shot Director::frame(double now, bool reduced_motion) {
  auto dt = static_cast<float>(last_frame_ ? now - *last_frame_ : 0.0);
  if (reduced_motion) {
    outgoing_.reset();
    reveal_reset_ = false;
    reveal_ = reveal_target();
    glow_ = glow_target_;
  } else {
    // After 3 s without a frame the step is still 0.1 s, and a clock that went backwards gives 0.
    dt = std::clamp(dt, 0.0f, max_step);
    ease(glow_, glow_target_, glow_target_ > glow_ ? 7.0f : 3.0f, dt);
    if (mode_.kind == ModeKind::Slides) slides_.advance(dt);
    if (loop_or_reveal(mode_.kind)) mode_clock_.advance(dt);
    if (outgoing_) {
      outgoing_->time += dt;
      outgoing_->progress += dt;
      if (outgoing_->progress >= dissolve_seconds) outgoing_.reset();
    }
    if (reveal_reset_) {
      reveal_reset_elapsed_ += dt;
      // Falls in a straight line, from 1 to about 0.78 after 0.1 s; the min keeps a reveal that is
      // already lower from jumping up. Progress is followed only after this reaches 0.
      reveal_ = std::min(reveal_, std::max(1.0f - reveal_reset_elapsed_ / reveal_reset_seconds, 0.0f));
      if (reveal_ <= 0) reveal_reset_ = false;
    } else {
      ease(reveal_, reveal_target(), mode_.kind == ModeKind::Reveal ? 3.5f : 6.0f, dt);
    }
  }
  last_frame_ = now;
  last_render_ = now;

  Shot shot;
  shot.current = shown();
  // The clocks don't advance under reduced motion, so the scene's still time is shown instead;
  // Still mode brings its own time.
  if (reduced_motion && mode_.kind != ModeKind::Still)
    shot.current.time = scenes::scene::still_time(shot.current.scene);
  const auto progress = [](float elapsed) { return std::clamp(elapsed / dissolve_seconds, 0.0f, 1.0f); };
  if (!reduced_motion) {
    // A mode change's dissolve goes before a clock's own transition, as the shot holds one
    // outgoing take. The stored progress is in seconds and becomes 0 to 1 here.
    if (outgoing_) {
      shot.outgoing =
          Take{.scene = outgoing_->scene, .time = outgoing_->time, .progress = progress(outgoing_->progress)};
    } else if (mode_.kind == ModeKind::Slides && slides_.transition) {
      const auto& from = *slides_.transition;
      shot.outgoing = Take{.scene = scenes::scene::slide_scenes[from.from_index],
                           .time = from.from_clock,
                           .progress = progress(from.elapsed)};
    } else if (mode_.kind == ModeKind::Loop && mode_clock_.transition) {
      const auto& from = *mode_clock_.transition;
      shot.outgoing = Take{.scene = mode_.scene, .time = from.from_clock, .progress = progress(from.elapsed)};
    }
  }
  shot.reveal = reveal_;
  shot.glow = glow_;
  shot.dimmed = mode_.kind == ModeKind::Still && mode_.dimmed;
  switch (mode_.kind) {
    case ModeKind::Slides:
      shot.hud = {
          .kind = Hud::Kind::Scene, .scene = scenes::scene::slide_scenes[slides_.index], .clock = slides_.clock};
      break;
    case ModeKind::Loop: shot.hud = {.kind = Hud::Kind::Scene, .scene = mode_.scene, .clock = mode_clock_.clock}; break;
    case ModeKind::Reveal: shot.hud = {.kind = Hud::Kind::Loading, .scene = mode_.scene, .clock = 0}; break;
    case ModeKind::Still: break;
  }
  shot.dot_fill = std::clamp(slides_.dwell_clock / slides_.dwell, 0.0f, 1.0f);
  shot.slide = slides_.index;
  return shot;
}

bool Director::set_glow(bool hovered, bool reduced_motion) {
  // Entering Loop doesn't raise the target by itself, so a hover that began in another mode must
  // be reported again.
  const float target = mode_.kind == ModeKind::Loop && hovered ? 1.0f : 0.0f;
  const bool changed = target != glow_target_;
  glow_target_ = target;
  if (reduced_motion) glow_ = glow_target_;
  return changed;
}

void Director::choose_slide(std::size_t i, bool reduced_motion) {
  if (mode_.kind != ModeKind::Slides) return;
  slides_.jump(i, reduced_motion);
}

// Needs a recent frame() call, so the ticks end once painting stops. Still mode also ends them
// when dissolve, reveal and glow have settled; the other modes go on.
bool Director::animating(double now, bool reduced_motion) const {
  if (reduced_motion || !last_render_ || now - *last_render_ >= render_window) return false;
  return mode_.kind != ModeKind::Still || outgoing_.has_value() || reveal_reset_ || reveal_ != 1.0f ||
         glow_ != glow_target_;
}

Loading loading(int columns, int rows, float reveal) {
  // Raised to 1 before the cast, since a negative int would become a huge size_t.
  const auto c = static_cast<std::size_t>(std::max(columns, 1));
  const auto r = static_cast<std::size_t>(std::max(rows, 1));
  return {.loaded = transition::loaded_chunks(c, r, reveal), .total = transition::chunk_count(c, r)};
}

}  // namespace tervane_ui::hero::director
