/*
 * Feeds plain input values to a viewer and checks the camera, the capture and the jobs that come
 * out. A test finds a job through sent(), answers it with reply.send and calls deliver() before it
 * looks at the result, so it decides when each answer arrives. Orbit and selection tests use the
 * common fixture directly; Exploring adds explore mode and a frame() step that moves the clock and
 * the tick together. Jobs such as picks and inspections need ready() first, because a viewer that
 * is still loading ignores those clicks.
 */
#include "tervane_ui/model_view/interaction.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/model_view/viewer_test_support.hpp"

namespace tervane_ui::model_view::testing {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

using namespace std::chrono_literals;
using Handling = ViewerFixture;

// One line is 24 pixels, which gives the exponent 0.24. The larger deltas give exponents of 5, -5
// and 24, all cut to 1 or -1, and NaN leaves the zoom unchanged.
TEST(ViewerWheel, OneLineZoomsByEToThe024AndNoDeltaByMoreThanE) {
  EXPECT_FLOAT_EQ(interaction::wheel_zoom(wheel_of(1, true)), std::exp(0.24f));
  EXPECT_FLOAT_EQ(interaction::wheel_zoom(wheel_of(500, false)), std::exp(1.0f));
  EXPECT_FLOAT_EQ(interaction::wheel_zoom(wheel_of(-500, false)), std::exp(-1.0f));
  EXPECT_FLOAT_EQ(interaction::wheel_zoom(wheel_of(100, true)), std::exp(1.0f));
  EXPECT_FLOAT_EQ(interaction::wheel_zoom(wheel_of(NAN, false)), 1.0f);
}

TEST_F(Handling, AClickWithinFourPixelsInspectsAndALongerOneIsADrag) {
  ready();
  viewer->set_bounds({100, 50, 400, 300});
  viewer->press(press_at(200, 100));
  // Moves 3.9 pixels on both axes, just under the limit of 4, which is tested on each axis and not
  // on the distance.
  viewer->release(pointer_at(203.9f, 96.1f), true);
  auto* clicked = sent().last<worker::job::Inspect>();
  ASSERT_NE(clicked, nullptr);
  const auto& point = std::get<worker::job::ScreenPoint>(clicked->at);
  // The picture is as large as the bounds, so the scale is 1 and only the corner at (100, 50) is
  // taken off: the point is (103.9, 46.1).
  EXPECT_FLOAT_EQ(point.x, (203.9f - 100) / 400 * 400);
  EXPECT_FLOAT_EQ(point.y, (96.1f - 50) / 300 * 300);
  EXPECT_EQ(point.width, 400U);

  viewer->press(press_at(200, 100));
  // Exactly 4 pixels on one axis is already a drag, so the count stays at one inspection.
  viewer->release(pointer_at(200, 104), true);
  EXPECT_EQ(sent().all<worker::job::Inspect>().size(), 1U);
  // The drag has ended: a held move no longer turns the camera.
  const float yaw = viewer->view().yaw;
  viewer->move(pointer_at(250, 100, true));
  EXPECT_FLOAT_EQ(viewer->view().yaw, yaw);

  // The model dialog's viewer never inspects on a click.
  make(false);
  // Without this the click would be ignored for the loading state alone and prove nothing about a
  // viewer that is not inline.
  ready();
  viewer->press(press_at(10, 10));
  viewer->release(pointer_at(10, 10), true);
  EXPECT_TRUE(sent().all<worker::job::Inspect>().empty());
}

TEST_F(Handling, DraggingTurnsTheCameraAndADoubleClickRestoresTheDefault) {
  viewer->press(press_at(100, 100));
  viewer->move(pointer_at(110, 95, true));
  // From the default yaw 40 and pitch 30, 10 pixels right at 0.4 degrees take 4 off the yaw, and 5
  // pixels up take 2 off the pitch.
  EXPECT_FLOAT_EQ(viewer->view().yaw, 36);
  EXPECT_FLOAT_EQ(viewer->view().pitch, 28);
  viewer->release(pointer_at(110, 95), true);
  viewer->wheel(wheel_of(3, true));
  viewer->set_focused(true);
  viewer->key_down(key("left"));
  viewer->key_down(key("up"));
  // Each arrow key turns by 10 degrees: left raises the yaw from 36 to 46, up lowers the pitch
  // from 28 to 18.
  EXPECT_FLOAT_EQ(viewer->view().yaw, 46);
  EXPECT_FLOAT_EQ(viewer->view().pitch, 18);

  viewer->press(press_at(100, 100, 2));
  EXPECT_FLOAT_EQ(viewer->view().yaw, 40);
  EXPECT_FLOAT_EQ(viewer->view().pitch, 30);
  EXPECT_FLOAT_EQ(viewer->view().zoom, 1);
}

TEST_F(Handling, OrbitKeysTurnAndZoomAndOthersPassOn) {
  EXPECT_FALSE(viewer->key_down(key("+")));  // without the keyboard focus
  viewer->set_focused(true);
  EXPECT_TRUE(viewer->key_down(key("+")));
  EXPECT_FLOAT_EQ(viewer->view().zoom, 1.1f);
  EXPECT_TRUE(viewer->key_down(key("-")));
  // The zoom-out step is a rounded 1/1.1, so the product is only close to 1.
  EXPECT_NEAR(viewer->view().zoom, 1, 1e-6);
  EXPECT_TRUE(viewer->key_down(key("right")));
  EXPECT_FLOAT_EQ(viewer->view().yaw, 30);
  EXPECT_TRUE(viewer->key_down(key("R")));
  EXPECT_FLOAT_EQ(viewer->view().yaw, 40);
  EXPECT_FALSE(viewer->key_down(key("x")));
  // Enter starts a capture in explore mode; in orbit mode it passes on to whatever holds the
  // viewer.
  EXPECT_FALSE(viewer->key_down(key("enter")));
}

TEST_F(Handling, EscapeClosesTheInspectionThenTheSelectionThenPassesOn) {
  ready();
  viewer->set_focused(true);
  viewer->set_selection(Box{{0, 0, 0}, {1, 1, 1}});
  viewer->inspect(Cell{1, 1, 1});
  // inspect() only asks. The inspection exists once the answer is delivered, and until then Escape
  // would clear the selection first.
  sent().last<worker::job::Inspect>()->reply.send(Inspected{Picked{"minecraft:stone", {1, 1, 1}}, {}});
  deliver();
  ASSERT_TRUE(viewer->inspected());

  EXPECT_TRUE(viewer->key_down(key("escape")));
  EXPECT_FALSE(viewer->inspected());
  EXPECT_TRUE(viewer->selection());
  EXPECT_TRUE(viewer->key_down(key("escape")));
  EXPECT_FALSE(viewer->selection());
  // With nothing left to close the key is not used, so the surroundings can act on it.
  EXPECT_FALSE(viewer->key_down(key("escape")));
}

TEST_F(Handling, ABoxDragSelectsBetweenTwoPicksAndEmptySpaceKeepsTheSelection) {
  ready();
  viewer->press(press_at(40, 30, 1, control));
  auto* anchor = sent().last<worker::job::Pick>();
  ASSERT_NE(anchor, nullptr);
  EXPECT_FLOAT_EQ(anchor->x, 40);
  anchor->reply.send(Picked{"minecraft:stone", {3, 0, 3}});
  deliver();
  viewer->move(pointer_at(90, 90, true));  // no orbit while selecting
  EXPECT_FLOAT_EQ(viewer->view().yaw, 40);
  viewer->release(pointer_at(200, 150), true);
  auto* corner = sent().last<worker::job::Pick>();
  ASSERT_NE(corner, anchor);
  corner->reply.send(Picked{"minecraft:stone", {1, 2, 0}});
  deliver();
  // The box takes the lower and the higher cell on each axis, whichever pick came first: x from 3
  // and 1, y from 0 and 2, z from 3 and 0.
  EXPECT_EQ(viewer->selection(), (Box{{1, 0, 0}, {3, 2, 3}}));

  viewer->press(press_at(40, 30, 1, control));
  sent().last<worker::job::Pick>()->reply.send(Picked{"minecraft:stone", {0, 0, 0}});
  deliver();
  viewer->release(pointer_at(399, 1), true);
  // An empty answer for the corner leaves the earlier selection in place.
  sent().last<worker::job::Pick>()->reply.send(std::nullopt);
  deliver();
  EXPECT_EQ(viewer->selection(), (Box{{1, 0, 0}, {3, 2, 3}}));

  // Started over empty space: no anchor, so the release asks nothing.
  viewer->press(press_at(1, 1, 1, control));
  sent().last<worker::job::Pick>()->reply.send(std::nullopt);
  deliver();
  const auto picks = sent().all<worker::job::Pick>().size();
  viewer->release(pointer_at(200, 150), true);
  EXPECT_EQ(sent().all<worker::job::Pick>().size(), picks);

  // Let go outside the picture: the drag is over, so the pointer hovers again.
  viewer->press(press_at(40, 30, 1, control));
  viewer->release(pointer_at(-20, 30), false);
  const auto before_hover = sent().all<worker::job::Pick>().size();
  viewer->move(pointer_at(100, 100));
  EXPECT_EQ(sent().all<worker::job::Pick>().size(), before_hover + 1);
}

// The first move asks at once; the next two only replace the remembered point. The answer then
// triggers a pick at 300, and 200 is never asked. An answer that arrives after leave() must not
// bring the hover back.
TEST_F(Handling, HoverKeepsOnePickInFlightAndAsksTheNewestPointAfterTheAnswer) {
  ready();
  viewer->move(pointer_at(100, 150));
  viewer->move(pointer_at(200, 150));
  viewer->move(pointer_at(300, 150));
  auto picks = sent().all<worker::job::Pick>();
  ASSERT_EQ(picks.size(), 1U);
  EXPECT_FLOAT_EQ(picks[0]->x, 100);
  const int before = told;
  picks[0]->reply.send(Picked{"minecraft:stone", {0, 0, 0}});
  deliver();
  EXPECT_EQ(viewer->hovered()->cell, (Cell{0, 0, 0}));
  EXPECT_GT(told, before);
  picks = sent().all<worker::job::Pick>();
  ASSERT_EQ(picks.size(), 2U);
  EXPECT_FLOAT_EQ(picks[1]->x, 300);
  viewer->leave();
  EXPECT_FALSE(viewer->hovered());
  picks[1]->reply.send(Picked{"minecraft:dirt", {1, 0, 0}});
  deliver();
  EXPECT_FALSE(viewer->hovered());
}

// Starts each test ready and in explore mode but not captured. ready() has to come before the
// first press, since a capture is refused while loading.
class Exploring : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    ready();
    viewer->set_focused(true);
    viewer->select_mode(Mode::Explore);
  }
  // One frame of the display: the clock moves by `frame`, then the tick runs.
  void frame(std::chrono::milliseconds length) {
    clock += length;
    // Advances by one tick whatever the length, so a long frame is a single slow tick and not
    // several short ones.
    timers.advance(tick_interval);
  }
};

