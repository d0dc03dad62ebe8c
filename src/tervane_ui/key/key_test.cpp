/*
 * Checks key colours, sizes, clicks and menus through direct calls and simulated mouse and
 * keyboard events. The colour test calls face() alone and needs no widget; the tests that build
 * widgets call testing::test_app() first, because Qt needs an application object before a QWidget
 * exists. The two tests that compare label widths also register the fonts beforehand. Tests that
 * need focus or a shown neighbour share the Window fixture, whose key starts empty and gets its
 * spec through apply().
 */
#include "tervane_ui/key/key.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::key {
namespace {

// `top` stands first because members are built in order and the three children take it as parent,
// which also deletes them. Qt's Tab order follows creation, so the order field, key, after lets
// Tab move from the field to the key.
struct Window {
  QWidget top;
  QLineEdit* field = new QLineEdit(&top);
  KeyButton* key = new KeyButton(&top);
  KeyButton* after = new KeyButton(KeySpec("after").label("After"), &top);

  Window() {
    auto* row = new QHBoxLayout(&top);
    row->addWidget(field);
    row->addWidget(key);
    row->addWidget(after);
    top.show();
    // Keyboard focus needs an active window, so the hasFocus() checks depend on this call as well
    // as on show().
    top.activateWindow();
    (void)QTest::qWaitForWindowExposed(&top);
  }
};

TEST(KeyFace, FillsTextsAndHoverShades) {
  Body body = Body::of(theme::spec::Tone::Light);
  struct Case {
    float lightness;
    float hover;
  } cases[] = {{0.95f, 0.92f}, {0.5f, 0.55f}, {0.97f, 0.94f}, {0.9f, 0.95f}, {0.98f, 0.95f}};
  // Very light faces darken by 0.03 under the pointer and the others lighten by 0.05: 0.95 gives
  // 0.92, while 0.5 gives 0.55. The cases 0.9 and 0.95 bracket the lightness where the direction
  // turns.
  for (const Case& c : cases) {
    body.key_white = body.key_white.with_lightness(c.lightness);
    EXPECT_NEAR(face(KeyFace::White, false, body).hover.l, c.hover, 1e-5) << c.lightness;
  }
  EXPECT_EQ(face(KeyFace::Orange, false, body).text, body.on_orange);
  // A cast value such as 9 still has to yield a full set of colours, here those of Danger.
  EXPECT_EQ(face(static_cast<KeyFace>(9), false, body), face(KeyFace::Danger, false, body));
  FaceColors bare = face(KeyFace::Bare, false, body);
  EXPECT_EQ(bare.fill.a, 0);
  EXPECT_EQ(bare.hover, body.key_grey);
  EXPECT_FALSE(bare.raised);
  FaceColors off = face(KeyFace::Black, true, body);
  // A disabled Black key gives up its own colours for grey with muted text. Its hover equals its
  // fill, so the pointer changes nothing.
  EXPECT_EQ(off, (FaceColors{body.key_grey, body.muted, body.key_grey, false}));
  EXPECT_EQ(face(KeyFace::Bare, true, body).fill.a, 0);
}

TEST(KeyButton, SizesAndSquareIconKeys) {
  testing::test_app();
  assets::register_fonts();
  struct Case {
    KeySize size;
    float height;
    float padding;
  } cases[] = {{KeySize::Regular, 34, 16}, {KeySize::Large, 44, 16}, {KeySize::Small, 28, 12}, {KeySize::Mini, 24, 12}};
  for (const Case& c : cases) {
    KeyButton labelled(KeySpec("k").label("Install").size(c.size));
    KeyButton with_icon(KeySpec("k").label("Install").icon(assets::UiIcon::Plus).size(c.size));
    EXPECT_EQ(labelled.cap_size().height(), c.height);
    EXPECT_GT(labelled.cap_size().width(), 2 * c.padding);
    // The icon adds its own width plus a 6 px gap; the tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(with_icon.cap_size().width() - labelled.cap_size().width(), metrics(c.size).icon + 6, 1);
    KeyButton square(KeySpec("k").icon(assets::UiIcon::Plus).size(c.size));
    EXPECT_EQ(square.cap_size(), QSizeF(c.height, c.height));
    // Turning busy must not change the square, or neighbouring keys would shift when work starts.
    KeyButton busy(KeySpec("k").icon(assets::UiIcon::Plus).size(c.size).busy(true));
    EXPECT_EQ(busy.cap_size(), QSizeF(c.height, c.height));
  }
  // With neither label nor icon the key still keeps the 34 px square of the Regular size instead
  // of shrinking to nothing.
  KeyButton plain(KeySpec("plain"));
  EXPECT_EQ(plain.cap_size(), QSizeF(34, 34));
  // A key with drawn content instead of a label widens to its least width; a landmark icon
  // takes the icon's place.
  KeyButton content(KeySpec("content").size(KeySize::Large).min_width(120));
  EXPECT_EQ(content.cap_size(), QSizeF(120, 44));
  KeyButton tab(KeySpec("tab").landmark(assets::LandmarkIcon::Library).label("Library"));
  EXPECT_NEAR(tab.cap_size().width() - KeyButton(KeySpec("k").label("Library")).cap_size().width(),
              metrics(KeySize::Regular).icon + 6, 1);
  EXPECT_EQ(plain.sizeHint(), QSize(34, 34).grownBy(controls::Control::margins));
}

// The label's measure is kept between layouts: a new label or size is measured anew.
TEST(KeyButton, ANewLabelOrSizeIsMeasuredAnew) {
  testing::test_app();
  assets::register_fonts();
  KeyButton key(KeySpec("k").label("Play"));
  const qreal play = key.cap_size().width();
  // A repeated read with nothing changed must give exactly the first width.
  EXPECT_EQ(key.cap_size().width(), play);
  key.apply(KeySpec("k").label("Play the game"));
  const qreal longer = key.cap_size().width();
  EXPECT_GT(longer, play);
  key.apply(KeySpec("k").label("Play the game").size(KeySize::Mini));
  EXPECT_LT(key.cap_size().width(), longer);
  // This spec names no size, so apply() also takes the key back from Mini to Regular; the first
  // width must return exactly.
  key.apply(KeySpec("k").label("Play"));
  EXPECT_EQ(key.cap_size().width(), play);
}

TEST(KeyButton, ClicksKeepTheFieldFocusedAndTabShowsTheRing) {
  testing::test_app();
  Window w;
  int clicks = 0;
  w.key->apply(KeySpec("save").label("Save").on_click([&] { ++clicks; }));
  w.field->setFocus(Qt::MouseFocusReason);
  QTest::mouseClick(w.key, Qt::LeftButton, {}, w.key->rect().center());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(w.field->hasFocus());
  EXPECT_FALSE(w.key->focus_visible());

  // Focus that arrives by Tab shows the ring, whereas the mouse click above left both focus and
  // ring alone.
  QTest::keyClick(w.field, Qt::Key_Tab);
  ASSERT_TRUE(w.key->hasFocus());
  EXPECT_TRUE(w.key->focus_visible());
  QTest::keyClick(w.key, Qt::Key_Space);
  QTest::keyClick(w.key, Qt::Key_Return);
  // One mouse click, one Space and one Return make 3; Shift+Space below must leave the count
  // there.
  EXPECT_EQ(clicks, 3);
  QTest::keyClick(w.key, Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_EQ(clicks, 3);
}

TEST(KeyButton, DisabledAndBusyKeysIgnoreEveryClick) {
  testing::test_app();
  for (bool busy : {false, true}) {
    Window w;
    int clicks = 0;
    // The loop sets one state at a time: disabled without busy, then busy without disabled. Each
    // must block clicks by itself.
    w.key->apply(KeySpec("k").label("Go").tooltip("why").disabled(!busy).busy(busy).on_click([&] { ++clicks; }));
    QTest::mouseClick(w.key, Qt::LeftButton, {}, w.key->rect().center());
    w.key->setFocus(Qt::OtherFocusReason);  // even with focus forced on it
    QTest::keyClick(w.key, Qt::Key_Space);
    QTest::keyClick(w.key, Qt::Key_Enter);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(w.key->focusPolicy(), Qt::NoFocus);  // skipped by Tab
    EXPECT_EQ(w.key->toolTip(), "why");
    EXPECT_FALSE(w.key->drawn_down());
  }
}

TEST(KeyButton, SelectedRaisedKeysStayDownAndLaterValuesWin) {
  testing::test_app();
  KeyButton white(KeySpec("w").label("Tab").selected(true));
  KeyButton bare(KeySpec("b").label("Tab").kind(KeyFace::Bare).selected(true));
  EXPECT_TRUE(white.drawn_down());
  // A selected Bare key is not drawn down, since a face that is not raised has no travel to show.
  EXPECT_FALSE(bare.drawn_down());

  int first = 0;
  int second = 0;
  // Repeated setters replace the earlier value and do not add to it, so one click runs the second
  // handler once and the first not at all.
  KeySpec spec = KeySpec("x").label("One").label("Two").on_click([&] { ++first; }).on_click([&] { ++second; });
  KeyButton key(std::move(spec));
  key.click();
  EXPECT_EQ(key.spec().label_text, "Two");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  KeyButton no_handler(KeySpec("n").label("Nothing"));
  no_handler.click();  // hover and travel, but nothing to run
  EXPECT_EQ(no_handler.cursor().shape(), Qt::PointingHandCursor);
}

TEST(KeyButton, AMenuTriggerIsDrawnSelectedWhileOpen) {
  testing::test_app();
  Window w;
  w.key->apply(KeySpec("more").label("More").dropdown_menu_with_anchor(Qt::BottomLeftCorner,
                                                                       [](QMenu& menu) { menu.addAction("Rename"); }));
  EXPECT_FALSE(w.key->drawn_down());
  w.key->click();
  EXPECT_TRUE(w.key->menu_open());
  EXPECT_TRUE(w.key->drawn_down());
  // The lookup relies on the menu being a child of its key.
  QMenu* menu = w.key->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  // Hiding the menu stands for any dismissal; the key must come up at once, without waiting for
  // the event loop.
  menu->hide();
  EXPECT_FALSE(w.key->drawn_down());
}

// A key near the window's lower edge opens its menu above itself, so every entry shows; one
// with room below opens it below.
TEST(KeyButton, AMenuThatWouldRunPastTheWindowOpensAboveItsKey) {
  testing::test_app();
  QWidget top;
  top.resize(400, 600);
  auto* low = new KeyButton(KeySpec("low").label("More").dropdown_menu_with_anchor(Qt::BottomRightCorner, [](QMenu& menu) {
    for (int i = 0; i < 8; ++i) menu.addAction(QStringLiteral("Entry %1").arg(i));
  }), &top);
  auto* high = new KeyButton(KeySpec("high").label("More").dropdown_menu_with_anchor(Qt::BottomRightCorner, [](QMenu& menu) {
    for (int i = 0; i < 8; ++i) menu.addAction(QStringLiteral("Entry %1").arg(i));
  }), &top);
  // In the 600 px high window this key ends at y = 580, leaving 20 px below, too little for eight
  // entries. The other key ends at y = 60 and leaves 540 px.
  low->setGeometry(150, 540, 80, 40);
  high->setGeometry(150, 20, 80, 40);
  top.show();
  (void)QTest::qWaitForWindowExposed(&top);
  // A menu's geometry is in screen coordinates, so the window edge and the key's top are mapped to
  // the screen before comparing.
  const int window_bottom = top.mapToGlobal(QPoint(0, top.height())).y();
  for (KeyButton* key : {low, high}) {
    key->click();
    QMenu* menu = key->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_LE(menu->geometry().bottom(), window_bottom) << key->spec().id;
    const int key_top = key->mapToGlobal(QPoint(0, 0)).y();
    if (key == low) {
      // Being higher than the key by more than half the menu's height shows that the menu really
      // opened upwards and was not just nudged up to fit.
      EXPECT_LT(menu->geometry().top(), key_top - menu->height() / 2);
    } else {
      EXPECT_GT(menu->geometry().top(), key_top);
    }
    menu->hide();
  }
}

}  // namespace
}  // namespace tervane_ui::key
