/*
 * Checks the key names on their own, then drives a shown ViewerWidget in two ways. One test leaves
 * the viewer its default worker and reads the colour of the resulting picture; the other hands it
 * a fake worker, so that requests and jobs can be counted and a frame sent by hand. Painting is
 * what moves both along: a repaint asks for the source, passes on the widget's size and takes up a
 * new picture, so the steps are separated by repaint() calls.
 */
#include "tervane_ui/model_view/viewport.hpp"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include "meshwright/testing/tiny_pack.hpp"
#include "tervane_schematic_render/testing/scene_fixture.hpp"
#include "tervane_ui/model_view/viewer_test_support.hpp"
#include "tervane_ui/model_view/workers.hpp"

namespace tervane_ui::model_view {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

namespace fixture = tervane_schematic_render::testing;

// Control characters must not leak into names: with Ctrl held, C arrives as the text "\x03" and is
// still named "c". Plain text keeps its case, so "R" stays apart from "r", and a bare Shift gives
// an empty name.
TEST(ViewerKeys, FrameworkKeysGetTheViewersNames) {
  struct Case {
    int key;
    QString text;
    std::string name;
  };
  const Case cases[] = {
      {Qt::Key_Escape, "\x1b", "escape"}, {Qt::Key_Return, "\r", "enter"}, {Qt::Key_Enter, "\r", "enter"},
      {Qt::Key_Space, " ", "space"},      {Qt::Key_Left, "", "left"},       {Qt::Key_W, "w", "w"},
      {Qt::Key_R, "R", "R"},              {Qt::Key_C, "\x03", "c"},         {Qt::Key_BracketLeft, "[", "["},
      {Qt::Key_Plus, "+", "+"},           {Qt::Key_Shift, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(key_name(c.key, c.text), c.name) << c.name;
}

class Viewport : public ::testing::Test {
 protected:
  // The comma runs test_app() while the fixture is being built, before a test body makes its first
  // widget; Qt needs the application object by then.
  bool app_ = (tervane_ui::testing::test_app(), true);
  // Runs after the test body has returned, so its viewer and widget are already gone when the
  // threads are joined.
  void TearDown() override { worker::join_preview_workers(); }
};

TEST_F(Viewport, TheRealWorkerShowsTheFirstFrameOfAFixture) {
  // The source needs the viewer, but the options are moved into the viewer's constructor, so the
  // lambda holds a reference to this pointer. It must be set before the first paint calls the
  // source.
  viewer::Viewer* shown = nullptr;
  viewer::Viewer::Options options;
  options.source = [&shown](std::uint64_t) {
    viewer::ModelPreview preview;
    preview.bytes = fixture::litematic(fixture::schematic_of(fixture::box_of({0, 0, 0}, {2, 1, 2}, "minecraft:stone")));
    preview.baked = meshwright::testing::tiny_baked_pack();
    shown->assets(std::move(preview));
  };
  options.inline_ = true;
  viewer::Viewer viewer(std::move(options));
  shown = &viewer;
  ViewerWidget widget(viewer);
  widget.resize(160, 120);
  widget.show();
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] {
    widget.repaint();
    return viewer.state().kind != viewer::State::Kind::Loading && !widget.picture().isNull();
  }));
  ASSERT_TRUE(viewer.state().is_ready()) << viewer.state().text();
  EXPECT_EQ(viewer.image()->width, 160U);
  // The stone of the tiny pack is red: the middle of the picture shows it.
  const QColor middle = widget.picture().pixelColor(80, 60);
  EXPECT_GT(middle.red(), middle.blue());
  EXPECT_EQ(middle.alpha(), 255);
}

TEST_F(Viewport, InputReachesTheViewerAndOffscreenCaptureIsUnsupported) {
  std::shared_ptr<testing::Sent> sent;
  int sourced = 0;
  viewer::Viewer::Options options;
  // Only counts the call; the assets are handed over by hand below, which keeps each stage
  // separate.
  options.source = [&sourced](std::uint64_t) { ++sourced; };
  options.inline_ = true;
  options.start_worker = [&sent](auto&&...) -> std::expected<std::unique_ptr<viewer::WorkerEnd>, std::string> {
    sent = std::make_shared<testing::Sent>();
    return std::make_unique<testing::FakeWorker>(sent);
  };
  viewer::Viewer viewer(std::move(options));
  ViewerWidget widget(viewer);
  widget.resize(200, 100);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  widget.repaint();
  EXPECT_EQ(sourced, 1);
  viewer.assets(testing::preview_with_pack());
  widget.repaint();
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->puts.size(), 1U);
  // The request is in device pixels: at a ratio of 1.5 the 200 wide widget asks for 300.
  EXPECT_EQ(sent->puts[0].width, static_cast<std::uint32_t>(200 * widget.devicePixelRatioF()));
  sent->send(worker::Event{worker::event::Frame{testing::frame_of(200, 100), std::nullopt}});
  testing::deliver();
  widget.repaint();
  EXPECT_FALSE(widget.picture().isNull());

  // Press and release at one point count as a click, which queues a single Inspect job and takes
  // the focus.
  QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_TRUE(widget.hasFocus());
  ASSERT_EQ(sent->all<worker::job::Inspect>().size(), 1U);
  QTest::keyClick(&widget, Qt::Key_Left);
  EXPECT_FLOAT_EQ(viewer.view().yaw, 50);

  viewer.select_mode(viewer::Mode::Explore);
  // The same click in explore mode asks for the pointer instead; here that is refused, and the
  // viewer keeps the reason as a message key.
  QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_FALSE(viewer.captured());
  EXPECT_EQ(viewer.capture_message(), "model-capture-unsupported");
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::model_view
