/*
 * Builds a `Bar`, hands it specs, resizes, repaints and clicks it, then reads the outcome back
 * from its child widgets and from counters the callbacks raise. Children are found by object name,
 * so those names are part of what is tested: renaming one makes the lookup return null. A typical
 * test sizes and shows the bar, applies a spec, then clicks or grabs it and compares. Language and
 * tone are set outside the bar and shared by the tests, so the fixture sets the language around
 * each test that uses it.
 */
#include "tervane_ui/navigation/bar.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/navigation/choices.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"

namespace tervane_ui::navigation {
namespace {

// Expected texts below are English, so the language is switched before the test body builds a bar,
// and after the test it is set to Simplified Chinese whatever the body left behind.
struct EnglishBar : ::testing::Test {
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English);
  }
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }
};

// The search goes through nested children, so the id is enough at whatever depth the key sits. The
// result is null both when nothing has that id and when the widget found is not a `KeyButton`.
key::KeyButton* key_of(const Bar& bar, const char* id) {
  return dynamic_cast<key::KeyButton*>(bar.findChild<QWidget*>(QString::fromLatin1(id)));
}

// The event goes straight to the key in its own coordinates, past the bar's pointer mask, so a
// working click here says nothing about the mask; OnlyTheChipsTakeThePointer covers that.
void click(key::KeyButton* key) { QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center()); }

// What a person reads in a tooltip: Qt draws a text that looks like markup as markup.
QString read_in_tooltip(const QString& tip) {
  // Plain text must skip the HTML path, which would collapse its spaces: "Back  Ctrl+[" would lose
  // one of its two.
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

TEST(ActivityBadge, ReadsTheCountUpTo99) {
  // 99 and 100 sit on either side of the cut: 99 still reads as a number, 100 is the first to read
  // "99+". Zero gives an empty text, not "0".
  const std::pair<std::uint32_t, const char*> cases[] = {{0, ""}, {7, "7"}, {99, "99"}, {100, "99+"}, {12345, "99+"}};
  for (auto [count, text] : cases) EXPECT_EQ(ActivityBadge{count}.text(), text) << count;
}

TEST_F(EnglishBar, HintsAreThePlatformsShortcutTexts) {
  EXPECT_EQ(route_hint(Route::Home), "Ctrl+1");
  EXPECT_EQ(route_hint(Route::Accounts), "Ctrl+5");
  // Settings takes the comma, not a number that continues the row of tabs.
  EXPECT_EQ(route_hint(Route::Settings), "Ctrl+,");
  EXPECT_EQ(back_hint(), "Ctrl+[");
  EXPECT_EQ(forward_hint(), "Ctrl+]");
}

TEST_F(EnglishBar, DisabledHistoryKeysKeepTheirTooltipsAndDoNothing) {
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  int moves = 0;
  // Both callbacks are set while `can_back` and `can_forward` stay false, so a key that ignored
  // the flags would raise `moves`.
  bar.apply(BarSpec{.leading = {.back = [&] { ++moves; }, .forward = [&] { ++moves; }, .title = "Home"}});
  auto* back = key_of(bar, "navigation-back");
  auto* forward = key_of(bar, "navigation-forward");
  ASSERT_TRUE(back && forward);
  EXPECT_EQ(back->toolTip(), QStringLiteral("Back  Ctrl+["));
  EXPECT_EQ(forward->toolTip(), QStringLiteral("Forward  Ctrl+]"));
  click(back);
  click(forward);
  EXPECT_EQ(moves, 0);

  // A spec replaces the previous one whole, so this one must name the back callback again. The
  // `back` pointer from before is clicked next, which relies on `apply` keeping the same key
  // widgets.
  bar.apply(BarSpec{.leading = {.back = [&] { ++moves; }, .title = "Home", .can_back = true}});
  click(back);
  EXPECT_EQ(moves, 1);
}

TEST_F(EnglishBar, TabsShowTheCurrentRouteAndReportEveryClick) {
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  std::vector<Route> clicked;
  bar.apply(BarSpec{.route = Route::Discover, .activity = {12345}, .on_route = [&](Route r) { clicked.push_back(r); }});
  // Object names carry the route's enum value, as in "nav-3". The clicks in this loop only report:
  // no new spec is applied, so Discover must stay selected and lit through all passes.
  for (Route route : route::all_routes) {
    auto* tab =
        dynamic_cast<key::KeyButton*>(bar.findChild<QWidget*>(QStringLiteral("nav-%1").arg(static_cast<int>(route))));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->spec().is_selected, route == Route::Discover);
    auto* lamp = dynamic_cast<controls::Lamp*>(
        bar.findChild<QWidget*>(QStringLiteral("nav-light-%1").arg(static_cast<int>(route))));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->is_on(), route == Route::Discover);
    click(tab);
  }
  // One report per click, in the order clicked; a tab that reported twice or sent another tab's
  // route would break the equality.
  EXPECT_EQ(clicked, std::vector<Route>(route::all_routes.begin(), route::all_routes.end()));
  auto* settings = key_of(bar, "nav-5");
  EXPECT_EQ(settings->toolTip(), QStringLiteral("Settings  Ctrl+,"));

  // Only the Activity tab carries the badge, and only for a count above 0.
  auto badges = bar.findChildren<QWidget*>(QStringLiteral("navigation-activity-badge"));
  ASSERT_EQ(badges.size(), 1);
  // The badge is a sibling of the Activity tab's key, under the same parent, rather than a child
  // of the key.
  EXPECT_EQ(badges[0]->parentWidget(), key_of(bar, "nav-3")->parentWidget());
  EXPECT_FALSE(badges[0]->isHidden());
  // Back to 0, the same badge widget is hidden rather than removed, so the pointer found above
  // still holds.
  bar.apply(BarSpec{.route = Route::Discover, .activity = {0}});
  EXPECT_TRUE(badges[0]->isHidden());
}

