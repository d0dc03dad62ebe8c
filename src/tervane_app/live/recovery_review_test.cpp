/*
 * Checks the recovery samples first as plain values, then through a real shell and backend on a
 * temporary data folder. The fixture creates one game and builds the window, overlay root and
 * shell; each test then starts a review and pumps events until the switches report settled. Only
 * after that does it read the shell's home state, because the review answers asynchronously. The
 * last test goes in through the start switches instead of calling the review directly.
 */
#include "tervane_app/live/recovery_review.hpp"

#include <QWidget>
#include <gtest/gtest.h>

#include "tervane_app/backend.hpp"
#include "tervane_app/live/switches.hpp"
#include "tervane_app/live/wiring.hpp"
#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert the optionals they read
namespace tervane_app::live::recovery_review {
namespace {

using tervane_core::launching::LaunchFailure;
using tervane_core::launching::LaunchPhase;
using tervane_core::launching::LaunchProblem;
using tervane_core::launching::LaunchSignal;
using tervane_ui::home::presentation::BadExit;
using tervane_ui::home::presentation::Failed;

TEST(RecoverySample, EachValueEndsInItsFailure) {
  const auto& lines = exited_lines();
  // The byte lengths pin the sample text, so an edit to the wording in exited_lines has to be
  // matched here.
  EXPECT_EQ(lines[0].size(), 291u);
  EXPECT_EQ(lines[1].size(), 113u);
  EXPECT_EQ(lines[2].size(), 113u);
  EXPECT_TRUE(lines[1].starts_with("\tat ") && lines[2].starts_with("\tat "));

  // Both spellings must give the same signals; the suffix matters only to opens_details.
  for (std::string_view value : {"exited", "exited-details"}) {
    const auto signals_of = sample_signals(value);
    ASSERT_EQ(signals_of.size(), 2u);
    EXPECT_EQ(signals_of[0], (LaunchSignal::Phase{LaunchPhase::Starting}));
    const auto& failure = std::get<LaunchSignal::Failed>(signals_of[1].value).failure;
    const auto& early = std::get<LaunchFailure::ExitedEarly>(failure.value);
    EXPECT_EQ(early.code, 1);
    EXPECT_EQ(early.lines, std::vector<std::string>(lines.begin(), lines.end()));
  }
  for (std::string_view value : {"crashed", "crashed-details"}) {
    EXPECT_EQ(sample_signals(value), (std::vector<LaunchSignal>{LaunchSignal::Started{}, LaunchSignal::Exited{}}));
  }
  // Everything else, the case of a word too, is the account that must sign in again.
  for (std::string_view value : {"", "away", "details", "Exited", "away-details", "exited "}) {
    // Sample names match whole and by case, so "Exited" and "exited " with its trailing space both
    // fall through to the sign-in sample.
    const auto signals_of = sample_signals(value);
    ASSERT_EQ(signals_of.size(), 2u) << value;
    EXPECT_EQ(signals_of[0], (LaunchSignal::Phase{LaunchPhase::Verifying})) << value;
    const auto& failure = std::get<LaunchSignal::Failed>(signals_of[1].value).failure;
    const auto& reported = std::get<LaunchFailure::Reported>(failure.value);
    EXPECT_EQ(reported.problem, LaunchProblem::sign_in_required("Steve")) << value;
  }
  EXPECT_TRUE(opens_details("away-details"));
  EXPECT_TRUE(opens_details("details"));
  // The ending is compared by case as well.
  EXPECT_FALSE(opens_details("exited-Details"));
}

// A core on a data folder with one game, and a shell working over it.
struct Reviewed : ::testing::Test {
  // Members are initialised in the order declared, and a QWidget needs the application object
  // first, so this line must stay above window. The comma expression exists to run test_app during
  // that initialisation.
  bool app_ = (tervane_ui::testing::test_app(), true);
  // Declared before the backend, so it is destroyed after it: the folder outlasts the backend that
  // works in it.
  tervane_testkit::TempDir dir;
  std::optional<backend::Backend> backend;
  std::string game;
  QWidget window;
  tervane_ui::shell::LauncherShell* shell = nullptr;

  void SetUp() override {
    auto opened = backend::Backend::open(dir.path() / "data",
                                         {.transport = std::make_shared<tervane_transfer::FileTransport>()});
    ASSERT_TRUE(opened) << opened.error();
    backend.emplace(std::move(*opened));
    auto made = backend->service()->instance_library().create_instance("Survival", "1.21.4",
                                                                      tervane_core::instances::Loader::Vanilla,
                                                                      std::nullopt);
    ASSERT_TRUE(made);
    game = made->id;
    // details_open looks up this overlay root through the window; without it the check would
    // report false whatever the shell did.
    new tervane_ui::kit::OverlayRoot(&window);
    shell = new tervane_ui::shell::LauncherShell(&window);
    shell->with_worker(backend->worker());
  }

