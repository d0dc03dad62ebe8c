/*
 * Exercises the controls as a user would, with real mouse and key events sent to widgets in a
 * shown window, and checks geometry and colours through their accessors. The tests mostly share
 * one pattern: build a `Row`, add a control whose handler records into a local variable, show the
 * window, send input, then apply another spec and check again. Showing comes before input because
 * focus and Tab order depend on an active, visible window.
 */
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::controls {
namespace {

using theme::spec::Tone;

// A shown top-level window holding the widgets in one row.
struct Row {
  // Members are initialised in order of declaration, so this one must stay first: the application
  // has to exist before `top`, since a QWidget can't be constructed without it. The fonts are
  // registered here too, before a control measures text.
  struct AppFirst {
    AppFirst() {
      testing::test_app();
      assets::register_fonts();
    }
  } app_first;
  QWidget top;
  QHBoxLayout* layout = new QHBoxLayout(&top);

  // The layout gives the widget to `top`, which deletes it with the row. Callers pass a fresh
  // `new` and must not delete the result.
  template <class W>
  W* add(W* widget) {
    layout->addWidget(widget);
    return widget;
  }
  void show() {
    top.show();
    top.activateWindow();
    (void)QTest::qWaitForWindowExposed(&top);
  }
};

// The glow keeps three quarters of the colour's own alpha, so 0.5 becomes 0.5 * 0.75 = 0.375. The
// well has a rim on the dark body only.
TEST(Lights, GlowWellAndRim) {
  Body light = Body::of(Tone::Light);
  Body dark = Body::of(Tone::Dark);
  Shadow halo = glow(light.orange);
  EXPECT_EQ(halo.blur, 6);
  EXPECT_EQ(halo.spread, 1);
  EXPECT_FALSE(halo.inset);
  EXPECT_FLOAT_EQ(halo.color.a, light.orange.a * 0.75f);
  EXPECT_FLOAT_EQ(glow(Color{0.3f, 0.5f, 0.5f, 0.5f}).color.a, 0.375f);
  EXPECT_EQ(radio_well(dark).fill, Color::rgb(5, 5, 5));
  EXPECT_EQ(radio_well(dark).rim, dark.hairline);
  EXPECT_EQ(radio_well(light).fill, light.key_grey);
  EXPECT_FALSE(radio_well(light).rim);
  EXPECT_TRUE(well_shadow().inset);
}

TEST(Checkbox, ClicksReachTheCallerAndOnlyTheKeyboardShowsTheRing) {
  Row row;
  auto* before = row.add(new key::KeyButton(key::KeySpec("before").label("Before")));
  bool checked = false;
  auto* box = row.add(new Checkbox);
  // A std::function rather than a plain lambda, since it has to name itself: each click applies a
  // new spec that carries the same handler again. That replaces the handler while it is running,
  // which the box has to withstand.
  std::function<void()> toggle = [&] {
    checked = !checked;
    box->apply(CheckboxSpec("keep").label("Keep worlds").checked(checked).on_click(toggle));
  };
  box->apply(CheckboxSpec("keep").label("Keep worlds").on_click(toggle));
  row.show();

  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  EXPECT_TRUE(checked);
  EXPECT_TRUE(box->hasFocus());  // a press focuses it, without the ring
  EXPECT_FALSE(box->focus_visible());
  // Focus is moved away first so that Tab brings it back from the keyboard, the case in which the
  // ring must show.
  before->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(box->hasFocus());
  EXPECT_TRUE(box->focus_visible());
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(checked);
  EXPECT_TRUE(box->focus_visible());  // re-applied, still focused

  // The handler is still passed, so an unchanged `checked` proves that the disabled state blocks
  // the click, not a missing handler.
  box->apply(CheckboxSpec("keep").label("Keep worlds").disabled(true).on_click(toggle));
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(checked);
  EXPECT_FALSE(box->focusPolicy() & Qt::TabFocus);  // skipped by Tab

  Checkbox bare(CheckboxSpec("bare"));
  // Without a label the size is the square alone, with no gap added for one.
  EXPECT_EQ(bare.sizeHint(), QSize(18, 18).grownBy(Control::margins));
  bare.click();  // no handler: nothing happens
}

// The cap is 16 wide on a span of 40, so it sits at 0 when off and at 40 - 16 = 24 when on. The
// width without margins is 40 + 8 + 6 = 54, and a shown label must add more than another 8. The
// accessible name is there even while the label isn't shown.
TEST(Fader, CapPositionsWidthsAndLabel) {
  Row row;
  int toggles = 0;
  auto* fader = row.add(new Fader(FaderSpec("sync", false, "Sync", [&] { ++toggles; })));
  row.show();
  EXPECT_EQ(fader->cap_rect(), QRectF(0, 1, 16, 16));
  EXPECT_EQ(Fader::slot_rect(), QRectF(2, 7, 36, 4));
  EXPECT_EQ(fader->sizeHint().width() - Control::margins.left() - Control::margins.right(), 40 + 8 + 6);
  EXPECT_EQ(fader->accessibleName(), "Sync");

  fader->apply(FaderSpec("sync", true, "Sync", [&] { ++toggles; }).show_label());
  EXPECT_EQ(fader->cap_rect(), QRectF(24, 1, 16, 16));
  EXPECT_GT(fader->sizeHint().width(), 54 + 8 + Control::margins.left() + Control::margins.right());

  // Anywhere on the row toggles: the light's end as the cap's.
  QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(fader->width() - 5, fader->height() / 2));
  QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(8, fader->height() / 2));
  EXPECT_EQ(toggles, 2);

  // The count stays at the 2 from the clicks above, though this spec has a working handler too.
  fader->apply(FaderSpec("sync", true, "Sync", [&] { ++toggles; }).disabled(true));
  QTest::mouseClick(fader, Qt::LeftButton, {}, fader->rect().center());
  fader->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(fader, Qt::Key_Return);
  EXPECT_EQ(toggles, 2);
  EXPECT_FALSE(fader->focusPolicy() & Qt::TabFocus);
}

