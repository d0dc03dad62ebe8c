/*
 * Tests the kit's keys, tags, avatars, rows, text and MOTD helpers, fonts, overlays and menus.
 * Text functions are mostly checked against tables of inputs and expected results, while tests
 * that build widgets start the application through `test_app` first. Where a result depends on
 * layout, the test shows a window and runs the event loop by hand before it looks. The overlay
 * tests share a fixture that gives each of them a new window and overlay root, and the font test
 * does its work in a child process.
 */
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/motd.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/rich.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/theme/tokens.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::kit {
namespace {

using SpecTone = theme::spec::Tone;

// The fourth argument of `action` switches the face from white to orange. A ghost key differs in
// both face and size. Only the returned specs are read, so no application is started.
TEST(KitKeys, ActionAndGhost) {
  key::KeySpec plain = action("open", "Open", std::nullopt, false, [] {});
  EXPECT_EQ(plain.face_kind, key::KeyFace::White);
  EXPECT_EQ(plain.key_size, key::KeySize::Regular);
  EXPECT_FALSE(plain.icon_name);
  key::KeySpec main = action("install", "Install", assets::UiIcon::Download, true, [] {});
  EXPECT_EQ(main.face_kind, key::KeyFace::Orange);
  EXPECT_EQ(main.icon_name, assets::UiIcon::Download);
  EXPECT_EQ(main.label_text, "Install");  // an icon never costs the key its label
  key::KeySpec quiet = ghost("edit", "Edit", [] {});
  EXPECT_EQ(quiet.face_kind, key::KeyFace::Bare);
  EXPECT_EQ(quiet.key_size, key::KeySize::Small);
  EXPECT_EQ(quiet.label_text, "Edit");
}

TEST(KitTags, ColoursAndChipWithoutLight) {
  testing::test_app();
  // Size hints depend on the font, so the faces are registered before anything is measured.
  assets::register_fonts();
  Body b = Body::of(SpecTone::Dark);
  EXPECT_EQ(tag_colors(TagKind::Solid, b), (TagColors{b.page, b.ink}));
  EXPECT_EQ(tag_colors(TagKind::Plain, b), (TagColors{b.ink, b.key_grey}));
  EXPECT_EQ(tag_colors(TagKind::Accent, b), (TagColors{b.on_orange, b.orange}));
  Tag tag("1.21.4", TagKind::Plain);
  Chip chip("1.21.4", std::nullopt);
  // A chip without a light must keep no room for one, and so measures exactly like a tag of the
  // same text.
  EXPECT_EQ(chip.sizeHint(), tag.sizeHint());
  EXPECT_EQ(tag.sizeHint().height(), 20);
  Chip lit("alpha", b.danger_text);
  EXPECT_TRUE(lit.has_light());
}

// The hue depends on the case of the name while the letter does not: "steve" and "Steve" give 100
// and 52 degrees but both show "S". An empty name still has a hue but no letter, and "ß" becomes
// the two letters "SS" in upper case.
TEST(KitAvatar, HueAndLetterFromTheNameBytes) {
  testing::test_app();
  struct Case {
    const char* name;
    int hue_degrees;
    const char* letter;
  } cases[] = {{"steve", 100, "S"}, {"Steve", 52, "S"}, {"Alex", 285, "A"}, {"", 61, ""}, {"ßeta", -1, "SS"}};
  for (const Case& c : cases) {
    // A hue of -1 marks a case where only the letter is checked. The others are given in degrees
    // and compared as a fraction of a full turn.
    if (c.hue_degrees >= 0) {
      EXPECT_FLOAT_EQ(avatar_hue(c.name), c.hue_degrees / 360.0f) << c.name;
    }
    EXPECT_EQ(avatar_letter(c.name), c.letter) << c.name;
  }
}

TEST(KitRows, FilterRowClicksRunOneHandlerEach) {
  testing::test_app();
  int toggles = 0;
  int excludes = 0;
  QWidget top;
  auto* row = new FilterRow(
      "license-0", "A very long licence name that does not fit", FilterMark::Included, true, [&] { ++toggles; },
      [&] { ++excludes; }, &top);
  // At 200 px the name cannot fit, which puts the exclude key at risk of being pushed out of the
  // row.
  row->resize(200, 32);
  top.show();
  (void)QTest::qWaitForWindowExposed(&top);
  EXPECT_EQ(row->height(), 32);
  ASSERT_NE(row->exclude_key(), nullptr);
  EXPECT_EQ(row->exclude_key()->objectName(), "license-0-exclude");
  // `right()` of a QRect is its last column inside, so in a row 200 px wide the key may reach
  // column 199.
  EXPECT_LE(row->exclude_key()->geometry().right(), row->width() - 1);
  // The key lies inside the row, so this click must not run the row's own handler too.
  QTest::mouseClick(row->exclude_key(), Qt::LeftButton, {}, row->exclude_key()->rect().center());
  EXPECT_EQ(excludes, 1);
  EXPECT_EQ(toggles, 0);
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(6, 16));
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(excludes, 1);

  Body b = Body::of(SpecTone::Light);
  EXPECT_EQ(FilterRow::exclude_color(FilterMark::Excluded, b), b.danger_text);
  // An unmarked row uses the muted colour with its alpha reduced to 55 percent.
  EXPECT_FLOAT_EQ(FilterRow::exclude_color(FilterMark::Off, b).a, b.muted.a * 0.55f);
  FilterRow offered_not(
      "x", "MIT", FilterMark::Off, false, [] {}, [] {});
  // A row that offers no exclusion answers null here, so callers have to check before using the
  // key.
  EXPECT_EQ(offered_not.exclude_key(), nullptr);

  int picks = 0;
  LedOption option(
      "side-0", "Mods", true, [&] { ++picks; }, &top);
  QTest::mouseClick(&option, Qt::LeftButton, {}, QPoint(3, 10));
  EXPECT_EQ(picks, 1);
}

// A break tag is recognised in either case, with spaces inside and with more than one slash, but a
// closing tag or a longer name is left alone. A stray "<" in front does not hide the tag after it.
// Only the inner break is written, and text without one comes back unchanged, with no outer
// paragraph added.
TEST(KitText, ParagraphBreaks) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"one<br>two", "one</p><p>two"},
      {"one<BR/>two", "one</p><p>two"},
      {"one< bR / >two", "one</p><p>two"},
      {"one<br//>two", "one</p><p>two"},
      {"one</br>two", "one</br>two"},
      {"one<brr>two", "one<brr>two"},
      {"one<b r>two", "one<b r>two"},
      {"<p>one</p>", "<p>one</p>"},
      {"a < b", "a < b"},
      {"<<br>", "<</p><p>"},
      {"", ""},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(paragraph_breaks(c.in), c.out) << c.in;
}

