/*
 * Covers the switches from text to screen. Tables check the parsers and `read` on made-up
 * environments, with no window. The Opened fixture then acts on hand-built requests in a real
 * shell without a core, pumping events until `settled` says the deferred steps are over. The last
 * test adds a backend and hand-driven timers to follow the Java download and the timed pause.
 * Waiting steps are counted for the whole process, so a step left over by one test would show in
 * the next one's `settled`.
 */
#include "tervane_app/live/switches.hpp"

#include <QWidget>
#include <gtest/gtest.h>

#include "tervane_app/backend.hpp"
#include "tervane_app/live/wiring.hpp"
#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tables assert the optionals they read
namespace tervane_app::live::switches {
namespace {

using tervane_core::content::ProjectKind;
using tervane_core::platform::Environment;
using tervane_ui::instance_detail::Tab;
using tervane_ui::route::Route;

// The kind is matched by exact text and must be there: another case, an underscore, no slash or
// nothing before the slash gives none. The id may be empty or hold more slashes.
TEST(ProjectSwitch, TakesAKnownKindBeforeTheFirstSlash) {
  struct Case {
    std::string_view value;
    std::optional<ProjectRequest> expected;
  };
  // The expected source in the table, as the loop passes no source and the default must fill in.
  const std::string modrinth(default_project_source);
  const Case cases[] = {
      {"mod/sodium", ProjectRequest{ProjectKind::mod, modrinth, "sodium"}},
      {"Mod/sodium", std::nullopt},
      {"sodium", std::nullopt},
      {"shader/", ProjectRequest{ProjectKind::shader, modrinth, ""}},
      {"modpack/a/b", ProjectRequest{ProjectKind::modpack, modrinth, "a/b"}},
      {"resourcepack/faithful", ProjectRequest{ProjectKind::resource_pack, modrinth, "faithful"}},
      {"resource_pack/faithful", std::nullopt},
      {"/sodium", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(project_switch(c.value, std::nullopt), c.expected) << c.value;
  // The source switch replaces the default, also when empty.
  EXPECT_EQ(project_switch("mod/jei", "tervane.curseforge")->source, "tervane.curseforge");
  EXPECT_EQ(project_switch("mod/jei", "")->source, "");
}

TEST(PositionSwitch, NeedsExactlyThreeReadablePieces) {
  struct Case {
    std::string_view value;
    std::optional<Position> expected;
  };
  // "1,a,2,3" has four pieces, but "a" is skipped and three numbers remain. 2147483648 is one
  // above the 32-bit maximum, so it is skipped too and only two are left; -2147483648 is the
  // minimum and still fits.
  const Case cases[] = {
      {"1,2,3", Position{1, 2, 3}},
      {"1, 2 ,3", Position{1, 2, 3}},
      {"1,a,2,3", Position{1, 2, 3}},
      {"-4,+5,\t6 ", Position{-4, 5, 6}},
      {"1,2", std::nullopt},
      {"1,2,3,4", std::nullopt},
      {"1,2,2147483648", std::nullopt},
      {"1,2,-2147483648", Position{1, 2, -2147483648}},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(position_switch(c.value), c.expected) << c.value;
}

TEST(UnsignedSwitch, TakesDigitsWithOneLeadingPlusWithin64Bits) {
  struct Case {
    std::optional<std::string> value;
    std::optional<std::uint64_t> expected;
  };
  // 18446744073709551615 is the largest 64-bit value and the next number must fail, not wrap to 0.
  // Spaces are refused on either side, as nothing is trimmed here.
  const Case cases[] = {
      {"4", 4},
      {"+4", 4},
      {"18446744073709551615", 18446744073709551615ULL},
      {"18446744073709551616", std::nullopt},
      {"-1", std::nullopt},
      {"++4", std::nullopt},
      {"+-4", std::nullopt},
      {" 4", std::nullopt},
      {"4 ", std::nullopt},
      {"4a", std::nullopt},
      {"a", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  // An unset value has no text to print, so a failure message names it "(unset)".
  for (const auto& c : cases) EXPECT_EQ(unsigned_switch(c.value), c.expected) << c.value.value_or("(unset)");
}

TEST(PageSwitch, KnowsTheFivePagesExactly) {
  EXPECT_EQ(page_switch("library"), Route::Library);
  EXPECT_EQ(page_switch("discover"), Route::Discover);
  EXPECT_EQ(page_switch("activity"), Route::Activity);
  EXPECT_EQ(page_switch("accounts"), Route::Accounts);
  EXPECT_EQ(page_switch("settings"), Route::Settings);
  // Home has no word of its own, and neither letter case nor a trailing space is forgiven.
  for (std::string_view other : {"home", "Library", "library ", ""}) EXPECT_EQ(page_switch(other), std::nullopt) << other;
}

TEST(ReadPageSwitches, LaterSwitchesAreNotReadBehindEarlierOnes) {
  // A recovery sample, also empty, hides every other switch.
  auto asked = read(Environment{{"TERVANE_HOME_RECOVERY", ""}, {"TERVANE_PAGE", "library"}, {"TERVANE_PROJECT", "mod/a"}});
  // Compares the whole struct, so a project or page that slipped through would fail here as well.
  EXPECT_EQ(asked, PageSwitches{.recovery = ""});

  // A game's page hides the activity and page switches, not the project.
  asked = read(Environment{{"TERVANE_PROJECT", "mod/sodium"},
                           {"TERVANE_INSTANCE", "pack"},
                           {"TERVANE_INSTANCE_TAB", "-2"},
                           {"TERVANE_INSTANCE_GROUP", "+1"},
                           {"TERVANE_STUDIO", "tower.litematic"},
                           {"TERVANE_STUDIO_INSPECT", "1,2"},
                           {"TERVANE_STUDIO_BLOCK", "minecraft:stone"},
                           {"TERVANE_ACTIVITY", "graalvm"},
                           {"TERVANE_PAGE", "library"}});
  // Stops the test before the lines below read through an empty optional.
  ASSERT_TRUE(asked.project && asked.instance);
  EXPECT_FALSE(asked.activity || asked.page);
  // "-2" is not an unsigned number, so the tab counts as unset while the rest of the instance
  // request stays.
  EXPECT_EQ(asked.instance->tab, std::nullopt);
  EXPECT_EQ(asked.instance->group, 1u);
  // "1,2" is no position, so `inspect` stays empty without costing the studio request its file and
  // block. The comparison also covers the default plug-in and tab.
  EXPECT_EQ(asked.instance->studio, (StudioRequest{.game = "pack", .file = "tower.litematic", .block = "minecraft:stone"}));

  // Without a game: the download and the page; a value that is not UTF-8 is not set.
  asked = read(Environment{{"TERVANE_ACTIVITY", "GraalVM"},
                           {"TERVANE_ACTIVITY_DETAIL", ""},
                           {"TERVANE_ACTIVITY_PAUSE", "0"},
                           {"TERVANE_PAGE", "activity"},
                           {"TERVANE_PROJECT", "mod/\xff"}});
  // "GraalVM" in the wrong case still asks for a download, just not from GraalVM. The empty detail
  // value counts as set, and a pause of 0 is kept as a real request, distinct from no pause.
  EXPECT_EQ(asked, (PageSwitches{.activity = ActivityRequest{.graalvm = false, .detail = true, .pause_after = 0},
                                 .page = Route::Activity}));
  EXPECT_TRUE(read(Environment{{"TERVANE_ACTIVITY", "graalvm"}}).activity->graalvm);
}

// A shell without a core: pages open, nothing is loaded.
struct Opened : ::testing::Test {
  // The comma expression starts the test application while the members are being built. It must
  // stay first, because a QWidget cannot be created without an application.
  bool app_ = (tervane_ui::testing::test_app(), true);
  QWidget window;
  // The window owns the shell as its child and deletes it, unless a test has deleted it earlier.
  tervane_ui::shell::LauncherShell* shell = new tervane_ui::shell::LauncherShell(&window);

  // Sets the shell alone; a test that needs a studio opener adds it to the returned wiring.
  wiring::Wiring wired() const {
    wiring::Wiring wiring;
    wiring.shell = shell;
    return wiring;
  }
  // Null until the game's page has been opened, which is how the tests tell a deferred step from
  // one already done.
  tervane_ui::instance_detail::InstanceDetailView* page(const std::string& game) const {
    auto* shown = shell->game_page(game);
    return shown != nullptr ? &shown->view() : nullptr;
  }
};

TEST_F(Opened, TabAndGroupReachTheGamesPageOnceItHasOpened) {
  struct Case {
    std::optional<std::uint64_t> tab;
    std::uint64_t group;
    Tab shown;
    std::size_t worlds_view;
    std::size_t settings_group;
  };
  // Group 1 lands in the worlds sub-view beside tab 2 and in the settings groups beside tab 4; the
  // other number must stay 0. Without a tab the page stays on Overview and group 3 still reaches
  // the settings groups.
  const Case cases[] = {
      {2, 1, Tab::Worlds, 1, 0},
      {4, 1, Tab::History, 0, 1},
      {std::nullopt, 3, Tab::Overview, 0, 3},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new game for each case, so no page from the case before can satisfy the checks or spoil
    // the null check below.
    const std::string game = "game-" + std::to_string(n++);
    open_requested_page(wired(), {.instance = InstanceRequest{.id = game, .tab = c.tab, .group = c.group}}, &window);
    // Nothing happens inside the wiring's own step.
    EXPECT_EQ(page(game), nullptr);
    // The deferred step is queued and holds its guard, so the switches are not settled yet.
    EXPECT_FALSE(settled());
    ASSERT_TRUE(tervane_ui::testing::pump_until([] { return settled(); }));
    EXPECT_EQ(shell->location().game, game);
    ASSERT_NE(page(game), nullptr);
    EXPECT_EQ(page(game)->tab(), c.shown) << game;
    EXPECT_EQ(page(game)->worlds_view, c.worlds_view) << game;
    EXPECT_EQ(page(game)->settings_group, c.settings_group) << game;
  }
}

TEST_F(Opened, TheProjectOpensFirstAndTheStudioIsAskedBeforeThePage) {
  std::vector<std::string> seen;
  auto wiring = wired();
  wiring.studio = [&](tervane_ui::shell::LauncherShell& at, const StudioRequest& request) {
    // Notes where the shell stands at the moment of the call, which shows the order of studio and
    // page afterwards.
    seen.push_back(request.file + (at.location().is_game_page() ? " after the page" : " before the page"));
    EXPECT_EQ(request.inspect, (Position{1, 2, 3}));
  };
  // `read` does not fill `page` beside an instance, so the request is built by hand to check that
  // acting on it keeps the same rule.
  PageSwitches asked{.project = ProjectRequest{ProjectKind::mod, "tervane.modrinth", "sodium"},
                     .instance = InstanceRequest{.id = "pack",
                                                 .studio = StudioRequest{.game = "pack", .file = "tower.litematic",
                                                                         .inspect = Position{1, 2, 3}},
                                                 .plugin = "tervane.world-explorer"},
                     .page = Route::Settings};
  open_requested_page(wiring, asked, &window);
  // No events have been pumped yet: the project opens, and the studio is asked, inside the call
  // itself.
  ASSERT_TRUE(shell->location().project);
  EXPECT_EQ(shell->location().project->project_id, "sodium");
  EXPECT_EQ(seen, std::vector<std::string>{"tower.litematic before the page"});
  ASSERT_TRUE(tervane_ui::testing::pump_until([] { return settled(); }));
  // The game's page, opened later, has taken the project's place in front.
  EXPECT_EQ(shell->location().game, "pack");
  EXPECT_EQ(page("pack")->open_plugin_tab(), "tervane.world-explorer");
  // With a game's page the page switch is not acted on.
  EXPECT_NE(shell->navigation().route(), Route::Settings);
}

TEST_F(Opened, ThePageSwitchShowsItsRouteAndAGoneShellDropsTheDeferredSteps) {
  // A route is selected at once, so it can be checked without pumping events.
  open_requested_page(wired(), {.page = Route::Settings}, &window);
  EXPECT_EQ(shell->navigation().route(), Route::Settings);

  open_requested_page(wired(), {.instance = InstanceRequest{.id = "late", .tab = 2}}, &window);
  // Goes while the page step is still queued. Qt also takes a deleted child out of its parent, so
  // the window will not delete it a second time.
  delete shell;
  shell = nullptr;
  // The step can no longer run, but dropping it must release its guard; otherwise `settled` would
  // stay false for the rest of the process.
  EXPECT_TRUE(tervane_ui::testing::pump_until([] { return settled(); }));
}

TEST(ReviewDownload, RetriesJavaOpensTaskOneAndPausesItWhenItsTimeComes) {
  tervane_ui::testing::test_app();
  tervane_testkit::TempDir dir;
  auto backend = backend::Backend::open(dir.path() / "data",
                                        {.transport = std::make_shared<tervane_transfer::FileTransport>()});
  ASSERT_TRUE(backend) << backend.error();
  auto& tasks = backend->service()->tasks();
  // Task 1 is held here, so the pause has something to act on; the download becomes task 2.
  tervane_transfer::CancellationToken first;
  // Takes id 1 and stays unfinished while `held` lives. Its token is what the pause should reach,
  // so the checks below read `first`.
  auto held = tasks.begin(tervane_core::activity::TaskCategory::Download,
                          tervane_core::activity::TaskLabel::text("held"), std::nullopt, first);
  // Declared after the backend, so the window and the shell in it are destroyed before the backend
  // is.
  QWidget window;
  auto* shell = new tervane_ui::shell::LauncherShell(&window);
  // The pause gives up silently when the activity page has no worker, so the shell needs one
  // before the switches act.
  shell->with_worker(backend->worker());
  // Time moves only through `advance`, so the test can stop one millisecond short of the pause
  // without really waiting.
  auto timers = std::make_shared<tervane_ui::runtime::ManualTimers>();
  wiring::Wiring wiring;
  wiring.worker = backend->worker();
  wiring.shell = shell;
  wiring.timers = timers;

  open_requested_page(wiring, {.activity = ActivityRequest{.graalvm = true, .detail = true, .pause_after = 5},
                               .page = Route::Activity},
                      &window);
  EXPECT_EQ(shell->navigation().route(), Route::Activity);
  // Task 1's detail is opened by its fixed id, so it is the held task that expands and not the new
  // download.
  EXPECT_EQ(shell->activity().expanded(), std::set<std::uint64_t>{1});
  // 4999 ms is just short of the 5 seconds asked for; the next millisecond completes them. Task 1
  // is already on the board, so the first look pauses it and no 50 ms retry is needed.
  timers->advance(std::chrono::milliseconds(4999));
  EXPECT_FALSE(first.is_paused());
  EXPECT_FALSE(settled());
  timers->advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(first.is_paused());
  // The timer callback was the last holder of the guard, and it ended with the pause.
  EXPECT_TRUE(settled());

  // The retried download went to GraalVM for Java 21; here it fails, as nothing is served.
  const auto retried = [&]() -> std::optional<tervane_core::activity::RetryAction> {
    // The held task has not finished, so a retry found among the finished tasks belongs to the
    // download.
    for (const auto& task : tasks.view(10, {}).finished) {
      if (task.retry) return task.retry;
    }
    return std::nullopt;
  };
  // The download fails in the background, so its entry turns up only after some events have been
  // handled.
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return retried().has_value(); }));
  using Java = tervane_core::activity::RetryAction::InstallJava;
  // The retry kept with the failed task must equal the request that started it: version, source
  // and build.
  EXPECT_EQ(std::get<Java>(retried()->value),
            (Java{.major = 21, .source = tervane_core::settings::JavaSource::OracleGraalVm,
                  .build = tervane_core::java::JavaBuild::Any}));
}

}  // namespace
}  // namespace tervane_app::live::switches
// NOLINTEND(bugprone-unchecked-optional-access)
