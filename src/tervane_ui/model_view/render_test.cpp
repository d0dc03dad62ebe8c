/*
 * Checks what a paint makes the viewer send to its worker, and which keys, notices and hints the
 * display shows while loading, ready or failed. The Displaying fixture puts a ViewerDisplay over
 * the viewer on a host window. A test sends events or replies by hand, calls deliver() so that the
 * viewer takes them, and then reads the recorded jobs or finds child widgets by name. Tests that
 * compare job counts let the first style go out before they start counting. Tone and language are
 * shared by the whole process, so tests that change them put them back.
 */
#include "tervane_ui/model_view/render.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/model_view/slice.hpp"
#include "tervane_ui/model_view/viewer_test_support.hpp"
#include "tervane_ui/model_view/viewport.hpp"
#include "tervane_ui/test_tone.hpp"

namespace tervane_ui::model_view::testing {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

using theme::spec::Body;
using theme::spec::Tone;

TEST(DisplaySizes, TheDialogFollowsItsWindow) {
  // Between its limits the height grows with the window, as 700 gives 460. Below and above them it
  // stays put: windows of 100 and 300 both give 160, and 1000 and 2000 both give 640.
  const std::pair<int, int> heights[] = {{300, 160}, {700, 460}, {1000, 640}, {100, 160}, {2000, 640}};
  for (const auto& [window, viewport] : heights) EXPECT_EQ(render::dialog_viewport_height(window), viewport) << window;
}

TEST(DisplayColours, ThemeColoursReachTheWorkerAsLinearRgb) {
  // 0.04045 is the point where the sRGB curve passes from its straight part to its power part, so
  // both parts are checked: 0.04045 / 12.92 is 0.0031308, and ((0.5 + 0.055) / 1.055) ^ 2.4 is
  // 0.21404.
  const std::pair<float, float> channels[] = {{0, 0}, {0.04045f, 0.0031308f}, {0.5f, 0.2140411f}, {1, 1}};
  for (const auto& [encoded, linear] : channels) EXPECT_NEAR(render::linear_channel(encoded), linear, 1e-6f) << encoded;
  const auto style = render::style_of(Body::of(Tone::Dark), 2);
  // #1b1b1b, #ecebe7 and #ff5a1a
  EXPECT_NEAR(style.background[0], 0.0109601f, 1e-5f);
  EXPECT_EQ(style.background[3], 1);
  // Index 2 is the blue channel: e7 is 231 / 255, or 0.9059 encoded, which is 0.7991 in linear
  // light.
  EXPECT_NEAR(style.mark[2], 0.7991027f, 1e-4f);
  EXPECT_NEAR(style.selection[0], 1, 1e-5f);
  // The green channel 5a is 90 / 255, or 0.3529 encoded and 0.1022 linear.
  EXPECT_NEAR(style.selection[1], 0.1022417f, 1e-4f);
  // The mark's width goes with the scale given to style_of(), here 2. The band of the Mark job in
  // the scale test below is the same 4.
  EXPECT_EQ(style.mark_width, 4);
}

// Shows a display in its embedded or its dialog form. The display refers to the viewer, so a
// viewer must be in place before show() builds the display and must outlive it.
class Displaying : public ViewerFixture {
 protected:
  QWidget host;
  ViewerDisplay* display = nullptr;

