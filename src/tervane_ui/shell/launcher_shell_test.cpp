/*
 * Drives a LauncherShell from outside, by key presses, mouse clicks, controller events and direct
 * navigation calls, and reads the outcome from its navigation history, page area, bar and
 * counters. Each test calls testing::test_app() before it makes a widget, since Qt widgets need an
 * application object, and then builds its own shell, so history and counters start fresh. The
 * posted toasts and the interface language are not held by a shell: tests that touch them clear or
 * set them themselves. Work the shell defers to a later turn of the event loop is seen only after
 * processEvents().
 */
#include "tervane_ui/shell/launcher_shell.hpp"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "tervane_ui/features/settings/event.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/live/update.hpp"
#include "tervane_ui/navigation/bar.hpp"
#include "tervane_ui/placeholders/placeholders.hpp"
#include "tervane_ui/shell/quit.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::shell {
namespace {

// Reduces the back stack to its routes, oldest first, so a test can compare it with a plain list:
// Home, then Library, then Discover gives {Home, Library}. The place shown now is not part of it.
std::vector<Route> back_routes(const LauncherShell& shell) {
  std::vector<Route> routes;
  for (const auto& location : shell.navigation().history().back_stack()) routes.push_back(location.route);
  return routes;
}

// Sends a press and a release straight to the widget. Control is the default modifier because the
// shell's shortcuts need it; pass Qt::NoModifier to check that a bare key does nothing.
void press(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
  QTest::keyClick(&widget, key, modifiers);
}

// Runs one shell through a chain of keys and checks the shown route and the whole back stack after
// each, so an unwanted or missing history entry shows up at the step that caused it.
TEST(LauncherShell, ShortcutsMoveBetweenTabsAndThroughTheHistory) {
  testing::test_app();
  LauncherShell shell;
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Route shown;
    std::vector<Route> back;
  };
  using enum Route;
  // The rows depend on their order, as each starts where the one before it ended. Ctrl+1 from
  // Settings adds Settings to the back stack instead of rewinding to the old Home entry, giving
  // six entries; each Ctrl+[ then takes one off the end, 6 to 5 to 4, and Ctrl+] puts Accounts
  // back.
  const Step steps[] = {
      {Qt::Key_2, Qt::ControlModifier, Library, {Home}},
      {Qt::Key_2, Qt::ControlModifier, Library, {Home}},  // the tab already shown: no entry
      {Qt::Key_3, Qt::ControlModifier, Discover, {Home, Library}},
      {Qt::Key_4, Qt::ControlModifier, Activity, {Home, Library, Discover}},
      {Qt::Key_5, Qt::ControlModifier, Accounts, {Home, Library, Discover, Activity}},
      {Qt::Key_Comma, Qt::ControlModifier, Settings, {Home, Library, Discover, Activity, Accounts}},
      {Qt::Key_1, Qt::ControlModifier, Home, {Home, Library, Discover, Activity, Accounts, Settings}},
      {Qt::Key_BracketLeft, Qt::ControlModifier, Settings, {Home, Library, Discover, Activity, Accounts}},
      {Qt::Key_BracketLeft, Qt::ControlModifier, Accounts, {Home, Library, Discover, Activity}},
      {Qt::Key_BracketRight, Qt::ControlModifier, Settings, {Home, Library, Discover, Activity, Accounts}},
      // Without the command key, digits from 6 up and escape on a tab, nothing moves.
      {Qt::Key_1, Qt::NoModifier, Settings, {Home, Library, Discover, Activity, Accounts}},
      {Qt::Key_BracketLeft, Qt::NoModifier, Settings, {Home, Library, Discover, Activity, Accounts}},
      {Qt::Key_6, Qt::ControlModifier, Settings, {Home, Library, Discover, Activity, Accounts}},
      {Qt::Key_Escape, Qt::NoModifier, Settings, {Home, Library, Discover, Activity, Accounts}},
  };
  // The route alone would not prove that the page area followed, so each step also identifies the
  // widget that page() returns, mostly by its object name.
  for (const auto& step : steps) {
    press(shell, step.key, step.modifiers);
    EXPECT_EQ(shell.navigation().route(), step.shown) << QTest::toString(QKeySequence(step.key)) << " "
                                                      << static_cast<int>(step.shown);
    EXPECT_EQ(back_routes(shell), step.back);
    if (step.shown == Home) {
      EXPECT_EQ(shell.page(), &shell.home_page());  // Home draws its own page, never a placeholder
      continue;
    }
    if (step.shown == Route::Library) {
      EXPECT_EQ(shell.page()->objectName(), "live-library-drop");  // the library's own page
      continue;
    }
    if (step.shown == Route::Activity) {
      EXPECT_EQ(shell.page()->objectName(), "live-activity");  // the page exists
      continue;
    }
    if (step.shown == Route::Accounts) {
      EXPECT_EQ(shell.page()->objectName(), "live-accounts-page");
      continue;
    }
    if (step.shown == Route::Settings) {
      EXPECT_EQ(shell.page()->objectName(), "settings-page");
      continue;
    }
    if (step.shown == Route::Discover) {
      EXPECT_EQ(shell.page()->objectName(), "live-discover");
      continue;
    }
    auto* placeholder = shell.page()->findChild<placeholders::Placeholder*>();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->route(), step.shown);
  }
  // Forward to the last place, then forward at the end of the list changes nothing.
  press(shell, Qt::Key_BracketRight);
  EXPECT_EQ(shell.navigation().route(), Route::Home);
  EXPECT_TRUE(shell.navigation().history().forward_stack().empty());
  press(shell, Qt::Key_BracketRight);
  EXPECT_EQ(shell.navigation().route(), Route::Home);
  // The five places behind Settings plus Settings itself, recorded by the step forward to Home.
  // The second press at the end of the list must not add a seventh.
  EXPECT_EQ(shell.navigation().history().back_stack().size(), 6u);
}