TEST(KitText, ObfuscatedLettersKeepSpacesButCountThem) {
  // The expected letters follow (31 * place + code) % 62 as an index into the alphabet spelled out
  // below. 'a' at place 0 gives 97 % 62 = 35, which is "J", and 'b' at place 1 gives 129 % 62 = 5,
  // which is "f".
  EXPECT_EQ(motd::obfuscated("ab"), "Jf");
  EXPECT_EQ(motd::obfuscated(" a"), " e");
  EXPECT_EQ(motd::obfuscated("ab"), motd::obfuscated("ab"));
  // The leading white space is three bytes long but counts as one place, so 'x' is computed with a
  // single 31.
  EXPECT_EQ(motd::obfuscated("\xE2\x80\x83x"),
            "\xE2\x80\x83" +
                std::string(1, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[(31 + 'x') % 62]));
  // Each character becomes one ASCII letter, whatever its length in bytes.
  EXPECT_EQ(motd::obfuscated("日本").size(), 2u);
}

// Builds spans that differ only in text and boldness; the boldness shows in a comparison whether a
// span kept its own style.
motd::MotdSpans spans(std::initializer_list<std::pair<const char*, bool>> parts) {
  motd::MotdSpans out;
  for (const auto& [text, bold] : parts) {
    tervane_core::worlds::multiplayer::MotdStyle style;
    style.bold = bold;
    out.push_back({text, style});
  }
  return out;
}

