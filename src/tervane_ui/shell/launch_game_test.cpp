// Play in the window, end to end: the real launcher service installs from the loopback mirror
// and runs the tiny game under the machine's Java; the home page follows the launch.
#include <QCoreApplication>
#include <QPointer>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launching/launch_test_support.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_ui/features/launch/launch_test_support.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::shell {
namespace {

using features::launch::LaunchEvent;

constexpr std::size_t continue_state = 3, launching_state = 4, playing_state = 5, failed_state = 6;

class ShellLaunchGame : public ::testing::Test {
 protected:
  void SetUp() override {
    java_ = tervane_core::launching::testing::system_java();
    if (!java_) GTEST_SKIP() << "no java on the PATH";
    dir_.write("settings.json", R"({"schema": 1, "accounts": [{"name": "Steve"}], "selected_account": "Steve"})");
    tervane_core::launcher_service::LauncherServiceOptions options;
    options.root = dir_.path();
    mirror_.point(options.endpoints);
    tervane_transfer::HttpTransportOptions http;
    http.ca_file = authority_.ca_file();
    auto transport = tervane_transfer::DefaultTransport::create(http);
    ASSERT_TRUE(transport.has_value());
    options.transport = std::make_shared<tervane_transfer::DefaultTransport>(std::move(*transport));
    options.workers = {.workers = 2, .max_blocking_threads = 4};
    auto opened = tervane_core::launcher_service::LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service_ = *opened;
    window_.resize(1100, 760);
    new kit::OverlayRoot(&window_, timers_.get());
    shell_ = new LauncherShell(&window_);
    shell_->use_timers(*timers_);
    shell_->with_worker(runtime::Worker{.pool = std::make_shared<tervane_runtime::WorkerPool>(
                                            tervane_runtime::WorkerPoolOptions{.workers = 2, .max_blocking_threads = 4}),
                                        .service = service_,
                                        .timers = timers_});
    shell_->launch().use_windows(windows_);
    QObject::connect(&shell_->launch(), &features::launch::Launch::event, [this](const LaunchEvent& event) {
      if (const auto* output = std::get_if<LaunchEvent::Output>(&event.value)) lines_ = output->lines;
    });
    toast::posted().take_all();
  }

  // A game of the mirror's modern release on this machine's Java; it plays `ms` then exits with `code`.
  std::string add(const std::string& name, int ms, int code) {
    tervane_core::instances::InstanceSettings settings;
    settings.java_path = java_;
    settings.max_memory_mb = 256;
    settings.launch.game_arguments = std::vector<std::string>{"--tiny-sleep-ms", std::to_string(ms), "--tiny-exit-code",
                                                              std::to_string(code)};
    auto store = service_->instances().lock();
    auto made = store->create_as(name, {name, mirror_.content().modern_release, std::nullopt,
                                        tervane_core::instances::Loader::Vanilla},
                                 settings, false, 1);
    EXPECT_TRUE(made.has_value()) << made.error().message();
    std::filesystem::create_directories(service_->layout().game(name));
    return name;
  }

  // Pumps until `done`, noting each home state seen on the way.
  template <class Pred>
  bool pump_until(Pred done, int ms = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > ms) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      const std::size_t now = shell_->home().index();
      if (states_.empty() || states_.back() != now) states_.push_back(now);
    }
    return true;
  }

  // Waits for the game's launch; the Java question the installed release raises (it asks for
  // Java 21, the machine's may be older) is answered "Launch anyway".
  bool started(const std::string& game) {
    auto* root = kit::OverlayRoot::of(&window_);
    const auto asked = [&] { return root->dialog() != nullptr && root->dialog()->objectName() == "java-conflict"; };
    if (!pump_until([&] { return shell_->launch().has_slot(game) || asked(); })) return false;
    if (asked()) {
      root->dialog()->findChild<key::KeyButton*>("java-conflict-anyway")->spec().click();
      java_asked_ = true;
    }
    return pump_until([&] { return shell_->launch().has_slot(game); });
  }

  // The error toasts posted or shown since the last look; the shown ones are closed.
  std::vector<toast::Toast> error_toasts() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    auto all = toast::posted().take_all();
    auto* root = kit::OverlayRoot::of(&window_);
    for (auto* shown : root->notifications()) {
      all.push_back(shown->toast());
      root->close_notification(shown);
    }
    std::erase_if(all, [](const toast::Toast& t) { return t.kind != toast::ToastKind::Error; });
    return all;
  }

  QApplication& app_ = testing::test_app();
  std::optional<std::filesystem::path> java_;
  tervane_testkit::TestAuthority authority_;
  tervane_testkit::GameMirrorServer mirror_{authority_};
  tervane_testkit::TempDir dir_;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service_;
  std::shared_ptr<runtime::ManualTimers> timers_ = std::make_shared<runtime::ManualTimers>();
  features::launch::testing::CountingWindows windows_;
  QWidget window_;
  LauncherShell* shell_ = nullptr;
  std::vector<std::size_t> states_;
  std::vector<std::string> lines_;
  bool java_asked_ = false;
};