TEST_F(Exploring, WAndDMoveDiagonallyAtTheSetSpeedAndASlowFrameStepsAtMost0545) {
  EXPECT_EQ(viewer->view().eye, (Vec3{1, 2, 3}));
  viewer->press(press_at(200, 150));
  ASSERT_TRUE(viewer->captured());
  EXPECT_FALSE(window.backend->shown);
  EXPECT_TRUE(viewer->key_down(key("w")));
  EXPECT_TRUE(viewer->key_down(key("D")));
  for (int i = 0; i < 50; ++i) frame(20ms);  // one second
  const auto eye = *viewer->view().eye;
  // One second covers 10.9 blocks in all, not on each axis, so a diagonal gives about 7.71 on
  // both.
  const float each = 10.9f / std::sqrt(2.0f);
  EXPECT_NEAR(eye[0] - 1, each, 1e-3);   // right is +x at yaw 0
  EXPECT_NEAR(eye[2] - 3, -each, 1e-3);  // forward is -z
  EXPECT_FLOAT_EQ(eye[1], 2);

  frame(200ms);
  const auto after = *viewer->view().eye;
  // 200 ms would be 2.18 blocks; the step is cut to what 50 ms allow, 10.9 × 0.05 = 0.545.
  EXPECT_NEAR(std::hypot(after[0] - eye[0], after[2] - eye[2]), 0.545f, 1e-4);

  // Releasing a key stops it; the mouse turns the view by 0.15 degree a unit.
  viewer->key_up(key("w"));
  // The key went down as "D" and comes up as "d"; both must reach the same flag or the camera
  // would keep moving.
  viewer->key_up(key("d"));
  window.backend->moved(20, -10);
  frame(16ms);
  EXPECT_EQ(*viewer->view().eye, after);
  // 20 units turn the view by 3 degrees to the left of 0, and the yaw wraps round to 357.
  EXPECT_FLOAT_EQ(viewer->view().yaw, 360 - 3);
  EXPECT_FLOAT_EQ(viewer->view().pitch, -1.5f);
}

