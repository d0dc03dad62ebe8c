// The shell's launch flow with the real service and a launch the test plays: the current-game
// save, readiness and its questions, and what the home page shows.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <future>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launch_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/accounts/account_form.hpp"
#include "tervane_ui/features/launch/launch_test_support.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/runtime/long_jobs.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::shell {
namespace {

namespace fs = std::filesystem;
using features::launch::Readiness;
using features::launch::testing::CountingWindows;
using features::launch::testing::FakeLaunches;
using tervane_core::launching::GameExit;
using tervane_core::launching::LaunchSignal;

using tervane_ui::testing::pump_until;

// Puts the shell in a 1000 by 700 window over a real offline service that holds one vanilla game.
// FakeLaunches plays the readiness checks and the running games, so a test queues answers, waits
// with pump_until, then reads Home's state, the open dialog or the launch slots.
class ShellLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    auto service = testing::open_service(testing::offline_options(dir_.path() / "data"));
    ASSERT_TRUE(service);
    // The game is created while the service is still at hand here; with_worker below takes the
    // service over, and from then on it is reached through the shell's worker.
    auto created = service->instance_library().create_instance("Stone Age", "1.21.4",
                                                               tervane_core::instances::Loader::Vanilla, {});
    ASSERT_TRUE(created) << created.error().message();
    game_ = created->id;
    window_.resize(1000, 700);
    root_ = new kit::OverlayRoot(&window_, timers_.get());
    shell_ = new LauncherShell(&window_);
    shell_->use_timers(*timers_);
    shell_->with_worker(testing::worker_over(std::move(service), timers_));
    shell_->launch().use_core(fake_.core({.hide = false, .foreground_on_exit = false}));
    shell_->launch().use_windows(windows_);
    shell_->launch().use_long_jobs(jobs_);
    // Has to follow with_worker, because it returns at once while the worker has no pool or
    // service, and the wait below would then never see a loaded library.
    shell_->follow_launcher();
    ASSERT_TRUE(pump_until([&] { return shell_->live_model().library_loaded; }));
    // Toasts from the set-up are taken out here, so a test that counts toasts finds just its own.
    toast::posted().take_all();
  }

  void TearDown() override {
    // A test may finish while a launch still holds its slot. Each such game gets a normal end,
    // code 0 after a start, before the members are destroyed.
    for (const auto& [id, slot] : shell_->launch().games()) fake_.end(id, GameExit{.code = 0, .started = true});
  }

  // Null means either that no dialog is open or that a different one is, so a wait on this does
  // not pass on the wrong question.
  QWidget* dialog(const char* id) const {
    QWidget* shown = root_->dialog();
    return shown != nullptr && shown->objectName() == id ? shown : nullptr;
  }
  // Null when that dialog is not the open one or has no such key, which lets a test check that a
  // key is missing. Tests that click the result wait for the dialog first.
  key::KeyButton* key_of(const char* dialog_id, const char* key_id) const {
    QWidget* shown = dialog(dialog_id);
    return shown != nullptr ? shown->findChild<key::KeyButton*>(key_id) : nullptr;
  }
  std::size_t state() const { return shell_->home().index(); }  // 3 continue, 4 launching, 5 playing

  QApplication& app_ = testing::test_app();
  tervane_testkit::TempDir dir_;
  std::shared_ptr<runtime::ManualTimers> timers_ = std::make_shared<runtime::ManualTimers>();
  FakeLaunches fake_;
  CountingWindows windows_;
  // Declared after the timers, the fake launches and the windows double, so it is destroyed before
  // them and takes its child shell along while they still exist.
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  LauncherShell* shell_ = nullptr;
  std::string game_;
  runtime::LongJobs jobs_;
};

