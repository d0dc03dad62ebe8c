// The shell with the pages it hosts: a project opened from the discover page or from a game's
// page and the way back to it, and the accounts page's form that a launch waits for.
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/accounts/account_form.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/features/discover/project_detail/detail_page.hpp"
#include "tervane_ui/instance_detail/intent.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::shell {
namespace {

using tervane_ui::testing::pump_until;

// Runs several rounds, because handling one event can post another that a single round might leave
// waiting.
void settle_events() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Checks that the history returns the same project object, not an equal one opened again: the
// shared pointer and the view's address are both compared with those taken at opening.
TEST(ShellHistory, BackAndForwardShowTheVeryOpenedView) {
  tervane_ui::testing::test_app();
  QMainWindow window;
  auto* shell = new LauncherShell(&window);
  window.setCentralWidget(shell);
  shell->open_project(features::discover::model::ProjectKind::mod, "tervane.modrinth", "sodium");
  // Holding this pointer keeps the opened project alive while another tab is shown, so the later
  // comparisons cannot match a new object at a reused address.
  const auto shown = shell->location().project;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shell->location().route, route::Route::Discover);
  ASSERT_NE(shell->detail_page(), nullptr);
  EXPECT_EQ(shell->detail_page()->view(), shown->view.get());
  EXPECT_EQ(shell->discover().shown_detail(), shown->view.get());
  // Choosing a tab clears the project from the location, and the discover page must drop its
  // detail as well.
  shell->navigation().select_route(route::Route::Library);
  EXPECT_FALSE(shell->location().project);
  EXPECT_EQ(shell->discover().shown_detail(), nullptr);
  shell->navigation().back();
  EXPECT_EQ(shell->location().project, shown);
  EXPECT_EQ(shell->page(), shell->detail_page());
  shell->navigation().forward();
  EXPECT_EQ(shell->location().route, route::Route::Library);
  shell->navigation().back();
  EXPECT_EQ(shell->detail_page()->view(), shown->view.get());
}

// The game page is a history entry of its own, so going back from the project must restore the
// game id and clear the project.
TEST(ShellHistory, AGamePageOpensItsContentRowsProjectAndBackReturnsToIt) {
  tervane_ui::testing::test_app();
  QMainWindow window;
  auto* shell = new LauncherShell(&window);
  window.setCentralWidget(shell);
  shell->navigation().show_game("g1");
  shell->page_intent("g1", instance_detail::intent::OpenProject{.source = "tervane.modrinth", .project = "sodium", .kind = 2},
                     &window);
  const auto shown = shell->location().project;
  ASSERT_TRUE(shown);
  // The intent carries the kind as the number 2, which must arrive as resource_pack.
  EXPECT_EQ(shown->kind, features::discover::model::ProjectKind::resource_pack);
  EXPECT_EQ(shown->project_id, "sodium");
  shell->navigation().back();
  EXPECT_EQ(shell->location().game, "g1");
  EXPECT_FALSE(shell->location().project);
}

// Adds two offline accounts by the same steps, one for no game and one for game "a"; only the
// second may take the home page out of Continue.
TEST(ShellAccounts, TheShellGoesOnWithTheLaunchOnlyAfterALaunchsForm) {
  testing::test_app();
  tervane_testkit::TempDir dir;
  auto service = testing::open_service(testing::offline_options(dir.path() / "data"));
  ASSERT_TRUE(service);
  const runtime::Worker worker = testing::worker_over(std::move(service));
  QWidget shell_window;
  shell_window.resize(1280, 800);
  auto* shell = new LauncherShell(&shell_window);
  auto* root = new kit::OverlayRoot(&shell_window);
  shell->with_worker(worker);
  shell->set_home({home::presentation::Continue{{.name = "A", .meta = {}, .game = "a", .scene = 0}}});
  shell->navigation().select_route(route::Route::Accounts);
  shell_window.show();
  const auto waiting = [&] { return std::holds_alternative<home::presentation::Continue>(shell->home().state); };
  // Returns void because gtest's ASSERT macros leave the enclosing function with a plain return.
  auto add = [&](const std::optional<std::string>& for_launch, const char* name) {
    shell->accounts().add_offline(for_launch, &shell_window);
    settle_events();
    auto* form = dynamic_cast<accounts::AccountForm*>(root->dialog());
    ASSERT_NE(form, nullptr);
    form->name_input()->setText(QString::fromLatin1(name));
    form->submit();
    // The dialog may close only after further events, so they are pumped until it is gone.
    ASSERT_TRUE(pump_until([&] { return root->dialog() == nullptr; }));
    settle_events();
  };
  // No launch waits for this account, so home must stay on Continue.
  add(std::nullopt, "Steve");
  EXPECT_TRUE(waiting());
  add("a", "Alex");
  ASSERT_TRUE(pump_until([&] { return !waiting(); }));  // the launch has begun
  // The launch must begin without leaving the Accounts tab.
  EXPECT_EQ(shell->navigation().route(), route::Route::Accounts);
}

}  // namespace
}  // namespace tervane_ui::shell