TEST_F(EnglishBar, RestartKeyFollowsTheReadyUpdate) {
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  int restarts = 0;
  bar.apply(BarSpec{});
  // Without an update the key exists but is hidden, which lets the later specs be checked on this
  // one pointer.
  auto* restart = key_of(bar, "navigation-update");
  ASSERT_NE(restart, nullptr);
  EXPECT_TRUE(restart->isHidden());

  bar.apply(BarSpec{.leading = {.update = ReadyUpdate{.version = "1.4.0", .restart = [&] { ++restarts; }}}});
  EXPECT_FALSE(restart->isHidden());
  EXPECT_EQ(restart->toolTip(), QStringLiteral("Version 1.4.0 is ready. Restart to update"));
  click(restart);
  EXPECT_EQ(restarts, 1);

  // The restart callback is still given here, so an unchanged count of 1 shows that the disabled
  // key swallowed the click.
  bar.apply(BarSpec{
      .leading = {.update = ReadyUpdate{.version = "1.4.0", .restart = [&] { ++restarts; }, .game_running = true}}});
  EXPECT_TRUE(restart->spec().is_disabled);
  EXPECT_EQ(restart->toolTip(), QStringLiteral("A game is starting or running. Close it before restarting to update"));
  click(restart);
  EXPECT_EQ(restarts, 1);
}

TEST_F(EnglishBar, LongTitleIsCutWithAnEllipsisAndShownWholeInItsTooltip) {
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  const std::string title = "A very long instance name that never fits the navigation bar at all";
  bar.apply(BarSpec{.leading = {.title = title}});
  auto* label = bar.findChild<QLabel*>(QStringLiteral("navigation-title"));
  ASSERT_NE(label, nullptr);
  // The cut is made in the label's own text, ending in the single character U+2026 rather than
  // three dots, so the full title is left to the tooltip.
  EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
  EXPECT_LE(label->sizeHint().width(), 180);
  EXPECT_EQ(label->toolTip().toStdString(), title);
}

TEST_F(EnglishBar, ALanguageSwitchReachesTheTooltipsAtTheNextPaint) {
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  bar.apply(BarSpec{});
  auto* back = key_of(bar, "navigation-back");
  EXPECT_EQ(back->toolTip(), QStringLiteral("Back  Ctrl+["));
  i18n::apply_language(i18n::Language::SimplifiedChinese);
  // No spec is applied after the switch; `grab` renders the bar and so runs its paint, where the
  // new language is noticed. Events are then processed so that work posted from that paint is done
  // before the tooltip is read.
  bar.grab();
  QCoreApplication::processEvents();
  EXPECT_EQ(back->toolTip(), QStringLiteral("后退  Ctrl+["));
}