TEST_F(ShellLaunch, TheQuestionsComeInTheirOrderAndAnAnswerChecksAgain) {
  auto service = shell_->worker().service;
  const fs::path folder = service->layout().game(game_);
  // The folder is really removed and the real new_game_folder is plugged in below, so the test can
  // see on disk that the answer made it again.
  fs::remove_all(folder);
  auto core = fake_.core({});
  core.new_game_folder = [service](const std::string& id) {
    return tervane_core::launcher_service::new_game_folder(*service, id);
  };
  shell_->launch().use_core(core);
  // One answer is used for each check, in this order: the first check asks about the folder, the
  // one after the answer asks for an account.
  fake_.answers = {Readiness{Readiness::MissingFolder{game_, "Stone \"Age\" 石"}}, Readiness{Readiness::NoAccount{}}};
  shell_->play(game_, tervane_core::settings::QuickPlayWorld{"World"}, &window_);
  ASSERT_TRUE(pump_until([&] { return dialog("missing-folder") != nullptr; }));
  EXPECT_EQ(state(), 3u);  // back to ready while the question waits
  EXPECT_FALSE(shell_->launch().target().has_value());
  auto* title = dialog("missing-folder")->findChild<QLabel*>("question-title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text().toStdString(),
            i18n::current_loader().format("missing-folder-title", {{"name", std::string("Stone \"Age\" 石")}}));
  EXPECT_NE(title->text().toStdString().find("Stone \"Age\" 石"), std::string::npos);
  EXPECT_EQ(dialog("missing-folder")->width(), 440);

  // Playing with an empty folder makes it and checks again from the start: now the account.
  key_of("missing-folder", "missing-folder-start")->spec().click();
  // Read without pumping events: the click itself closes the question, before the second check can
  // bring up the next dialog.
  EXPECT_EQ(root_->dialog(), nullptr);
  ASSERT_TRUE(pump_until([&] { return dialog("account-form-dialog") != nullptr; }));  // the offline account form
  EXPECT_TRUE(fs::is_directory(folder));
  // One check for play and one after the folder answer. The second ended in a question too, so no
  // game has a slot yet.
  EXPECT_EQ(fake_.check_count(), 2u);
  EXPECT_TRUE(shell_->launch().games().empty());
}

TEST_F(ShellLaunch, TheJavaQuestionShowsItsOfferAndCancellingDropsTheTarget) {
  const Readiness none{
      Readiness::JavaConflict{.offer = Readiness::JavaConflict::Offer::None, .chosen = 17, .needed = 21}};
  const Readiness download{Readiness::JavaConflict{
      .offer = Readiness::JavaConflict::Offer::Download, .offer_major = 21, .chosen = 17, .needed = 21}};
  // Three checks meet these answers in turn. The fourth finds none left and counts as ready, which
  // is how the last part of the test gets its launch.
  fake_.answers = {none, none, download};
  shell_->play(game_, std::nullopt, &window_);
  ASSERT_TRUE(pump_until([&] { return dialog("java-conflict") != nullptr; }));
  EXPECT_NE(key_of("java-conflict", "java-conflict-cancel"), nullptr);
  EXPECT_NE(key_of("java-conflict", "java-conflict-anyway"), nullptr);
  // With Offer::None there is nothing to switch to or download, so the dialog has just its cancel
  // and anyway keys.
  EXPECT_EQ(key_of("java-conflict", "java-conflict-switch"), nullptr);
  EXPECT_EQ(dialog("java-conflict")->findChild<QLabel*>("question-title")->text().toStdString(),
            i18n::current_loader().format("java-conflict-title", {{"needed", std::int64_t{21}}}));

  // Escape and a click on the backdrop close it; nothing answers.
  QTest::keyClick(dialog("java-conflict"), Qt::Key_Escape);
  EXPECT_EQ(root_->dialog(), nullptr);
  shell_->continue_launch(&window_);
  ASSERT_TRUE(pump_until([&] { return dialog("java-conflict") != nullptr; }));
  // A point near the overlay's corner, away from the dialog, so the click lands on the backdrop.
  QTest::mouseClick(root_, Qt::LeftButton, {}, QPoint(3, 3));
  QCoreApplication::processEvents();
  EXPECT_EQ(root_->dialog(), nullptr);
  // One check from play and one from continue_launch: closing the question by Escape or by the
  // backdrop did not start another.
  EXPECT_EQ(fake_.check_count(), 2u);

  // A download offer: the orange key; cancelling drops the pending target and starts nothing.
  shell_->launch().set_target(tervane_core::settings::QuickPlayServer{"host"});
  shell_->continue_launch(&window_);
  ASSERT_TRUE(pump_until([&] { return dialog("java-conflict") != nullptr; }));
  auto* offer = key_of("java-conflict", "java-conflict-switch");
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->spec().face_kind, key::KeyFace::Orange);
  EXPECT_EQ(offer->spec().label_text,
            i18n::current_loader().format("java-conflict-download", {{"major", std::int64_t{21}}}));
  EXPECT_FALSE(shell_->launch().target().has_value());  // kept by the question
  key_of("java-conflict", "java-conflict-cancel")->spec().click();
  EXPECT_EQ(root_->dialog(), nullptr);
  shell_->continue_launch(&window_);  // the next check is ready
  ASSERT_TRUE(pump_until([&] { return shell_->launch().has_slot(game_); }));
  // The flag tells whether the check looked at Java. Cancelling is not the same as launching
  // anyway, so the next check still looks.
  EXPECT_TRUE(fake_.checks.back());
  EXPECT_EQ(state(), 4u);
}