  void SetUp() override {
    tervane_ui::testing::use_tone(Tone::Light);
    ViewerFixture::SetUp();
  }
  void show(bool embedded) {
    // The dialog form needs a viewer made for it, and this has to come before the display is
    // constructed on *viewer.
    if (!embedded) make(false);
    host.resize(720, 900);
    // The check lets show() run twice on one host, as the crosshair test does, without adding a
    // second overlay root.
    if (kit::OverlayRoot::of(&host) == nullptr) new kit::OverlayRoot(&host);
    display = new ViewerDisplay(*viewer, &host);
    display->resize(embedded ? QSize(600, 400) : display->sizeHint().expandedTo(QSize(600, 400)));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Captures go through the test's pointer back end.
    viewer->set_window(&window);
  }
  // repaint() paints before it returns, so the jobs sent by a paint can be counted on the next
  // line. update() would only schedule the paint.
  void paint() { display->viewport()->repaint(); }
  key::KeyButton* key_named(const char* name) const { return display->findChild<key::KeyButton*>(name); }
  // A widget that does not exist counts as not shown, so tests can ask about a key without
  // checking for it first.
  bool shown(QWidget* widget) const { return widget != nullptr && widget->isVisibleTo(&host); }
  // Brings the viewer to ready with the given undrawable block and entity types. The Loaded event
  // alone leaves it loading; the Frame after it makes it ready.
  void load(std::vector<std::string> blocks, std::vector<std::string> entities) {
    viewer->start();
    viewer->assets(preview_with_pack());
    sent().send(worker::Event{worker::event::Loaded{std::move(blocks), std::move(entities), {{0, 0, 0}, {4, 4, 4}}, {1, 2, 3}}});
    sent().send(worker::Event{worker::event::Frame{frame_of(400, 300), std::nullopt}});
    deliver();
  }