// A tone switch on Settings redraws the window: the location's label takes the new tone's ink
// at that paint, not at the next navigation.
TEST_F(EnglishBar, AToneSwitchReachesTheTitlesInkAtTheNextPaint) {
  // Starts from a known tone, so that the switch to Dark below is a real change.
  testing::use_tone(theme::spec::Tone::Light);
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  bar.apply(BarSpec{.leading = {.title = "Settings"}});
  auto* label = bar.findChild<QLabel*>(QStringLiteral("navigation-title"));
  ASSERT_NE(label, nullptr);
  const QColor light = label->palette().color(QPalette::WindowText);
  EXPECT_EQ(light, kit::qcolor(kit::body().ink));
  testing::use_tone(theme::spec::Tone::Dark);
  bar.grab();
  QCoreApplication::processEvents();
  // `kit::body()` is asked again after the switch, so this compares with the Dark ink. The next
  // check rules out a pass in which the ink never changed at all.
  EXPECT_EQ(label->palette().color(QPalette::WindowText), kit::qcolor(kit::body().ink));
  EXPECT_NE(label->palette().color(QPalette::WindowText), light);
  kit::use_context(nullptr);
}

TEST_F(EnglishBar, WideFrom1000Pixels) {
  Bar bar;
  // `wide()` looks only at the current width, so the bar needs neither showing nor a spec; 999 and
  // 1000 are the two sides of `wide_from_px`.
  bar.resize(999, 100);
  EXPECT_FALSE(bar.wide());
  bar.resize(1000, 100);
  EXPECT_TRUE(bar.wide());
}

TEST_F(EnglishBar, OnlyTheChipsTakeThePointer) {
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  bar.apply(BarSpec{});
  auto* capsule = bar.findChild<QWidget*>(QStringLiteral("global-navigation-capsule"));
  ASSERT_NE(capsule, nullptr);
  // The mask is in the bar's coordinates, so the capsule's centre is mapped into them first.
  QPoint in_capsule = capsule->mapTo(&bar, capsule->rect().center());
  EXPECT_TRUE(bar.mask().contains(in_capsule));
  // The spec has neither account nor game, so at x = 1230, level with the capsule, there is no
  // chip and the pointer belongs to the page beneath.
  EXPECT_FALSE(bar.mask().contains(QPoint(bar.width() - 50, in_capsule.y())));  // empty trailing group
}

// The returned `pick` keeps a reference to `picked`, so that vector must outlive each click made
// through the spec. Beta, at index 1, is the current game, and Delta's loader 7 lies outside the
// known values 0 to 4.
CurrentInstance eight_games(std::vector<std::string>& picked) {
  CurrentInstance games;
  const std::tuple<const char*, const char*, std::uint8_t> rows[] = {
      {"Alpha", "1.20.1", 1},   {"Beta", "1.19.2", 2}, {"Gamma", "1.21", 0}, {"Delta", "1.18", 7},
      {"Epsilon", "1.20.4", 3}, {"Zeta", "1.16.5", 2}, {"Eta", "1.12.2", 2}, {"Theta", "1.8.9", 0}};
  for (auto [name, version, loader] : rows) {
    games.choices.push_back({.id = std::string("id-") + name, .name = name, .version = version, .loader = loader});
  }
  games.current = games.choices[1];
  games.pick = [&picked](const std::string& id) { picked.push_back(id); };
  return games;
}

// The window's first frame is painted as its first resize, or the live feed's first news, leave
// the bar, before any posted layout request is taken: the zones are laid out whole at once.
TEST_F(EnglishBar, ZonesThatWidenOrArriveBeforeTheFirstFrameAreLaidOutWhole) {
  Bar bar;
  bar.apply(BarSpec{.account = CurrentAccount{.choices = {}, .add = [] {}}, .instance = std::nullopt});
  bar.resize(640, 100);
  bar.show();
  QCoreApplication::processEvents();
  // Checks each visible empty-zone key for its full wanted width and its chip's centre for being
  // inside the mask. A hidden zone is skipped, so the caller has to make sure the zone it cares
  // about is visible.
  const auto whole = [&bar](const char* when) {
    for (const char* id : {"navigation-account-empty", "navigation-instance-empty"}) {
      auto* key = key_of(bar, id);
      ASSERT_NE(key, nullptr) << id;
      if (!key->isVisibleTo(&bar)) continue;
      EXPECT_GE(key->width(), key->sizeHint().width()) << id << " " << when;
      QWidget* chip = key->parentWidget();
      EXPECT_TRUE(bar.mask().contains(QRect(chip->mapTo(&bar, QPoint(0, 0)), chip->size()).center()))
          << id << " " << when;
    }
  };
  // Crosses from the narrow to the wide form. Events must not be processed between this and the
  // check, or a posted layout request would be served and hide a zone laid out too late.
  bar.resize(1080, 100);
  whole("widened");
  bar.apply(BarSpec{.account = CurrentAccount{.choices = {}, .add = [] {}}, .instance = CurrentInstance{}});
  // Without this, a game zone that stayed hidden would be skipped by `whole` and the test would
  // pass.
  EXPECT_TRUE(key_of(bar, "navigation-instance-empty")->isVisibleTo(&bar));
  whole("game zone arrived");
}