// Counts what the controllers are told as the route changes, separating work done once from work
// repeated on a later visit.
TEST(LauncherShell, MovesReachTheControllers) {
  testing::test_app();
  LauncherShell shell;
  shell.navigation().select_route(Route::Settings);
  shell.navigation().select_route(Route::Discover);
  shell.navigation().select_route(Route::Library);
  EXPECT_EQ(shell.settings().loads(), 1);
  EXPECT_EQ(shell.discover().times_shown(), 1);
  // Three moves give three, though only the last one started on the Discover tab: the count
  // follows moves, not departures from Discover.
  EXPECT_EQ(shell.discover().times_left(), 3);
  EXPECT_EQ(shell.list_reloads(), 1u);
  // Back to a tab with live lists reloads them; back to Settings does not load it again.
  shell.navigation().back();  // Discover
  shell.navigation().back();  // Settings
  shell.navigation().forward();  // Discover
  shell.navigation().forward();  // Library
  // The four moves through Discover, Settings, Discover and Library add a single reload, 1 to 2; a
  // reload on every move would give 5.
  EXPECT_EQ(shell.list_reloads(), 2u);
  EXPECT_EQ(shell.settings().loads(), 1);
}

TEST(LauncherShell, HandsTheWorkerToEveryController) {
  testing::test_app();
  LauncherShell shell;
  EXPECT_FALSE(shell.library().has_worker());
  // Comparing the shared pool pointer shows that each controller got this very worker and not an
  // equal one. The service and timers can stay null because the test starts no work.
  auto pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 1});
  shell.with_worker(runtime::Worker{.pool = pool, .service = nullptr, .timers = nullptr});
  for (features::Feature* feature : std::initializer_list<features::Feature*>{
           &shell.discover(), &shell.new_game(), &shell.library(), &shell.activity(), &shell.settings(),
           &shell.accounts(), &shell.game(), &shell.launch()}) {
    EXPECT_EQ(feature->worker().pool, pool);
  }
  EXPECT_EQ(shell.worker().pool, pool);
}