  void TearDown() override {
    // The display goes while its viewer still exists. Where a test never called show() the pointer
    // is null and the delete does nothing.
    delete display;
    ViewerFixture::TearDown();
    tervane_ui::testing::use_tone(Tone::Light);
  }
};

TEST_F(Displaying, AThemeSwitchWhileReadyAsksANewFrameAndResendsMarkAndSelectionInItsColours) {
  show(true);
  ready();
  viewer->set_selection(Box{{0, 0, 0}, {1, 1, 1}});
  viewer->inspect(Cell{1, 1, 1});
  // The test plays the worker here. The answer arrives in the viewer with deliver(), which makes
  // it send the first Mark job.
  sent().last<worker::job::Inspect>()->reply.send(Inspected{Picked{"minecraft:stone", {1, 1, 1}}, {}});
  deliver();
  // This paint sends the light style and the first request, so the counts taken below start from a
  // settled display.
  paint();
  const auto puts = sent().puts.size();
  const auto marks = sent().all<worker::job::Mark>().size();
  const auto selections = sent().all<worker::job::Selection>().size();
  paint();  // a steady look sends nothing
  EXPECT_EQ(sent().puts.size(), puts);

  tervane_ui::testing::use_tone(Tone::Dark);
  paint();
  const Body dark = Body::of(Tone::Dark);
  // The background is part of the view and same_view() compares it, so a new tone means one more
  // put although camera and size stand still.
  ASSERT_EQ(sent().puts.size(), puts + 1);
  EXPECT_EQ(sent().puts.back().view.background, render::linear(dark.panel));
  // The mark last sent is remembered with its colour, so the same cell in another colour goes out
  // again, once.
  ASSERT_EQ(sent().all<worker::job::Mark>().size(), marks + 1);
  EXPECT_EQ(sent().last<worker::job::Mark>()->colour, render::linear(dark.ink));
  EXPECT_EQ(sent().last<worker::job::Mark>()->cell, (Cell{1, 1, 1}));
  ASSERT_EQ(sent().all<worker::job::Selection>().size(), selections + 1);
  EXPECT_EQ(sent().last<worker::job::Selection>()->colour, render::linear(dark.orange));
}

// With nothing inspected the wanted mark is none, the same as the one last sent, and set_style()
// returns early when no selection is or was in force. New colours alone therefore queue nothing.
TEST_F(Displaying, AThemeSwitchWithoutMarkOrSelectionSendsNoColours) {
  show(true);
  ready();
  paint();
  tervane_ui::testing::use_tone(Tone::Dark);
  paint();
  EXPECT_TRUE(sent().all<worker::job::Mark>().empty());
  EXPECT_TRUE(sent().all<worker::job::Selection>().empty());
}

TEST_F(Displaying, AScaleChangeSendsTheMarkAgainWithItsBand) {
  ready();
  viewer->inspect(Cell{2, 2, 2});
  sent().last<worker::job::Inspect>()->reply.send(Inspected{Picked{"minecraft:stone", {2, 2, 2}}, {}});
  deliver();
  const Body light = Body::of(Tone::Light);
  // Sent before the count is taken, so the style the viewer began with has no effect on the
  // result.
  render::apply_style(*viewer, render::style_of(light, 1));
  const auto marks = sent().all<worker::job::Mark>().size();
  render::apply_style(*viewer, render::style_of(light, 1));
  EXPECT_EQ(sent().all<worker::job::Mark>().size(), marks);
  // Only the scale differs from the call before, so the width of the mark is what makes it go out
  // again.
  render::apply_style(*viewer, render::style_of(light, 2));
  ASSERT_EQ(sent().all<worker::job::Mark>().size(), marks + 1);
  EXPECT_EQ(sent().last<worker::job::Mark>()->band, 4);
}

TEST_F(Displaying, TopFromExploreReturnsToOrbitLookingDown) {
  ready();
  viewer->select_mode(Mode::Explore);
  auto entries = render::angle_entries(*viewer);
  // The entries are addressed by position here: 1 opens a new group and 5 is pressed as the top
  // view, so a new entry in the menu shifts these numbers.
  ASSERT_EQ(entries.size(), 7U);
  EXPECT_TRUE(entries[1].separator_before);
  (*entries[5].handler)();  // "Top"
  EXPECT_EQ(viewer->mode(), Mode::Orbit);
  // An orbit view has no eye. The remaining values are those of the default orbit view, zoom 1
  // included, with yaw 0 and pitch 85 in place of 40 and 30.
  EXPECT_FALSE(viewer->view().eye);
  EXPECT_EQ(viewer->view().yaw, 0);
  EXPECT_EQ(viewer->view().pitch, 85);
  EXPECT_EQ(viewer->view().zoom, 1);
}

TEST_F(Displaying, RetryShowsOnlyOnFailureAndTheAngleKeysOnlyWorkWhenReady) {
  show(true);
  // One reading of the keys, taken afresh after every change of state because a Seen does not
  // follow the display.
  struct Seen {
    bool retry, angle_enabled, entries_enabled;
  };
  const auto seen = [&] {
    auto* angle = key_named("model-angle");
    return Seen{shown(key_named("model-retry")), angle != nullptr && !angle->spec().is_disabled,
                !render::angle_entries(*viewer)[3].disabled};
  };
  auto now = seen();
  EXPECT_FALSE(now.retry || now.angle_enabled || now.entries_enabled) << "loading";
  ready();
  now = seen();
  EXPECT_TRUE(!now.retry && now.angle_enabled && now.entries_enabled) << "ready";
  // An error in place of an event puts the viewer in the failed state and drops its worker. Its
  // text becomes the detail behind the technical key.
  sent().send(std::unexpected(SceneError::render("device lost")));
  deliver();
  now = seen();
  EXPECT_TRUE(now.retry && !now.angle_enabled && !now.entries_enabled) << "failed";
  EXPECT_TRUE(shown(key_named("model-technical")));
  key_named("model-retry")->spec().click();
  // The source was asked once when loading began and a second time by the retry, which also puts
  // the viewer back to loading and so hides the key.
  EXPECT_EQ(sourced, 2);
  EXPECT_FALSE(shown(key_named("model-retry")));
}

TEST_F(Displaying, TheDialogsResetKeyWorksOnlyWhenReadyAndAFailureWithoutDetailHasNoDetailsKey) {
  show(false);
  EXPECT_TRUE(key_named("model-reset")->spec().is_disabled);
  EXPECT_EQ(key_named("model-angle"), nullptr);
  ready();
  EXPECT_FALSE(key_named("model-reset")->spec().is_disabled);
  // This kind of error is the one for which State::failed() stores no detail, so the technical key
  // has nothing to show.
  sent().send(std::unexpected(SceneError::no_gpu()));
  deliver();
  EXPECT_TRUE(key_named("model-reset")->spec().is_disabled);
  EXPECT_TRUE(shown(key_named("model-retry")));
  EXPECT_FALSE(shown(key_named("model-technical")));
}

TEST_F(Displaying, NoticesCountTheUndrawableTypesOnlyInTheReadyDialog) {
  // The sentences below are compared in English, so the language in force is kept here and set
  // again at the end.
  const auto before = i18n::locale();
  i18n::apply_language(i18n::Language::English, {});
  show(false);
  load({"minecraft:void_lamp"}, {"minecraft:a", "minecraft:b", "minecraft:c"});
  auto* blocks = display->findChild<QLabel*>("model-undrawable-technical-words");
  auto* entities = display->findChild<QLabel*>("model-undrawable-entities-technical-words");
  ASSERT_TRUE(blocks && entities);
  EXPECT_TRUE(shown(blocks) && shown(entities));
  // One type and three types are used so that both the singular and the plural form of the
  // sentence are covered.
  EXPECT_EQ(blocks->text().toStdString(),
            "1 block type can't be drawn for this game version and is missing from the preview");
  EXPECT_EQ(entities->text().toStdString(),
            "3 entity types can't be drawn for this game version and are missing from the preview");
  key_named("model-undrawable-entities-technical")->spec().click();
  // The detail opens outside the display, so it is looked up from the host.
  auto* details = host.findChild<QLabel*>("technical-detail");
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->text().toStdString(), "minecraft:a\nminecraft:b\nminecraft:c");
  // Plain text keeps a name that contains markup from being rendered as rich text.
  EXPECT_EQ(details->textFormat(), Qt::PlainText);