TEST_F(EnglishBar, EmptyZonesTakeTheirNarrowAndWideForms) {
  Bar bar;
  int adds = 0;
  int creates = 0;
  // Steve is a choice but not the current one, so the zone must still take its empty form instead
  // of showing the trigger.
  CurrentAccount nobody{.choices = {{.id = "a", .name = "Steve", .current = false}}, .add = [&] { ++adds; }};
  for (int width : {999, 1000}) {
    bar.resize(width, 100);
    bar.show();
    bar.apply(BarSpec{.account = nobody, .instance = CurrentInstance{.create = [&] { ++creates; }}});
    EXPECT_TRUE(key_of(bar, "navigation-account-trigger")->isHidden()) << "no current account";
    auto* account = key_of(bar, "navigation-account-empty");
    auto* game = key_of(bar, "navigation-instance-empty");
    ASSERT_TRUE(account && game);
    const bool wide = width >= 1000;
    // A missing label and an empty one count alike. In the narrow form the words dropped from the
    // key open its tooltip instead: "No game yet" moves in front of "Create one in the Library".
    EXPECT_EQ(account->spec().label_text.value_or(""), wide ? "Add account" : "") << width;
    EXPECT_EQ(account->toolTip().toStdString(),
              wide ? "Add an offline account to play" : "No account yet. Add an offline account to play");
    EXPECT_EQ(game->spec().label_text.value_or(""), wide ? "No game yet" : "") << width;
    EXPECT_EQ(game->toolTip().toStdString(),
              wide ? "Create one in the Library" : "No game yet. Create one in the Library");
    click(account);
    click(game);
  }
  EXPECT_EQ(adds, 2);
  EXPECT_EQ(creates, 2);
}

TEST_F(EnglishBar, GameListFiltersPicksOnEnterAndReopensWhole) {
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  std::vector<std::string> picked;
  bar.apply(BarSpec{.instance = eight_games(picked)});
  auto* trigger = key_of(bar, "navigation-instance-trigger");
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->toolTip(), QStringLiteral("Current game: Beta. Launches and installs use it"));
  click(trigger);
  auto* list = dynamic_cast<ChoicePopover*>(bar.findChild<QWidget*>(QStringLiteral("navigation-instance-popover")));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isVisible());
  EXPECT_TRUE(trigger->spec().is_selected) << "drawn selected while open";
  EXPECT_EQ(list->list().selected, 1u);
  // An item's text is name, version and loader joined by spaces, and the search below works on
  // these parts.
  EXPECT_EQ(list->list().items[3], "Delta 1.18 Quilt") << "loader 7 reads Quilt";
  EXPECT_EQ(list->list().items[2], "Gamma 1.21 Vanilla");

  // Both words must match, in any order and case: "Alpha 1.20.1 Fabric" has them, while Epsilon
  // has 1.20 but runs NeoForge. `shown` gives indices into the full item list, so Alpha is 0.
  list->search()->setText(QStringLiteral("fab 1.20"));
  EXPECT_EQ(list->shown(), std::vector<std::size_t>{0});
  QTest::keyClick(list->search(), Qt::Key_Return);
  EXPECT_EQ(picked, std::vector<std::string>{"id-Alpha"});
  EXPECT_FALSE(list->isVisible());
  EXPECT_FALSE(trigger->spec().is_selected);

  click(trigger);
  // Reopening clears the old query; otherwise the list would come back with Alpha alone.
  EXPECT_TRUE(list->search()->text().isEmpty());
  EXPECT_EQ(list->shown().size(), 8u);
}