TEST_F(ShellLaunch, LaunchingAnywayTakesTheTargetBackAndSkipsTheJavaCheckOnce) {
  fake_.answers = {Readiness{Readiness::JavaConflict{.chosen = 17, .needed = 21}}};
  shell_->play(game_, tervane_core::settings::QuickPlayWorld{"World"}, &window_);
  ASSERT_TRUE(pump_until([&] { return dialog("java-conflict") != nullptr; }));
  key_of("java-conflict", "java-conflict-anyway")->spec().click();
  ASSERT_TRUE(pump_until([&] { return shell_->launch().has_slot(game_); }));
  // The first check looked at Java and raised the conflict; the one made after the anyway key left
  // Java out and went on to the launch.
  EXPECT_EQ(fake_.checks, (std::vector<bool>{true, false}));
  EXPECT_FALSE(shell_->launch().target().has_value());  // the start took it
}

// The Home tab moves to another game while a question or the account form is open (the current
// game changes, then a list reload presents it): the answer still starts the game it was asked
// about.
TEST_F(ShellLaunch, AnAnswerStartsTheGameItWasAskedAboutAfterHomeMovedOn) {
  // Each way of answering leads back to the launch by its own path: two by a key in a question,
  // the third by submitting the account form.
  enum class Ask : std::uint8_t { Java, Folder, Account };
  struct Case {
    const char* name;
    Ask ask;
    const char* dialog;
  };
  const std::vector<Case> cases = {
      {"java", Ask::Java, "java-conflict"},
      {"folder", Ask::Folder, "missing-folder"},
      {"account", Ask::Account, "account-form-dialog"},
  };
  auto& library = shell_->worker().service->instance_library();
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    using tervane_core::instances::Loader;
    // Every case makes its own two games, because the launch of an earlier case still holds a slot
    // and must not be mistaken for this one's.
    auto asked = library.create_instance(std::string(each.name) + " asked", "1.21.4", Loader::Vanilla, {});
    auto other = library.create_instance(std::string(each.name) + " other", "1.21.4", Loader::Vanilla, {});
    ASSERT_TRUE(asked && other);
    switch (each.ask) {
      case Ask::Java: fake_.answers = {Readiness{Readiness::JavaConflict{.chosen = 17, .needed = 21}}}; break;
      case Ask::Folder: fake_.answers = {Readiness{Readiness::MissingFolder{asked->id, asked->name}}}; break;
      case Ask::Account: fake_.answers = {Readiness{Readiness::NoAccount{}}}; break;
    }
    // The games were written straight to the service, so the shell learns of them when its lists
    // are read again.
    shell_->reload_lists();
    ASSERT_TRUE(pump_until([&] {
      return std::ranges::any_of(shell_->live_model().library, [&](const auto& card) { return card.id == asked->id; });
    }));
    shell_->play(asked->id, std::nullopt, &window_);
    ASSERT_TRUE(pump_until([&] { return dialog(each.dialog) != nullptr; }));
    shell_->choose_current(other->id);
    // The choice is saved on the worker and comes back later, so the test waits for it before
    // reloading. Otherwise Home could be presented with the old current game.
    ASSERT_TRUE(pump_until([&] { return shell_->current_game() == other->id; }));
    shell_->reload_lists();
    ASSERT_TRUE(pump_until([&] { return shell_->home().game() == other->id; }));

    switch (each.ask) {
      case Ask::Java: key_of(each.dialog, "java-conflict-anyway")->spec().click(); break;
      case Ask::Folder: key_of(each.dialog, "missing-folder-start")->spec().click(); break;
      case Ask::Account: {
        auto* form = dynamic_cast<accounts::AccountForm*>(dialog(each.dialog));
        ASSERT_NE(form, nullptr);
        form->name_input()->setText(QStringLiteral("Steve"));
        // The form answers through the accounts' ContinueLaunch event, which the shell handles in
        // a queued call. The launch therefore begins after submit has returned.
        form->submit();
        break;
      }
    }
    // Waits for a slot on either game, so starting the wrong one fails the checks below at once
    // and does not run into the time limit.
    ASSERT_TRUE(
        pump_until([&] { return shell_->launch().has_slot(asked->id) || shell_->launch().has_slot(other->id); }));
    EXPECT_TRUE(shell_->launch().has_slot(asked->id));
    EXPECT_FALSE(shell_->launch().has_slot(other->id));
    EXPECT_EQ(shell_->home().game(), asked->id);
    EXPECT_EQ(state(), 4u);
  }
}