TEST_F(Exploring, TheTickRunsOnlyWhileCapturedAndEndsTheCaptureWithoutFocus) {
  EXPECT_EQ(timers.pending(), 0U);
  viewer->press(press_at(200, 150));
  EXPECT_EQ(timers.pending(), 1U);
  frame(16ms);
  EXPECT_EQ(timers.pending(), 1U);
  viewer->set_focused(false);
  EXPECT_FALSE(viewer->captured());
  EXPECT_TRUE(window.backend->shown);
  // Lets any timer still waiting run out, which shows that the tick does not arm itself again
  // after the capture.
  timers.advance(1s);
  EXPECT_EQ(timers.pending(), 0U);

  viewer->set_focused(true);
  viewer->press(press_at(200, 150));
  window.is_active = false;
  // The viewer is not told that the window became inactive; the next tick finds out and ends the
  // capture.
  frame(16ms);
  EXPECT_FALSE(viewer->captured());
  window.is_active = true;
  viewer->press(press_at(200, 150));
  EXPECT_TRUE(viewer->key_down(key("escape")));
  EXPECT_FALSE(viewer->captured());
  EXPECT_TRUE(viewer->key_down(key("enter")));
  EXPECT_TRUE(viewer->captured());
  viewer->window_changed();
  EXPECT_FALSE(viewer->captured());
}