  viewer->retry();  // loading again: no notices
  // retry() empties both lists and sets the state to loading.
  EXPECT_FALSE(shown(blocks) || shown(entities));
  i18n::apply_language(before == i18n::Locale::En ? i18n::Language::English : i18n::Language::SimplifiedChinese, {});
}

TEST_F(Displaying, TheEmbeddedDisplayHasNoNoticesAndIsNeverLowerThan96Pixels) {
  show(true);
  load({"minecraft:void_lamp"}, {});
  EXPECT_EQ(display->findChild<QLabel*>("model-undrawable-technical-words"), nullptr);
  // The 40 pixels asked for lie below the minimum, so the resize is held at inline_min_height.
  display->resize(300, 40);
  EXPECT_EQ(display->height(), render::inline_min_height);
  EXPECT_GE(display->viewport()->height(), render::inline_min_height);
  ASSERT_NE(display->slice_controls(), nullptr);
}

TEST_F(Displaying, OnlyTheEmbeddedPictureDrawsACrosshairAndTheDialogHintSaysTheMouseIsHeld) {
  for (const bool embedded : {true, false}) {
    SCOPED_TRACE(embedded ? "embedded" : "dialog");
    if (display != nullptr) {
      // The first pass's display is removed while its viewer is still there, because show(false)
      // goes on to make another viewer.
      delete display;
      display = nullptr;
      workers.clear();
    }
    show(embedded);
    ready();
    (void)display->viewport()->grab();  // laid out: a resize ends a capture
    // Without the focus the next tick would end the capture. The mode is chosen before capturing
    // because select_mode() releases any capture.
    viewer->set_focused(true);
    viewer->select_mode(Mode::Explore);
    viewer->capture(200, 150);
    ASSERT_TRUE(viewer->captured());
    const QImage picture = display->viewport()->grab().toImage();

    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    EXPECT_EQ(middle.rgb() == kit::qcolor(kit::body().ink).rgb(), embedded);
    if (!embedded) {
      auto* hint = display->findChild<QLabel*>("model-hint");
      ASSERT_NE(hint, nullptr);
      EXPECT_EQ(hint->text().toStdString(), i18n::text("model-hint-explore-captured"));
    }
    viewer->release_input();
  }
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::model_view::testing