// Separates the two kinds of settings events: plug-in and list changes are handled inside the
// shell, while the other three must reach the application's callback in the order they were sent.
TEST(LauncherShell, AnswersSettingsEventsAndPassesTheApplicationsOnward) {
  testing::test_app();
  using Event = features::settings::SettingsEvent;
  LauncherShell shell;
  std::vector<std::size_t> application;
  shell.with_settings_events([&](const Event& event) { application.push_back(event.value.index()); });
  ASSERT_TRUE(shell.open_game("a", std::nullopt, nullptr));
  ASSERT_TRUE(shell.open_game("b", std::nullopt, nullptr));  // "a" stays held by the history
  // Gives both pages the same two tabs beforehand, so the plug-in event has something to remove on
  // the shown page and on the one held only by the history.
  for (const char* game : {"a", "b"}) shell.game_page(game)->view().plugin_tabs_arrived({{"map", {}}, {"studio", {}}}, nullptr);

  auto plugin = [](const std::string& id, tervane_core::plugins::PluginStatus::Kind kind) {
    tervane_core::plugins::PluginInfo info;
    info.manifest.id = id;
    info.status.kind = kind;
    return info;
  };
  using Kind = tervane_core::plugins::PluginStatus::Kind;
  const auto reloads = shell.list_reloads();
  // Only an Enabled status counts: "map" keeps its tab, the Disabled "studio" loses its own, and
  // the Failed "other", which never had a tab, must not gain one.
  shell.settings().on_event(Event{Event::PluginsChanged{{plugin("map", Kind::Enabled), plugin("studio", Kind::Disabled),
                                                         plugin("other", Kind::Failed)}}});
  for (const char* game : {"a", "b"}) {
    EXPECT_EQ(shell.game_page(game)->view().plugin_tabs(), (std::vector<instance_detail::PluginTab>{{"map", {}}})) << game;
  }
  shell.settings().on_event(Event{Event::ListsChanged{}});
  EXPECT_EQ(shell.list_reloads(), reloads + 1);

  shell.settings().on_event(Event{Event::PreferencesSaved{}});
  shell.settings().on_event(Event{Event::AutoUpdateChanged{true}});
  shell.settings().on_event(Event{Event::CheckForUpdates{}});
  // The numbers are positions of the alternatives in the event's variant, so reordering them
  // changes this expectation. The two events sent earlier must not appear here.
  EXPECT_EQ(application, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(shell.list_reloads(), reloads + 1);
}

TEST(LauncherShell, FiftyOneVisitsKeepFifty) {
  testing::test_app();
  LauncherShell shell;
  // Alternates tabs because choosing the tab already shown records nothing. Starting from Home, i
  // = 0 goes to Library, so all 51 visits are real moves and the places left run Home, Library,
  // Home and so on.
  for (int i = 0; i < 51; ++i) shell.navigation().select_route(i % 2 == 0 ? Route::Library : Route::Home);
  const auto& back = shell.navigation().history().back_stack();
  ASSERT_EQ(back.size(), 50u);
  EXPECT_EQ(back.front().route, Route::Library);  // the first visit (Home) slid out
}

// The shortcut belongs to the application and not to one window, so it is tried on the shell and
// on a plain widget. The running count shows that each accepted key fires once, and that a bare Q
// or an added Shift fires nothing.
TEST(Quit, CtrlQQuitsFromAnyWindow) {
  auto& app = testing::test_app();
  int quits = 0;
  QAction* action = install_quit(app, [&] { ++quits; });
  EXPECT_EQ(action->objectName(), "tervane::Quit");
  LauncherShell main;
  QWidget second;
  main.show();
  second.show();
  QTest::keyClick(&second, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits, 1);
  QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits, 2);
  QTest::keyClick(&second, Qt::Key_Q, Qt::NoModifier);
  QTest::keyClick(&second, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(quits, 2);
  action->trigger();  // the menu item
  EXPECT_EQ(quits, 3);
  delete action;  // its key filter goes with it
  QTest::keyClick(&second, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits, 3);
}

TEST(LauncherShell, ShowsToastsPostedBeforeItsWindowWasShown) {
  testing::test_app();
  // Empties the list first, as toasts posted by earlier tests in the same process would otherwise
  // be counted here.
  toast::posted().take_all();
  toast::post(toast::Toast::info("hello"));
  QWidget window;
  auto* shell = new LauncherShell(&window);
  auto* root = new kit::OverlayRoot(&window);
  window.show();
  // Toasts are shown after the current event, so the loop has to turn once before the overlay
  // holds the message.
  QCoreApplication::processEvents();
  ASSERT_EQ(root->notifications().size(), 1u);
  EXPECT_EQ(root->notifications()[0]->toast().message, "hello");
  // The toast has been moved out of the shared list, so it cannot be shown a second time.
  EXPECT_TRUE(toast::posted().toasts().empty());
  (void)shell;
}

// Only a downloaded update waiting to be installed offers the restart; pressing it asks the
// application to apply it.
TEST(LauncherShell, TheBarOffersARestartOnlyForAReadyUpdate) {
  testing::test_app();
  QWidget window;
  auto* shell = new LauncherShell(&window);
  window.resize(1280, 800);
  shell->resize(1280, 800);
  window.show();
  std::vector<std::size_t> application;
  shell->with_live([&](const live::LiveIntent& intent, QWidget*) { application.push_back(intent.index()); });
  auto* restart = dynamic_cast<key::KeyButton*>(shell->bar().findChild<QWidget*>(QStringLiteral("navigation-update")));
  ASSERT_NE(restart, nullptr);
  using Kind = live::UpdateStatus::Kind;
  for (Kind kind : {Kind::Checking, Kind::Downloading, Kind::Installing, Kind::UpToDate, Kind::Failed}) {
    shell->set_update_status({.kind = kind, .text = "0.3.0", .restriction = {}});
    // isHidden() reads the key's own state; isVisible() would also depend on whether its parents
    // are shown.
    EXPECT_TRUE(restart->isHidden()) << static_cast<int>(kind);
  }
  shell->set_update_status({.kind = Kind::UpdateReady, .text = "0.3.0", .restriction = {}});
  ASSERT_FALSE(restart->isHidden());
  EXPECT_FALSE(restart->spec().is_disabled);
  QCoreApplication::processEvents();
  QTest::mouseClick(restart, Qt::LeftButton, {}, restart->rect().center());
  EXPECT_EQ(application, (std::vector<std::size_t>{live::LiveIntent(live::intent::ApplyUpdate{}).index()}));
}

TEST(LauncherShell, BarTabsAndHistoryKeysMoveTheShell) {
  testing::test_app();
  LauncherShell shell;
  shell.resize(1280, 800);
  shell.show();
  auto* bar = &shell.bar();
  // Finds a bar key by object name and clicks its centre. A failed ASSERT_NE leaves only this
  // lambda, and the test itself goes on.
  auto click = [&](const QString& id) {
    auto* key = dynamic_cast<key::KeyButton*>(bar->findChild<QWidget*>(id));
    ASSERT_NE(key, nullptr) << id.toStdString();
    QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
  };
  EXPECT_FALSE(bar->spec().leading.can_back);
  // The tab ids count from zero while the shortcuts count from one: nav-1 is Library (Ctrl+2) and
  // nav-4 is Accounts (Ctrl+5).
  click(QStringLiteral("nav-1"));
  click(QStringLiteral("nav-4"));
  EXPECT_EQ(shell.navigation().route(), Route::Accounts);
  EXPECT_EQ(back_routes(shell), (std::vector<Route>{Route::Home, Route::Library}));
  EXPECT_EQ(bar->spec().route, Route::Accounts);
  EXPECT_EQ(bar->spec().leading.title, route::label(Route::Accounts));
  EXPECT_TRUE(bar->spec().leading.can_back);
  EXPECT_FALSE(bar->spec().leading.can_forward);

  click(QStringLiteral("navigation-back"));
  EXPECT_EQ(shell.navigation().route(), Route::Library);
  EXPECT_TRUE(bar->spec().leading.can_forward);
  click(QStringLiteral("navigation-forward"));
  EXPECT_EQ(shell.navigation().route(), Route::Accounts);

  // The chips' lower edge stands 22 px over the window's.
  auto* capsule = dynamic_cast<navigation::Chip*>(bar->findChild<QWidget*>(QStringLiteral("global-navigation-capsule")));
  ASSERT_NE(capsule, nullptr);
  // panel() is in the chip's own coordinates, so it is moved into the shell's before being
  // compared with the shell's size.
  QRect panel = capsule->panel().translated(capsule->mapTo(&shell, QPoint(0, 0)));
  // QRect::bottom() is the last row inside the rectangle, hence the - 1: in a shell 800 px high
  // the last row is 799, and a gap of 22 puts the panel's bottom at 777.
  EXPECT_EQ(shell.height() - 1 - panel.bottom(), navigation::bottom_gap_px);
  // After a language switch the next paint gives the title in the new language.
  i18n::apply_language(i18n::Language::English);
  // grab() paints the shell at once, which is when the bar notices the new language; the turn of
  // the event loop after it lets anything queued by that paint finish.
  shell.grab();
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->spec().leading.title, "Accounts");
  i18n::apply_language(i18n::Language::SimplifiedChinese);
  // QRect::center() is a whole pixel, so an even width cannot hit 640 exactly in a 1280 px shell;
  // the tolerance of 1 absorbs that rounding.
  EXPECT_NEAR(panel.center().x(), shell.width() / 2.0, 1) << "the capsule stays centred";
}

}  // namespace
}  // namespace tervane_ui::shell
