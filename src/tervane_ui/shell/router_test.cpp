#include "tervane_ui/shell/router.hpp"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/toast/toast.hpp"
#include "tervane_ui/test_app.hpp"

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
namespace tervane_ui::shell {
namespace {

using live::LiveIntent;

// Every kind with its game id (where it carries one) made unique by its index.
LiveIntent intent_of_kind(std::size_t kind) {
  LiveIntent intent = [&]<std::size_t... I>(std::index_sequence<I...>) {
    LiveIntent made;
    ((I == kind ? (made = LiveIntent(std::variant_alternative_t<I, live::LiveIntentValue>{}), true) : false) || ...);
    return made;
  }(std::make_index_sequence<live::live_intent_kinds>{});
  std::visit(
      [&](auto& payload) {
        if constexpr (requires { payload.game; }) payload.game = "game-" + std::to_string(kind);
      },
      static_cast<live::LiveIntentValue&>(intent));
  return intent;
}

void pump_events() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

std::vector<std::size_t> kinds_going_to(Destination to) {
  std::vector<std::size_t> kinds;
  for (std::size_t kind = 0; kind < live::live_intent_kinds; ++kind) {
    if (destination(kind) == to) kinds.push_back(kind);
  }
  return kinds;
}

TEST(Router, EveryKindReachesItsOneDestination) {
  testing::test_app();
  QWidget window;
  auto* shell = new LauncherShell(&window);
  std::vector<std::size_t> application;
  shell->with_live([&](const LiveIntent& intent, QWidget*) { application.push_back(intent.index()); });

  const std::map<Destination, std::size_t> expected_counts = {
      {Destination::Library, 10},      {Destination::NewGame, 3},       {Destination::Activity, 5},
      {Destination::Accounts, 7},      {Destination::Settings, 31},     {Destination::GameEffect, 7},
      {Destination::ShellDeferred, 3}, {Destination::Application, 2},
  };
  for (const auto& [to, count] : expected_counts) EXPECT_EQ(kinds_going_to(to).size(), count);

  const auto reloads_before = shell->list_reloads();
  for (std::size_t kind = 0; kind < live::live_intent_kinds; ++kind) shell->live()(intent_of_kind(kind), &window);
  // The application's kinds are handed over at once; nothing of the shell's has happened yet.
  EXPECT_EQ(application, (std::vector<std::size_t>{38, 42}));
  toast::posted().take_all();
  EXPECT_EQ(shell->game_page("game-4"), nullptr);
  EXPECT_EQ(shell->list_reloads(), reloads_before);

  pump_events();
  // The library answers every kind of its own, presets included.
  EXPECT_TRUE(shell->library().waiting_kinds().empty());
  // The new-game form, the pack picker and dropped files are all answered.
  EXPECT_TRUE(shell->new_game().waiting_kinds().empty());
  EXPECT_EQ(shell->activity().answered_kinds(), kinds_going_to(Destination::Activity));
  EXPECT_TRUE(shell->accounts().waiting_kinds().empty());
  EXPECT_EQ(shell->settings().answered_kinds(), kinds_going_to(Destination::Settings));
  // Play and PlayAt both reached the shell's play, whose current-game save needs a worker.
  const auto toasts = toast::posted().take_all();
  EXPECT_EQ(std::ranges::count_if(toasts,
                                  [](const toast::Toast& t) {
                                    return t.message == i18n::text("library-current-save-failed");
                                  }),
            2);
  for (std::size_t kind : {4, 17, 18, 19, 27}) {
    EXPECT_NE(shell->game_page("game-" + std::to_string(kind)), nullptr) << kind;
  }
  EXPECT_EQ(shell->location().game, "game-27");
  EXPECT_EQ(shell->list_reloads(), reloads_before + 1);  // Refresh; the choices need a worker
}

TEST(Router, RequestsAfterTheShellHasGoneAreDropped) {
  testing::test_app();
  QWidget window;
  auto* shell = new LauncherShell(&window);
  int application = 0;
  shell->with_live([&](const LiveIntent&, QWidget*) { ++application; });
  LiveCallback live = shell->live();
  live(LiveIntent(live::intent::OpenGame{.game = "a"}), &window);  // deferred, then the shell goes
  delete shell;
  pump_events();
  live(LiveIntent(live::intent::ToggleFavorite{.game = "a"}), &window);
  live(LiveIntent(live::intent::CopyText{.text = "x", .toast = "y"}), &window);
  EXPECT_EQ(application, 1);  // the application outlives the shell
}

TEST(Router, DeleteGameOpensThePageAndHandsItTheRequestInOneStep) {
  testing::test_app();
  QWidget window;
  auto* shell = new LauncherShell(&window);
  shell->with_live({});
  shell->navigation().select_route(Route::Activity);
  shell->live()(LiveIntent(live::intent::DeleteGame{.game = "doomed"}), &window);
  EXPECT_EQ(shell->game_page("doomed"), nullptr);

  QCoreApplication::processEvents();  // one turn: the deferred step alone
  GamePage* page = shell->game_page("doomed");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(shell->page(), page);
  ASSERT_TRUE(page->pending());
  EXPECT_EQ(page->pending().value().kind, PageRequest::Kind::AskDeleteGame);
  EXPECT_EQ(shell->navigation().history().back_stack().back(), (Location{Route::Activity, {}}));

  // Export goes on to the game controller, which had no worker: dropped, the page stays as it was.
  shell->live()(LiveIntent(live::intent::ExportGame{.game = "doomed"}), &window);
  shell->live()(LiveIntent(live::intent::OpenProblem{.game = "doomed", .action = {.kind = 3, .java_major = 21}}),
                &window);
  pump_events();
  EXPECT_TRUE(shell->game().waiting_kinds().empty());
  ASSERT_TRUE(page->pending());
  EXPECT_EQ(page->pending().value().kind, PageRequest::Kind::RunProblem);
  EXPECT_EQ(page->pending().value().action.java_major, 21u);
}

}  // namespace
}  // namespace tervane_ui::shell
// NOLINTEND(bugprone-unchecked-optional-access)