TEST_F(Exploring, TheCrosshairAsksOneCentrePickAtATimeAndAClickInspectsIt) {
  viewer->press(press_at(200, 150));
  frame(16ms);
  auto picks = sent().all<worker::job::Pick>();
  ASSERT_EQ(picks.size(), 1U);
  EXPECT_FLOAT_EQ(picks[0]->x, 200);
  EXPECT_FLOAT_EQ(picks[0]->y, 150);
  // The first pick is unanswered, so another frame must not ask a second.
  frame(16ms);
  EXPECT_EQ(sent().all<worker::job::Pick>().size(), 1U);
  picks[0]->reply.send(Picked{"minecraft:stone", {2, 2, 2}});
  deliver();
  EXPECT_EQ(viewer->crosshair()->cell, (Cell{2, 2, 2}));

  // The press lies at (5, 5), yet the inspection is at the centre, because the pointer's position
  // does not count during a capture.
  viewer->press(press_at(5, 5));
  auto* inspected = sent().last<worker::job::Inspect>();
  ASSERT_NE(inspected, nullptr);
  EXPECT_FLOAT_EQ(std::get<worker::job::ScreenPoint>(inspected->at).x, 200);

  viewer->key_down(key("escape"));
  EXPECT_FALSE(viewer->crosshair());
}