TEST(KitMotd, TrimmingWorksAcrossSpans) {
  const struct {
    const char* what;
    motd::MotdSpans line;
    motd::MotdSpans trimmed;
  } cases[] = {
      {"blank spans at both ends go, the visible one keeps its inner space",
       spans({{"", true}, {"  Hello", false}, {"  ", false}}), spans({{"Hello", false}})},
      {"spans between the ends keep their white space",
       spans({{" a ", false}, {" b ", true}, {" c\u2003", false}}), spans({{"a ", false}, {" b ", true}, {" c", false}})},
      {"only white space", spans({{" ", false}, {"\t", true}}), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(motd::trimmed(c.line), c.trimmed) << c.what;

  // A blank first line leaves the second alone shown; a third never moves up.
  const auto motd = motd::Motd::from_legacy("   \nSecond\nThird");
  const auto lines = motd::motd_lines(motd);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], spans({{"Second", false}}));
  // With no visible line the result is null instead of an empty widget, so callers must be ready
  // for that.
  EXPECT_EQ(motd::motd_text(motd::Motd::from_legacy(" \n "), Body::of(SpecTone::Light)), nullptr);
}

TEST(KitMotd, StylesObfuscationAndLegibleColours) {
  // The space stays but takes up place 2, so 'c' is computed at place 3: (93 + 99) % 62 = 6, which
  // is "g".
  EXPECT_EQ(motd::obfuscated("ab c"), "Jf g");
  tervane_core::worlds::multiplayer::MotdStyle hidden;
  hidden.obfuscated = true;
  tervane_core::worlds::multiplayer::MotdStyle black;
  black.color = 0x000000u;
  black.bold = true;
  const motd::MotdSpans line = {{"ab c", hidden}, {"dark", black}};
  for (SpecTone tone : {SpecTone::Light, SpecTone::Dark}) {
    const Body colors = Body::of(tone);
    const motd::StyledLine styled = motd::styled(line, colors);
    EXPECT_EQ(styled.text, QStringLiteral("Jf gdark"));
    ASSERT_EQ(styled.ranges.size(), 2u);
    EXPECT_EQ(styled.ranges[0].color, colors.muted);  // no colour of its own
    // The ranges count in the joined text: the first span fills places 0 to 3, so the second
    // starts at 4.
    EXPECT_EQ(styled.ranges[1].start, 4);
    EXPECT_TRUE(styled.ranges[1].bold);
    // A span's own colour may be shifted to reach a contrast of 4.5 with the page. In the light
    // tone black has to come through unchanged, as the check below shows.
    EXPECT_GE(theme::tokens::contrast(styled.ranges[1].color, colors.page), 4.5f);
    if (tone == SpecTone::Light) {
      EXPECT_EQ(styled.ranges[1].color, Color::rgb(0, 0, 0));
    }
  }
}

// In device pixels the font size is a multiple of 9 in every case: 13.5 * 2 = 27, 18 * 1 = 18, 18
// * 2 = 36 and 9 * 1 = 9. The line is 4/3 of the font size, and a rem of 1 still gives the 9 px
// step.
TEST(KitMotd, PixelFaceSizeFollowsRemAndScale) {
  const struct {
    float rem;
    float scale;
    float font;
    float line;
  } cases[] = {{16, 2, 13.5f, 18}, {16, 1, 18, 24}, {20, 2, 18, 24}, {1, 1, 9, 12}};
  for (const auto& c : cases) {
    const auto size = motd::pixel_size(c.rem, c.scale);
    EXPECT_FLOAT_EQ(size.font, c.font) << c.rem << " @" << c.scale;
    EXPECT_NEAR(size.line, c.line, 1e-4) << c.rem << " @" << c.scale;
  }
}