TEST_F(ShellLaunch, AWindowClosedDuringTheCheckStartsNothing) {
  std::promise<void> release;
  auto released = release.get_future().share();
  auto core = fake_.core({});
  auto ready = core.readiness;
  // Holds the check on its worker thread until the promise is set. That makes sure the window is
  // deleted while the check is still under way.
  core.readiness = [released, ready](const std::string& id, bool java) {
    released.wait();
    return ready(id, java);
  };
  shell_->launch().use_core(core);
  // continue_launch acts on the game Home shows, so Home is given one directly.
  shell_->set_home({home::presentation::Continue{{.name = "Stone Age", .meta = {}, .game = game_, .scene = 0}}});
  auto* other = new QWidget;
  shell_->continue_launch(other);
  delete other;
  release.set_value();
  ASSERT_TRUE(pump_until([&] { return fake_.check_count() == 1; }));
  // A launch that must not happen gives no signal to wait for. Twenty rounds of event handling,
  // each capped at 5 ms, give a late answer the chance to arrive and show up as a slot.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(shell_->launch().games().empty());
}

TEST_F(ShellLaunch, PlayShowsLaunchingThenPlayingAndASecondPlayIsRefused) {
  shell_->play(game_, std::nullopt, &window_);
  ASSERT_TRUE(pump_until([&] { return shell_->launch().has_slot(game_); }));
  EXPECT_EQ(state(), 4u);
  // Playing a game also makes it the current one, and the service's context already has it by the
  // time the slot exists.
  EXPECT_EQ(shell_->worker().service->context().get().current_instance, game_);
  fake_.signal(game_, LaunchSignal::Started{});
  ASSERT_TRUE(pump_until([&] { return state() == 5u; }));

  shell_->play(game_, tervane_core::settings::QuickPlayWorld{"W"}, &window_);
  // Taken straight after play, before the event loop can run the flush that the shell queues for a
  // posted toast.
  const auto toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, i18n::text("launch-already-running"));
  // The refused play named a world. It must not stay behind as the target of a later launch.
  EXPECT_FALSE(shell_->launch().target().has_value());

  // Stop on Home cancels the game's token.
  shell_->home_intent(home::presentation::HomeIntent::StopGame);
  EXPECT_TRUE(shell_->launch().games().at(game_).cancel.is_cancelled());
  // Cancelling the token just asks the game to stop, so the test plays the stop and the exit
  // itself. The slot goes with the exit, and Home returns to its ready state.
  fake_.signal(game_, LaunchSignal::Stopped{});
  fake_.end(game_, GameExit{.stopped = true, .started = true});
  ASSERT_TRUE(pump_until([&] { return shell_->launch().games().empty(); }));
  EXPECT_EQ(state(), 3u);
}

}  // namespace
}  // namespace tervane_ui::shell