  // Fills in just the worker and the shell, which is what the review reads; the other members keep
  // their defaults.
  wiring::Wiring wired() const {
    wiring::Wiring wiring;
    wiring.worker = backend->worker();
    wiring.shell = shell;
    return wiring;
  }
  // Null when Home is in a state other than Failed, so the tests assert on it before reading
  // through it. The pointer refers into the shell's home state and is fetched anew for each check.
  const Failed* failed() const { return std::get_if<Failed>(&shell->home().state); }
  bool details_open() {
    auto* root = tervane_ui::kit::OverlayRoot::of(&window);
    return root != nullptr && root->dialog() != nullptr;
  }
};

TEST_F(Reviewed, TheCurrentGameEndsInTheSampleFailure) {
  // The review takes its game from the context, so the choice has to be stored before the call.
  ASSERT_TRUE(backend->service()->settings_operations().set_current_instance(game));
  review_recovery(wired(), &window, "exited-details");
  // The library is read on a worker and the result comes back through the event loop, so the test
  // must pump events, not just wait.
  ASSERT_TRUE(tervane_ui::testing::pump_until([] { return switches::settled(); }));
  ASSERT_NE(failed(), nullptr);
  EXPECT_EQ(failed()->subject.game, game);
  EXPECT_EQ(failed()->subject.name, "Survival");
  // The card's version and loader, then when it was played.
  const auto& meta = failed()->subject.meta;
  EXPECT_TRUE(meta.starts_with("1.21.4 \u00B7 ")) << meta;
  // Looks for a second separator. With "1.21.4" in front, the first one is at index 6, so this
  // search starts at 7 and cannot find the same one again.
  EXPECT_NE(meta.find(" \u00B7 ", meta.find(" \u00B7 ") + 1), std::string::npos) << meta;
  // The failure keeps the phase from the signal before it, here Starting from the "exited" sample.
  EXPECT_EQ(failed()->phase, LaunchPhase::Starting);
  EXPECT_TRUE(std::holds_alternative<LaunchFailure>(failed()->outcome));
  EXPECT_TRUE(details_open());
}

TEST_F(Reviewed, AwayHoldsTheFailureBehindLibraryAndACrashHasNoCode) {
  ASSERT_TRUE(backend->service()->settings_operations().set_current_instance(game));
  review_recovery(wired(), &window, "away");
  ASSERT_TRUE(tervane_ui::testing::pump_until([] { return switches::settled(); }));
  EXPECT_EQ(shell->navigation().route(), tervane_ui::route::Route::Library);
  ASSERT_NE(failed(), nullptr);
  // "away" has no signals of its own; Verifying shows that it got the default sign-in sample.
  EXPECT_EQ(failed()->phase, LaunchPhase::Verifying);
  EXPECT_FALSE(details_open());

  // A second review on the same shell: its begun launch replaces the failure left by "away", so no
  // reset is needed in between.
  review_recovery(wired(), &window, "crashed");
  ASSERT_TRUE(tervane_ui::testing::pump_until([] { return switches::settled(); }));
  ASSERT_NE(failed(), nullptr);
  // A crash is stored as BadExit, unlike the other samples, whose outcome holds a LaunchFailure.
  EXPECT_EQ(failed()->outcome, tervane_ui::home::presentation::Outcome(BadExit{std::nullopt}));
}

TEST_F(Reviewed, WithoutACurrentGameNothingChanges) {
  // The library's last game goes, and with it the current choice.
  ASSERT_TRUE(backend->service()->instance_library().delete_instance(game));
  // Confirms the precondition: a current game still set here would make the review act and the
  // test would prove nothing.
  ASSERT_EQ(backend->service()->context().get().current_instance, std::nullopt);
  // A copy of the whole home state, so the comparison below catches a change in any compared part,
  // not only a new failure.
  const auto before = shell->home();
  review_recovery(wired(), &window, "crashed-details");
  ASSERT_TRUE(tervane_ui::testing::pump_until([] { return switches::settled(); }));
  EXPECT_EQ(shell->home(), before);
  EXPECT_FALSE(details_open());
}

TEST_F(Reviewed, TheRecoverySwitchKeepsThePageSwitchFromActing) {
  ASSERT_TRUE(backend->service()->settings_operations().set_current_instance(game));
  // Both switches are asked for at once. The route still being Home afterwards shows that the page
  // switch did not act, and the sign-in failure shows that the recovery one did.
  const auto asked = switches::read({{"TERVANE_HOME_RECOVERY", ""}, {"TERVANE_PAGE", "library"}});
  switches::open_requested_page(wired(), asked, &window);
  ASSERT_TRUE(tervane_ui::testing::pump_until([] { return switches::settled(); }));
  EXPECT_EQ(shell->navigation().route(), tervane_ui::route::Route::Home);
  ASSERT_NE(failed(), nullptr);
  const auto& reported = std::get<LaunchFailure::Reported>(std::get<LaunchFailure>(failed()->outcome).value);
  EXPECT_EQ(reported.problem, LaunchProblem::sign_in_required("Steve"));
}

}  // namespace
}  // namespace tervane_app::live::recovery_review
// NOLINTEND(bugprone-unchecked-optional-access)