TEST_F(Exploring, KeysWithAShortcutModifierReleaseMovementAndPassOn) {
  viewer->press(press_at(200, 150));
  viewer->key_down(key("w"));
  // The shortcut is left to others and also drops the held W, so the next frame does not move the
  // eye.
  EXPECT_FALSE(viewer->key_down(key("c", control)));
  const auto eye = *viewer->view().eye;
  frame(16ms);
  EXPECT_EQ(*viewer->view().eye, eye);
  // Shift flies down; the wheel does nothing here.
  viewer->modifiers_changed(shift);
  frame(20ms);
  // 20 ms at 10.9 blocks a second are 0.218 blocks downwards.
  EXPECT_NEAR(viewer->view().eye.value()[1], eye[1] - 10.9f * 0.02f, 1e-4);
  viewer->wheel(wheel_of(5, true));
  EXPECT_FLOAT_EQ(viewer->view().zoom, 1);
}

TEST_F(Exploring, ModesKeepTheirOwnViews) {
  viewer->select_mode(Mode::Orbit);
  EXPECT_FALSE(viewer->view().eye);
  viewer->wheel(wheel_of(2, true));
  const float zoom = viewer->view().zoom;
  viewer->select_mode(Mode::Explore);
  // Orbit zooming left the explore view at its starting eye, and the orbit zoom is still there on
  // the way back.
  EXPECT_EQ(viewer->view().eye, (Vec3{1, 2, 3}));
  viewer->select_mode(Mode::Orbit);
  EXPECT_FLOAT_EQ(viewer->view().zoom, zoom);
}

TEST_F(Handling, CaptureIsRefusedWhileLoadingAndSaysWhyItFails) {
  viewer->select_mode(Mode::Explore);
  viewer->press(press_at(200, 150));  // loading: nothing at all
  EXPECT_FALSE(viewer->captured());
  EXPECT_FALSE(viewer->capture_message());

  ready();
  {
    // Another window holds the one capture of the process.
    auto other = tervane_pointer::Capture::start(std::make_shared<FakeBackend>(), {}, 1);
    ASSERT_TRUE(other);
    viewer->press(press_at(200, 150));
    EXPECT_FALSE(viewer->captured());
    EXPECT_EQ(viewer->capture_message(), "model-capture-failed");
  }
  window.backend->supports = false;
  viewer->press(press_at(200, 150));
  EXPECT_EQ(viewer->capture_message(), "model-capture-unsupported");
  window.native = false;
  viewer->press(press_at(200, 150));
  EXPECT_EQ(viewer->capture_message(), "model-capture-unsupported");

  window.native = true;
  window.backend->supports = true;
  // A capture that succeeds also clears the message of the refusals before it.
  viewer->press(press_at(200, 150));
  EXPECT_TRUE(viewer->captured());
  EXPECT_FALSE(viewer->capture_message());
}

TEST_F(Handling, ARenderFailureWhileCapturedGivesTheCursorBack) {
  ready();
  viewer->set_focused(true);
  viewer->select_mode(Mode::Explore);
  viewer->press(press_at(200, 150));
  ASSERT_TRUE(viewer->captured());
  // A failed render ends the capture as well, or the cursor would stay hidden over a viewer that
  // has stopped drawing. The process-wide capture is checked too, since a capture left held would
  // block other viewers.
  sent().send(std::unexpected(SceneError::render("out of memory")));
  deliver();
  EXPECT_FALSE(viewer->captured());
  EXPECT_TRUE(window.backend->shown);
  EXPECT_FALSE(tervane_pointer::captured());
  EXPECT_EQ(viewer->state(), State::failed("model-error-render", "out of memory"));
  // The sentence is the catalogue's; the cause waits under the technical details.
  EXPECT_EQ(viewer->state().text(), i18n::text("model-error-render"));
  EXPECT_FALSE(viewer->has_worker());
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::model_view::testing