TEST(Segments, LatchesTheChosenKeyAndReportsEveryIndex) {
  Row row;
  std::vector<std::size_t> picked;
  auto* segments = row.add(
      new Segments(SegmentsSpec{"view", {"A", "Grid", "List"}, 1, [&](std::size_t i) { picked.push_back(i); }}));
  row.show();
  ASSERT_EQ(segments->count(), 3u);
  EXPECT_TRUE(segments->key(1)->drawn_down());
  EXPECT_TRUE(segments->key(1)->spec().is_strong);
  EXPECT_TRUE(segments->lamp(1)->is_on());
  EXPECT_FALSE(segments->lamp(0)->is_on());
  EXPECT_GE(segments->key(0)->cap_size().width(), 64);  // a one-letter label
  EXPECT_EQ(segments->key(2)->objectName(), "view-2");

  // Key 1 is already the chosen one, and pressing it is still reported.
  segments->key(1)->click();
  segments->key(2)->click();
  EXPECT_EQ(picked, (std::vector<std::size_t>{1, 2}));

  // Index 7 is past the three keys, which means no choice: nothing is latched or lit, and nothing
  // fails.
  segments->apply(SegmentsSpec{"view", {"A", "Grid", "List"}, 7, [&](std::size_t i) { picked.push_back(i); }});
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(segments->key(i)->drawn_down());
    EXPECT_FALSE(segments->lamp(i)->is_on());
  }
  segments->key(0)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(segments->key(0), Qt::Key_Tab);
  EXPECT_TRUE(segments->key(1)->hasFocus());
  QTest::keyClick(segments->key(1), Qt::Key_Space);
  EXPECT_EQ(picked.back(), 1u);

  // No labels at all is a valid spec, even with a chosen index of 0.
  Segments empty(SegmentsSpec{"none", {}, 0, {}});
  EXPECT_EQ(empty.count(), 0u);
}

TEST(PortTabs, FillsTheChosenTabAndWrapsOnRequest) {
  Row row;
  std::vector<std::size_t> picked;
  SegmentsSpec spec{
      "tabs", {"Overview", "Content", "Worlds", "Servers"}, 0, [&](std::size_t i) { picked.push_back(i); }};
  auto* tabs = row.add(new PortTabs(spec));
  row.show();
  Body body = Body::of(Tone::Light);
  EXPECT_EQ(tabs->tab(0)->fill(), body.orange);
  EXPECT_EQ(tabs->tab(1)->fill(), body.key_grey);
  QTest::mouseMove(tabs->tab(1), tabs->tab(1)->rect().center());
  // The enter event is sent by hand, so hovering doesn't depend on where the platform has the real
  // pointer. The grey tab steps to its hover colour; the chosen one stays orange.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(tabs->tab(1), &enter);
  EXPECT_EQ(tabs->tab(1)->fill(), theme::tokens::step(body.key_grey));
  QCoreApplication::sendEvent(tabs->tab(0), &enter);
  EXPECT_EQ(tabs->tab(0)->fill(), body.orange);

  QTest::mouseClick(tabs->tab(0), Qt::LeftButton, {}, tabs->tab(0)->rect().center());
  tabs->tab(2)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(tabs->tab(2), Qt::Key_Space);
  EXPECT_EQ(picked, (std::vector<std::size_t>{0, 2}));

  spec.wrap = true;
  tabs->apply(spec);
  QCoreApplication::processEvents();  // new children show on the next turn
  // The width is exactly that of the first two tabs, which leaves the third no room and moves it
  // to the next line. Activating the layout places the tabs now, without waiting for the event
  // loop. The last check makes sure a wrapped tab keeps its own width and isn't stretched over the
  // line.
  tabs->resize(tabs->tab(0)->sizeHint().width() + tabs->tab(1)->sizeHint().width(), 200);
  tabs->layout()->activate();
  EXPECT_EQ(tabs->tab(1)->y(), tabs->tab(0)->y());
  EXPECT_GT(tabs->tab(2)->y(), tabs->tab(0)->y());
  EXPECT_EQ(tabs->tab(2)->width(), tabs->tab(2)->sizeHint().width());
}

}  // namespace
}  // namespace tervane_ui::controls
