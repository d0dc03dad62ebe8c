/*
 * Feeds a Director a hand-made clock, so seconds of carousel time pass without waiting, and checks
 * both the Shot each frame returns and the clocks behind it. Most of these tests step time through
 * run, which carries `now` by reference so that one call continues where the last ended. The final
 * two tests need no Director: they check the loading count and the grid layout against fixed
 * numbers.
 */
#include "tervane_ui/hero/director.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/hero/carousel.hpp"

namespace tervane_ui::hero::director {
namespace {

using scenes::scene::Kind;

const Scene dawn{Kind::Dawn};
const Scene hearth{Kind::Hearth, 1};

// Runs frames 50 ms apart from `start` for `seconds`; returns the last shot.
Shot run(Director& director, double& now, double seconds, bool reduced = false) {
  // The frame at the unmoved time comes first, so the director has a starting point to measure the
  // next step from, and a run of 0 seconds still returns a shot.
  Shot shot = director.frame(now, reduced);
  // The 1e-9 absorbs the rounding of summed 0.05 steps; without it a run could take one step too
  // many.
  for (double end = now + seconds; now < end - 1e-9;) {
    now += 0.05;
    shot = director.frame(now, reduced);
  }
  return shot;
}

TEST(HeroDirector, SameModeResetsNothing) {
  Director director;
  double now = 0;
  run(director, now, 2);
  // A new director already shows slides, so this set is refused and the two seconds on the slide
  // clock survive.
  EXPECT_FALSE(director.set_mode(HeroMode::slides(), false));
  EXPECT_NEAR(director.slides().clock, 2.0f, 1e-4);
  ASSERT_TRUE(director.set_mode(HeroMode::still(hearth, 3, true), false));
  EXPECT_FALSE(director.set_mode(HeroMode::still(hearth, 3, true), false));
  // Equal hearths need equal variants.
  EXPECT_FALSE(HeroMode::loop(hearth) == HeroMode::loop(Scene{Kind::Hearth, 2}));
  // The second field tells hearths apart but does not count for Dawn.
  EXPECT_TRUE(HeroMode::loop(dawn) == HeroMode::loop(Scene{Kind::Dawn, 3}));
}

TEST(HeroDirector, SlidesToRevealEmptiesIntoTheVoidThenLoads) {
  Director director;
  double now = 0;
  run(director, now, 1);
  director.set_mode(HeroMode::reveal(hearth, 0.5f), false);
  EXPECT_FALSE(director.outgoing().has_value());
  // Nine steps of 0.05 s are enough for the old picture to empty out completely, so the reveal is
  // compared with exactly 0.
  Shot shot = run(director, now, 0.45);
  EXPECT_EQ(shot.reveal, 0.0f);
  EXPECT_FALSE(shot.outgoing.has_value());
  EXPECT_EQ(shot.hud.kind, Hud::Kind::Loading);
  shot = run(director, now, 3);
  EXPECT_NEAR(shot.reveal, 0.5f, 0.002f);
  // Reveal to Reveal only moves the target; the scene keeps running.
  const float clock = director.mode_clock().clock;
  director.set_mode(HeroMode::reveal(hearth, 0.9f), false);
  EXPECT_EQ(director.mode_clock().clock, clock);
  EXPECT_FALSE(director.reveal_resetting());
  EXPECT_FALSE(director.outgoing().has_value());
}

TEST(HeroDirector, ModeChangesDissolveOnlyWhenTheShownSceneChanges) {
  struct Case {
    HeroMode from, to;
    bool dissolves;
    // Compared only when the target is not Still.
    bool clock_kept;
  } cases[] = {
      {HeroMode::loop(hearth), HeroMode::reveal(hearth, 0.2f), false, true},
      {HeroMode::loop(hearth), HeroMode::loop(dawn), true, false},
      {HeroMode::reveal(hearth, 0.3f), HeroMode::loop(hearth), false, true},
      {HeroMode::still(hearth, 3, false), HeroMode::still(hearth, 4, false), true, true},
      {HeroMode::still(hearth, 3, false), HeroMode::still(hearth, 3, true), false, true},
      {HeroMode::slides(), HeroMode::still(dawn, 0.8f, false), true, true},
  };
  for (const Case& c : cases) {
    Director director;
    double now = 0;
    director.set_mode(c.from, false);
    run(director, now, 2);
    const float clock = director.mode_clock().clock;
    director.set_mode(c.to, false);
    // One frame after the change, early enough that a dissolve that has begun is still running.
    const Shot shot = director.frame(now + 0.05, false);
    EXPECT_EQ(shot.outgoing.has_value(), c.dissolves) << static_cast<int>(c.to.kind);
    if (c.to.kind != ModeKind::Still) {
      // A kept clock has passed its value from before the change, about 2 s; a restarted one is
      // only a step old and lies far below it.
      EXPECT_EQ(director.mode_clock().clock > clock, c.clock_kept) << static_cast<int>(c.to.kind);
    }
    if (c.to.kind == ModeKind::Still) {
      EXPECT_EQ(shot.dimmed, c.to.dimmed);
    }
  }
}

TEST(HeroDirector, SlidesAdvanceAndDissolve) {
  Director director;
  double now = 0;
  // The first change falls between 9.45 s and 9.55 s: here the dot is nearly full, and two frames
  // later slide 1 is current with Dawn going out.
  Shot shot = run(director, now, 9.45);
  EXPECT_EQ(shot.slide, 0u);
  EXPECT_GT(shot.dot_fill, 0.98f);
  shot = run(director, now, 0.1);
  EXPECT_EQ(shot.slide, 1u);
  ASSERT_TRUE(shot.outgoing.has_value());
  EXPECT_EQ(shot.outgoing->scene, dawn);
  EXPECT_EQ(shot.current.scene.kind, Kind::Caves);
  shot = run(director, now, 1.25);
  EXPECT_FALSE(shot.outgoing.has_value());
  // Paused slides keep their scene running but stop the dwell clock.
  director.set_paused(true);
  const float dwell = director.slides().dwell_clock;
  run(director, now, 1);
  EXPECT_EQ(director.slides().dwell_clock, dwell);
  // A long gap between frames moves at most 0.1 s (the wallpaper hid the scenes).
  const float clock = director.slides().clock;
  now += 30;
  director.frame(now, false);
  EXPECT_NEAR(director.slides().clock, clock + 0.1f, 1e-5);
  // Dots switch only in Slides, and a click still asks for a frame (the caller repaints).
  director.choose_slide(3, false);
  EXPECT_EQ(director.slides().index, 3u);
  director.set_mode(HeroMode::loop(hearth), false);
  // Ignored because the mode is now Loop, so the index stays at 3.
  director.choose_slide(0, false);
  EXPECT_EQ(director.slides().index, 3u);
}

TEST(HeroDirector, ReducedMotionDrawsStillPosesWithoutDissolves) {
  Director director;
  double now = 0;
  // With motion, 20 s would have passed the first slide change at about 9.5 s; with reduced motion
  // the slide stays at 0.
  Shot shot = run(director, now, 20, true);
  EXPECT_EQ(shot.slide, 0u);
  EXPECT_EQ(shot.current.time, 7.2f);
  EXPECT_EQ(shot.hud.clock, 0.0f) << "the HUD takes the (standing) clock, not the pose";
  director.choose_slide(2, true);
  shot = director.frame(now, true);
  EXPECT_EQ(shot.current.time, 3.4f);
  EXPECT_FALSE(shot.outgoing.has_value());
  director.set_mode(HeroMode::reveal(hearth, 0.4f), true);
  // Under reduced motion set_mode puts the reveal on its target at once, before another frame is
  // drawn.
  EXPECT_EQ(director.reveal(), 0.4f);
  shot = director.frame(now, true);
  EXPECT_EQ(shot.current.time, 3.0f);
  EXPECT_EQ(shot.reveal, 0.4f);
  EXPECT_FALSE(director.animating(now, true));
}

TEST(HeroDirector, AnimatesOnlyWhileRenderedAndMoving) {
  Director director;
  EXPECT_FALSE(director.animating(0, false)) << "never rendered";
  director.frame(0, false);
  EXPECT_TRUE(director.animating(0.05, false));
  EXPECT_FALSE(director.animating(0.3, false)) << "not rendered for 250 ms";
  director.set_mode(HeroMode::still(dawn, 0.8f, false), false);
  // Matches the time of the last frame above, so the clock does not run backwards.
  double now = 0;
  run(director, now, 1.3);
  // Asked only 0.05 s after the last frame, so the answer comes from the finished dissolve and not
  // from the 250 ms limit.
  EXPECT_FALSE(director.animating(now + 0.05, false)) << "a settled still";
}

TEST(HeroDirector, LoadingLineCountsFullChunks) {
  EXPECT_EQ(loading(10, 10, 0.29f).loaded, 0u);
  EXPECT_EQ(loading(10, 10, 0.3f).loaded, 1u);
  // A grid with no cells still counts one chunk, so the total is not zero.
  EXPECT_EQ(loading(0, -3, 0.3f).total, 1u);
  EXPECT_EQ(loading(170, 60, 0.0f).total, 11u * 4u);
  EXPECT_EQ(loading(170, 60, 1.0f).loaded, 44u);
}

TEST(HeroGrid, LayoutAtTheLimits) {
  using hero_carousel::grid_layout;
  // Cells come out about square: 1280 px over 183 columns is 7 px a cell, and 448 / 7 gives 64
  // rows. At 5000 px the columns stay at 190, so cells grow to 26.3 px and only 17 rows fit. The
  // smallest sizes still get 32 columns, and a height of 10 px still gets 12 rows.
  struct Case {
    double w, h;
    int columns, rows, scene_rows;
  } cases[] = {
      {220, 400, 32, 58, 52},  {1333.5, 448, 190, 64, 58}, {5000, 448, 190, 17, 16},
      {1280, 10, 183, 12, 10}, {1280, 448, 183, 64, 58},   {1, 1, 32, 32, 27},
  };
  for (const Case& c : cases) {
    const auto layout = grid_layout(c.w, c.h);
    EXPECT_EQ(layout.columns, c.columns) << c.w << "x" << c.h;
    EXPECT_EQ(layout.rows, c.rows) << c.w << "x" << c.h;
    EXPECT_EQ(layout.scene_rows, c.scene_rows) << c.w << "x" << c.h;
    EXPECT_GE(layout.scene_rows, std::min(layout.rows, 8));
  }
}

}  // namespace
}  // namespace tervane_ui::hero::director