TEST_F(ShellLaunchGame, PlayRunsTheGameAndHomeFollowsItToItsEnd) {
  const auto quick = add("quick", 2500, 0);
  const auto broken = add("broken", 1500, 1);
  shell_->follow_launcher();
  ASSERT_TRUE(pump_until([&] { return shell_->live_model().library.size() == 2; }));
  // A game page in the history, then Home.
  shell_->open_game(broken, std::nullopt, &window_);
  shell_->navigation().select_route(Route::Home);
  ASSERT_EQ(shell_->navigation().history().back_stack().back().game, broken);

  states_.clear();
  shell_->play(quick, std::nullopt, &window_);
  ASSERT_TRUE(started(quick));
  ASSERT_TRUE(pump_until([&] { return shell_->home().index() == playing_state; })) << states_.size();
  EXPECT_EQ(service_->context().get().current_instance, quick);  // saved first
  const std::vector<std::size_t> seen(states_.begin(), states_.end());
  // The states are sampled between turns of the event loop, so the new game's Continue, which
  // may last a single turn, can be missed under load; when seen, it comes before Launching.
  EXPECT_NE(std::ranges::find(seen, launching_state), seen.end());
  const auto continued = std::ranges::find(seen, continue_state);
  if (continued != seen.end()) {
    EXPECT_LT(continued, std::ranges::find(seen, launching_state));
  }
  EXPECT_LT(std::ranges::find(seen, launching_state), std::ranges::find(seen, playing_state));
  for (const auto& place : shell_->navigation().history().back_stack()) EXPECT_FALSE(place.is_game_page());
  EXPECT_EQ(shell_->game_page(broken), nullptr);

  // A second Play while it runs.
  shell_->play(quick, std::nullopt, &window_);
  auto told = toast::posted().take_all();
  ASSERT_EQ(told.size(), 1u);  // not yet shown: the window takes it on its next turn
  EXPECT_EQ(told[0].message, i18n::text("launch-already-running"));

  ASSERT_TRUE(pump_until([&] { return shell_->launch().games().empty(); }));
  EXPECT_EQ(shell_->home().index(), continue_state);
  EXPECT_NE(std::ranges::find(lines_, "Setting user: Steve"), lines_.end());
  EXPECT_TRUE(error_toasts().empty());

  // Exit 1 while the Library tab shows: Failed, told by a toast.
  shell_->navigation().select_route(Route::Library);
  shell_->play(broken, std::nullopt, &window_);
  ASSERT_TRUE(started(broken));
  ASSERT_TRUE(pump_until([&] { return shell_->launch().games().empty(); }));
  EXPECT_EQ(shell_->home().index(), failed_state);
  auto failures = error_toasts();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].message.rfind("broken \u00B7 ", 0), 0u) << failures[0].message;

  // The same on Home: the page speaks for itself.
  shell_->navigation().select_route(Route::Home);
  shell_->home_intent(home::presentation::HomeIntent::Recover);
  ASSERT_TRUE(started(broken));
  ASSERT_TRUE(pump_until([&] { return shell_->launch().games().empty(); }));
  EXPECT_EQ(shell_->home().index(), failed_state);
  EXPECT_TRUE(error_toasts().empty());
  // The launcher's defaults: never hidden, brought back at each end.
  EXPECT_EQ(windows_.hidden, 0);
  EXPECT_EQ(windows_.brought.size(), 3u);
}

TEST_F(ShellLaunchGame, EnteringAWorldFromItsPageStartsItThereAndFreesThePage) {
  const auto game = add("worlds", 1500, 0);
  std::filesystem::create_directories(service_->layout().game(game) / "saves" / "Home Base");
  shell_->follow_launcher();
  ASSERT_TRUE(pump_until([&] { return shell_->live_model().library.size() == 1; }));
  shell_->open_game(game, std::nullopt, &window_);
  QPointer<GamePage> page(shell_->game_page(game));
  ASSERT_TRUE(page);
  // The page's busy mark when the game has started.
  std::optional<bool> busy_when_settled;
  QObject::connect(&shell_->launch(), &features::launch::Launch::event, [&](const LaunchEvent& event) {
    const auto* signal = std::get_if<LaunchEvent::Signal>(&event.value);
    if (signal == nullptr || signal->id != game || busy_when_settled) return;
    if (std::holds_alternative<tervane_core::launching::LaunchSignal::Started>(signal->signal.value) && page) {
      busy_when_settled = page->view().busy();
    }
  });
  page->view().send(instance_detail::intent::PlayWorld{.world = "Home Base"}, &window_);
  EXPECT_TRUE(page->view().busy());
  ASSERT_TRUE(started(game));
  ASSERT_TRUE(pump_until([&] { return shell_->launch().games().empty(); }));
  EXPECT_EQ(busy_when_settled, std::optional<bool>(false));
  const auto arg = [&](const std::string& text) { return std::ranges::find(lines_, "arg: " + text) != lines_.end(); };
  EXPECT_TRUE(arg("--quickPlaySingleplayer"));
  EXPECT_TRUE(arg("Home Base"));
  EXPECT_TRUE(error_toasts().empty());
}

}  // namespace
}  // namespace tervane_ui::shell
