/*
 * Drives a real LauncherShell inside a plain window and checks what a game's page and its host do
 * to navigation, history and dialogs. Most tests open pages by name with no worker behind them;
 * the export test alone sets up a service and a worker. Expectations compare the shown location,
 * the back and forward lists and the count of list reloads.
 */
#include "tervane_ui/shell/game_host.hpp"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "tervane_core/library/library.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/settings_dialog/export_form.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::shell {
namespace {

// Several rounds leave room for events that are queued while earlier ones are handled.
void pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST(GameHost, ThePagesOwnRequestKeepsOnlyTheNewest) {
  testing::test_app();
  QWidget window;
  // The window owns the shell as its child, so the tests never delete it.
  auto* shell = new LauncherShell(&window);
  ASSERT_TRUE(shell->open_game("g", std::nullopt, &window));
  QPointer<GamePage> page(shell->game_page("g"));
  // No worker is needed: the kinds sent here are answered before Page::answer looks for one.
  Page host{.worker = std::nullopt, .game = "g", .shell = QPointer<LauncherShell>(shell)};
  host.answer(page, PageRequest{PageRequest::Kind::OpenCopy, {}}, &window);
  host.answer(page, PageRequest{PageRequest::Kind::AskDeleteGame, {}}, &window);
  ASSERT_TRUE(page->pending());
  // Any other kind than the one kept stands for none.
  const PageRequest none{PageRequest::Kind::OpenCopy, {}};
  EXPECT_EQ(page->pending().value_or(none).kind, PageRequest::Kind::AskDeleteGame);
  // Taking returns the same request and clears it, which the next check confirms.
  EXPECT_EQ(page->take_pending().value_or(none).kind, PageRequest::Kind::AskDeleteGame);
  EXPECT_FALSE(page->pending());

  // Going to the accounts waits for the end of the event.
  host.answer(page, PageRequest{PageRequest::Kind::OpenAccounts, {}}, &window);
  EXPECT_EQ(shell->location().game, "g");
  pump();
  EXPECT_EQ(shell->navigation().route(), Route::Accounts);
}

// A failed launch with no technical text of its own shows the game's diagnostics instead.
TEST(GameHost, DetailsOfAFailureWithoutTextOpenTheGamesDiagnostics) {
  testing::test_app();
  QWidget window;
  auto* shell = new LauncherShell(&window);
  using home::presentation::Failed;
  // The subject's game "g" is the page that Details has to open.
  shell->set_home({Failed{tervane_core::launching::LaunchFailure::ExitedEarly{{}, 1}, {},
                          {.name = "Skyblock", .meta = {}, .game = "g", .scene = 1}}});
  shell->home_intent(home::presentation::HomeIntent::Details);
  // Asserted rather than expected, because the tab check below dereferences the page.
  ASSERT_NE(shell->game_page("g"), nullptr);
  EXPECT_EQ(shell->location().game, "g");
  EXPECT_EQ(shell->game_page("g")->view().tab(), instance_detail::Tab::Diagnostics);
}

// The game's page shown with nothing behind it: opened, left by going back, shown again from
// the forward list's entry without a visit.
LauncherShell* page_with_empty_back_list(QWidget& window, const std::string& game) {
  auto* shell = new LauncherShell(&window);
  // Uses EXPECT because a fatal ASSERT returns without a value and so does not compile in a
  // function that returns one.
  EXPECT_TRUE(shell->open_game(game, std::nullopt, &window));
  shell->navigation().back();
  shell->navigation().restore(Location{Route::Library, game}, false);
  EXPECT_TRUE(shell->navigation().history().back_stack().empty());
  EXPECT_EQ(shell->page(), shell->game_page(game));
  return shell;
}

TEST(GameHost, ForgettingTheShownPageWithNoHistoryLandsOnLibraryWithoutAReload) {
  testing::test_app();
  QWidget window;
  LauncherShell* shell = page_with_empty_back_list(window, "g");
  // Counted after the page is set up, so the comparison covers only the forgetting.
  const auto reloads = shell->list_reloads();
  shell->forget_instance("g");
  EXPECT_EQ(shell->location(), (Location{Route::Library, {}}));
  EXPECT_EQ(shell->list_reloads(), reloads);
  EXPECT_EQ(shell->game_page("g"), nullptr);
  EXPECT_TRUE(shell->navigation().history().forward_stack().empty());
}

TEST(GameHost, ForgettingAPageBehindKeepsWhatIsShown) {
  testing::test_app();
  QWidget window;
  auto* shell = new LauncherShell(&window);
  ASSERT_TRUE(shell->open_game("g", std::nullopt, &window));
  ASSERT_TRUE(shell->open_game("k", std::nullopt, &window));
  // The back list held Home and "g"; only the entry of "g" goes, and "k" stays shown.
  shell->forget_instance("g");
  EXPECT_EQ(shell->location().game, "k");
  EXPECT_EQ(shell->navigation().history().back_stack(), (std::vector<Location>{{Route::Home, {}}}));
  // The shown page goes back to the place behind it.
  shell->forget_instance("k");
  EXPECT_EQ(shell->location(), (Location{Route::Home, {}}));
  // Unlike an ordinary step back, this leaves no forward entry to the forgotten "k".
  EXPECT_TRUE(shell->navigation().history().forward_stack().empty());
}

// Covers three cases: a page with a place behind it, a plain tab, and a page with an empty back
// list.
TEST(GameHost, EscapeLeavesAGamePage) {
  testing::test_app();
  QWidget window;
  auto* shell = new LauncherShell(&window);
  shell->navigation().select_route(Route::Activity);
  ASSERT_TRUE(shell->open_game("g", std::nullopt, &window));
  QTest::keyClick(shell, Qt::Key_Escape, Qt::ShiftModifier);  // any modifiers
  EXPECT_EQ(shell->location(), (Location{Route::Activity, {}}));
  QTest::keyClick(shell, Qt::Key_Escape);  // on a tab: nothing
  EXPECT_EQ(shell->location(), (Location{Route::Activity, {}}));

  LauncherShell* alone = page_with_empty_back_list(window, "h");
  const auto reloads = alone->list_reloads();
  QTest::keyClick(alone, Qt::Key_Escape);
  EXPECT_EQ(alone->location(), (Location{Route::Library, {}}));
  // Escape falls back to Library with exactly one reload, where forgetting the page in the same
  // position causes none.
  EXPECT_EQ(alone->list_reloads(), reloads + 1);  // Library shows live lists
}

TEST(GameHost, ExportFromTheLibraryOpensTheExportFormOnTheGamesFiles) {
  testing::test_app();
  // Declared before the service, so the folder is removed only after the local service handle is
  // gone.
  tervane_testkit::TempDir dir;
  auto service = testing::open_service(testing::offline_options(dir.path() / "data"));
  ASSERT_TRUE(service);
  auto created =
      service->instance_library().create_instance("Pack", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
  ASSERT_TRUE(created) << created.error().message();
  QWidget window;
  window.resize(1000, 800);
  // The dialog is looked up through this root, which sits in the same window as the shell.
  auto* root = new kit::OverlayRoot(&window);
  auto* shell = new LauncherShell(&window);
  shell->with_worker(testing::worker_over(service));
  shell->with_live({});
  shell->live()(live::LiveIntent(live::intent::ExportGame{.game = created->id}), &window);
  // The form appears only after the game's files are read in the background, so events are pumped
  // until the open dialog is an ExportForm. The assert also makes the cast on the next line valid.
  ASSERT_TRUE(testing::pump_until([&] { return dynamic_cast<settings_dialog::ExportForm*>(root->dialog()) != nullptr; }));
  EXPECT_EQ(dynamic_cast<settings_dialog::ExportForm*>(root->dialog())->selection().name, "Pack");
  // Closes the form while the window and the service still exist.
  root->close_dialog();
}

}  // namespace
}  // namespace tervane_ui::shell