// In a fresh application, so the faces are not in the font database before the test: a themed
// font made while they are registered beside waits for them, and its text is then set in them
// rather than in a system face it would otherwise resolve to and keep.
TEST(KitFonts, ThemedFontsWaitForFacesRegisteredBeside) {
  // This style runs the test binary anew for the child instead of only forking, so no application,
  // font or thread of an earlier test carries over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The promise holds the registration back, so the font lookup on the other thread must still be
  // waiting after 100 ms. Only then is it released, and the family is read after that; reading it
  // earlier would block for good. The exit code carries both results, since the parent process
  // sees nothing else of the child's checks.
  EXPECT_EXIT(
      {
        testing::test_app();
        std::promise<void> fontconfig_read;
        auto registering =
            assets::register_fonts_beside([ready = fontconfig_read.get_future().share()] { ready.wait(); });
        auto family = std::async(std::launch::async, [] { return QFontInfo(ui_font(14, 500)).family(); });
        const bool waited = family.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout;
        fontconfig_read.set_value();
        const bool set_in_face = family.get() == QStringLiteral("Space Grotesk");
        registering.wait();
        std::exit(waited && set_in_face ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A window of the program's size with its overlay root, shown.
struct KitOverlay : ::testing::Test {
  // The application must exist before the fixture is constructed, because `window` is a widget
  // member and is built before `SetUp` runs.
  static void SetUpTestSuite() { testing::test_app(); }
  void SetUp() override {
    window.resize(1080, 720);
    root = new OverlayRoot(&window);
    window.show();
  }
  QWidget window;
  OverlayRoot* root = nullptr;
};

// A dialog's body is a widget with its own layout: a text that appears in it reaches the
// dialog's layout only once the body has been laid out again, with nobody asking for a refit.
TEST_F(KitOverlay, ADialogGrowsToFitAWrappedTextThatAppearsInItsBody) {
  auto* panel = new DialogPanel("grow-dialog", "Sign in", 460);
  auto* body = new QWidget;
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->addWidget(new QLabel(QStringLiteral("Username")));
  auto* hint = new QLabel(QString(QStringLiteral("The password is only sent to the server you chose. ")).repeated(6));
  hint->setWordWrap(true);
  hint->hide();
  rows->addWidget(hint);
  panel->column()->addWidget(body);
  root->open_dialog(panel);
  // Lets the opening layout finish, so `before` is the settled height without the hidden hint.
  QCoreApplication::processEvents();
  const int before = panel->height();

  hint->show();
  // Two rounds are run because the body is laid out again first and the dialog follows from that.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();

  EXPECT_GT(panel->height(), before);
  // The wrapped text must get the full height it needs at its width, so that no line is cut off.
  EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
  EXPECT_GE(panel->height(), panel->heightForWidth(panel->width()));
  // The dialog must also be centred again and not just grow downwards: at a height of 300 px it
  // would sit at y = (720 - 300) / 2 = 210.
  EXPECT_EQ(panel->y(), (window.height() - panel->height()) / 2);
}

// The veil over a covered dialog is restyled as the panels are laid out: that must not ask for
// another layout, round and round, while two dialogs and a notification are open.
TEST_F(KitOverlay, StackedDialogsAndNotificationsSettle) {
  root->open_dialog(new DialogPanel("below-dialog", "Sign in", 460));
  root->stack_dialog(new DialogPanel("above-dialog", "Add auth server", 420));
  root->show_toast(toast::Toast::error("Couldn't reach the auth server"));
  // These rounds absorb the layouts caused by opening, so that the filter installed later counts
  // only requests that keep coming.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  struct Count : QObject {
    int requests = 0;
    // Returning false passes each event on, so counting does not change how the root behaves.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::LayoutRequest) ++requests;
      return false;
    }
  } count;
  root->installEventFilter(&count);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(count.requests, 0);
  EXPECT_EQ(root->covered_dialogs().size(), 1u);
  EXPECT_EQ(root->notifications().size(), 1u);
}

TEST(KitMenu, TwoGroupsSharedHandlersAndHints) {
  testing::test_app();
  int renamed = 0;
  int removed = 0;
  // Delete is listed first but carries the last flag, which moves it to the end behind a separator
  // of its own. The flag on Copy puts a separator in front of it.
  std::vector<MenuEntry> entries{
      {std::make_shared<std::function<void()>>([&] { ++removed; }), "Delete", std::nullopt, false, true},
      {std::make_shared<std::function<void()>>([&] { ++renamed; }), "Rename", "Give it a new name"},
      {std::make_shared<std::function<void()>>([] {}), "Copy", std::nullopt, true},
      {std::make_shared<std::function<void()>>([] {}), "Salt & Pepper", std::nullopt},
  };
  QMenu menu;
  fill_menu(menu, entries);
  auto actions = menu.actions();
  // Four entries and two separators make six actions.
  ASSERT_EQ(actions.size(), 6);
  EXPECT_EQ(actions[0]->text(), "Rename");
  EXPECT_EQ(actions[0]->toolTip(), "Give it a new name");
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), "Copy");
  // A label's "&" is shown, not taken as a shortcut mark.
  EXPECT_EQ(actions[3]->iconText(), "Salt & Pepper");
  EXPECT_TRUE(actions[4]->isSeparator());
  EXPECT_EQ(actions[5]->text(), "Delete");
  // Triggering the first and the last action shows that each entry kept its own handler through
  // the reordering.
  actions[0]->trigger();
  actions[5]->trigger();
  EXPECT_EQ(renamed, 1);
  EXPECT_EQ(removed, 1);
}

}  // namespace
}  // namespace tervane_ui::kit
