#include "tervane_ui/navigation/bar.hpp"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::navigation {
namespace {

struct EnglishBar : ::testing::Test {
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English);
  }
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }
};

key::KeyButton* key_of(const Bar& bar, const char* id) {
  return dynamic_cast<key::KeyButton*>(bar.findChild<QWidget*>(QString::fromLatin1(id)));
}

void click(key::KeyButton* key) { QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center()); }

TEST(ActivityBadge, ReadsTheCountUpTo99) {
  const std::pair<std::uint32_t, const char*> cases[] = {{0, ""}, {7, "7"}, {99, "99"}, {100, "99+"}, {12345, "99+"}};
  for (auto [count, text] : cases) EXPECT_EQ(ActivityBadge{count}.text(), text) << count;
}

TEST_F(EnglishBar, HintsAreThePlatformsShortcutTexts) {
  EXPECT_EQ(route_hint(Route::Home), "Ctrl+1");
  EXPECT_EQ(route_hint(Route::Accounts), "Ctrl+5");
  EXPECT_EQ(route_hint(Route::Settings), "Ctrl+,");
  EXPECT_EQ(back_hint(), "Ctrl+[");
  EXPECT_EQ(forward_hint(), "Ctrl+]");
}

TEST_F(EnglishBar, DisabledHistoryKeysKeepTheirTooltipsAndDoNothing) {
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  int moves = 0;
  bar.apply(BarSpec{.leading = {.back = [&] { ++moves; }, .forward = [&] { ++moves; }, .title = "Home"}});
  auto* back = key_of(bar, "navigation-back");
  auto* forward = key_of(bar, "navigation-forward");
  ASSERT_TRUE(back && forward);
  EXPECT_EQ(back->toolTip(), QStringLiteral("Back  Ctrl+["));
  EXPECT_EQ(forward->toolTip(), QStringLiteral("Forward  Ctrl+]"));
  click(back);
  click(forward);
  EXPECT_EQ(moves, 0);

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
  for (Route route : route::all_routes) {
    auto* tab = dynamic_cast<key::KeyButton*>(bar.findChild<QWidget*>(QStringLiteral("nav-%1").arg(static_cast<int>(route))));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->spec().is_selected, route == Route::Discover);
    auto* lamp = dynamic_cast<controls::Lamp*>(
        bar.findChild<QWidget*>(QStringLiteral("nav-light-%1").arg(static_cast<int>(route))));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->is_on(), route == Route::Discover);
    click(tab);
  }
  EXPECT_EQ(clicked, std::vector<Route>(route::all_routes.begin(), route::all_routes.end()));
  auto* settings = key_of(bar, "nav-5");
  EXPECT_EQ(settings->toolTip(), QStringLiteral("Settings  Ctrl+,"));

  // Only the Activity tab carries the badge, and only for a count above 0.
  auto badges = bar.findChildren<QWidget*>(QStringLiteral("navigation-activity-badge"));
  ASSERT_EQ(badges.size(), 1);
  EXPECT_EQ(badges[0]->parentWidget(), key_of(bar, "nav-3")->parentWidget());
  EXPECT_FALSE(badges[0]->isHidden());
  bar.apply(BarSpec{.route = Route::Discover, .activity = {0}});
  EXPECT_TRUE(badges[0]->isHidden());
}

TEST_F(EnglishBar, RestartKeyFollowsTheReadyUpdate) {
  Bar bar;
  bar.resize(1280, 100);
  bar.show();
  int restarts = 0;
  bar.apply(BarSpec{});
  auto* restart = key_of(bar, "navigation-update");
  ASSERT_NE(restart, nullptr);
  EXPECT_TRUE(restart->isHidden());

  bar.apply(BarSpec{.leading = {.update = ReadyUpdate{.version = "1.4.0", .restart = [&] { ++restarts; }}}});
  EXPECT_FALSE(restart->isHidden());
  EXPECT_EQ(restart->toolTip(), QStringLiteral("Version 1.4.0 is ready. Restart to update"));
  click(restart);
  EXPECT_EQ(restarts, 1);

  bar.apply(BarSpec{.leading = {.update = ReadyUpdate{.version = "1.4.0", .restart = [&] { ++restarts; },
                                                      .game_running = true}}});
  EXPECT_TRUE(restart->spec().is_disabled);
  EXPECT_EQ(restart->toolTip(),
            QStringLiteral("A game is starting or running. Close it before restarting to update"));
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
  EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
  EXPECT_LE(label->sizeHint().width(), 180);
  EXPECT_EQ(label->toolTip().toStdString(), title);
}

TEST_F(EnglishBar, WideFrom1000Pixels) {
  Bar bar;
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
  QPoint in_capsule = capsule->mapTo(&bar, capsule->rect().center());
  EXPECT_TRUE(bar.mask().contains(in_capsule));
  EXPECT_FALSE(bar.mask().contains(QPoint(bar.width() - 50, in_capsule.y())));  // empty trailing group
}

}  // namespace
}  // namespace tervane_ui::navigation