// The trigger redraws the bar as its list opens and closes, which makes the list's rows and foot
// line anew while the list is shown: opened a second time, it still shows both accounts whole,
// without a scroll bar, and its account details line.
TEST_F(EnglishBar, AccountListOpenedAgainShowsEveryAccountWhole) {
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  CurrentAccount accounts{.choices = {{.id = "a", .name = "Steve", .detail = "Offline", .current = true},
                                      {.id = "b", .name = "Alex", .detail = "Offline"}},
                          .manage = [] {}};
  bar.apply(BarSpec{.account = accounts});
  auto* trigger = key_of(bar, "navigation-account-trigger");
  ASSERT_NE(trigger, nullptr);
  for (int opening = 0; opening < 2; ++opening) {
    click(trigger);
    // Lets pending layout work finish, so the geometry below is the settled one.
    QCoreApplication::processEvents();
    auto* list = dynamic_cast<ChoicePopover*>(bar.findChild<QWidget*>(QStringLiteral("navigation-account-popover")));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    auto* scroll = list->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // A maximum of 0 means the rows fit the viewport and there is nothing to scroll.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "opening " << opening;
    const QRect shown = scroll->viewport()->rect();
    for (const char* row : {"navigation-account-choice-0", "navigation-account-choice-1"}) {
      // Looked up anew at each opening, because redrawing replaces the rows and a pointer kept
      // from the first pass could dangle.
      auto* widget = list->findChild<QWidget*>(QString::fromLatin1(row));
      ASSERT_NE(widget, nullptr) << row;
      EXPECT_TRUE(shown.contains(QRect(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size())))
          << row << " at opening " << opening;
    }
    auto* foot = list->findChild<QWidget*>(QStringLiteral("navigation-account-manage"));
    ASSERT_NE(foot, nullptr);
    EXPECT_TRUE(foot->isVisible());
    // The foot line's bottom edge, in the list's coordinates, must not fall below the list, where
    // it would be clipped.
    EXPECT_LE(foot->mapTo(list, QPoint(0, foot->height())).y(), list->height());
    list->close();
    QCoreApplication::processEvents();
  }
}

TEST_F(EnglishBar, CurrentGameMissingFromTheChoicesKeepsItsTriggerWithoutAMarkedRow) {
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  std::vector<std::string> picked;
  CurrentInstance games = eight_games(picked);
  // No choice has the id "elsewhere". The trigger depends on there being a current game, the
  // marked row on finding that game among the choices, so only the row is lost.
  games.current = InstanceChoice{.id = "elsewhere", .name = "Lost"};
  bar.apply(BarSpec{.instance = games});
  EXPECT_FALSE(key_of(bar, "navigation-instance-trigger")->isHidden());
  // Found without a click, since the list is made when its first choices are applied.
  auto* list = dynamic_cast<ChoicePopover*>(bar.findChild<QWidget*>(QStringLiteral("navigation-instance-popover")));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->list().selected, std::nullopt);
}

// Player, game and server names come from outside: markup in them is shown, not obeyed.
TEST_F(EnglishBar, NamesThatLookLikeMarkupAreShownAsTyped) {
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  const std::string game = "<b>Sky</b>";
  const std::string player = "<i>Alex</i>";
  const std::string server = "<u>Skins</u>";
  CurrentInstance games{.choices = {{.id = "g", .name = game, .version = "1.21"}}};
  games.current = games.choices[0];
  CurrentAccount accounts{.choices = {{.id = "a", .name = player, .detail = server, .current = true}}};
  bar.apply(BarSpec{.leading = {.title = game}, .account = accounts, .instance = games});
  for (const std::string& name : {game, player, server}) {
    // Counts the labels showing exactly this name, so the format check cannot pass merely because
    // no label matched.
    int shown = 0;
    for (const QLabel* label : bar.findChildren<QLabel*>()) {
      if (label->text() != QString::fromStdString(name)) continue;
      ++shown;
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << name << " in " << label->objectName().toStdString();
    }
    EXPECT_GT(shown, 0) << name;
  }
  // Compared as a reader sees it: a raw "<b>Sky</b>" in the tooltip would be rendered and read
  // back as "Sky".
  EXPECT_EQ(read_in_tooltip(bar.findChild<QLabel*>(QStringLiteral("navigation-title"))->toolTip()).toStdString(), game);
}

}  // namespace
}  // namespace tervane_ui::navigation
