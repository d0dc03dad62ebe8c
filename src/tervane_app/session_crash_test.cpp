// A real game whose last session crashed, with the built-in crash analyzer: the history tab's
// session row opens the crash report written nearest the session's end, with what the analyzer
// found in it, through the real service and the game page's host.
#include <QLabel>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tervane_core/instances/history.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_plugin_crash_analyzer/crash_analyzer.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/frame.hpp"
#include "tervane_ui/instance_detail/panels/bodies.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
namespace tervane_app {
namespace {

namespace fs = std::filesystem;
using tervane_ui::instance_detail::InstanceDetailView;
using tervane_ui::instance_detail::InstanceIntent;
namespace logs = tervane_ui::instance_detail::diagnostics::logs;

// Builds a crashed session and two backdated crash reports on disk, then drives the history tab as
// a player would, without showing a window. Data goes from the history log and report files
// through the service's worker to the page, while clicks travel back as intents that the game
// object dispatches on that page. Session, reports and row share one start time, so the files must
// be in place before the tab is opened.
void write_report(const fs::path& path, const std::string& text, std::uint64_t unix_seconds) {
  // The temporary stream closes at the end of this statement; a later flush would overwrite the
  // time set below.
  std::ofstream(path, std::ios::binary) << text;
  // The file clock may count from another epoch than the system clock, so only the distance from
  // now is carried over. A report at started + 100 gives about -7100 seconds.
  const auto since = std::chrono::seconds(unix_seconds) - std::chrono::duration_cast<std::chrono::seconds>(
                                                              std::chrono::system_clock::now().time_since_epoch());
  fs::last_write_time(path, fs::file_time_type::clock::now() + since);
}

TEST(SessionCrash, TheHistoryRowOpensTheNewerReportWithTheAnalyzersFindings) {
  tervane_ui::testing::test_app();
  tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::English);
  tervane_testkit::TempDir dir;
  auto options = tervane_ui::testing::offline_options(dir.path() / "data");
  options.plugins = {std::make_shared<tervane_plugin_crash_analyzer::crash_analyzer::CrashAnalyzer>("test")};
  auto service = tervane_ui::testing::open_service(std::move(options));
  ASSERT_TRUE(service);
  auto made = service->instance_library().create_instance("Crashy", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
  ASSERT_TRUE(made) << made.error().message();
  const std::string id = made->id;

  // Two hours back, so the 600-second session ended about 6600 seconds ago and both report times
  // lie in the past.
  const std::uint64_t started =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count()) -
      7200;
  auto history = tervane_core::instances::HistoryLog::for_instance(dir.path() / "data", id);
  ASSERT_TRUE(history.append(tervane_core::instances::SessionEvent{
      .started = started, .seconds = 600, .exit_code = 1, .outcome = tervane_core::instances::SessionOutcome::Crashed}));

  tervane_ui::features::game::Game game;
  game.set_worker(tervane_ui::testing::worker_over(service));
  const fs::path reports = service->layout().game(id) / "crash-reports";
  fs::create_directories(reports);
  // 500 seconds before the session's end, against 10 for the newer report, so picking the wrong
  // file would fail the source check below.
  write_report(reports / "crash-older.txt", "---- Minecraft Crash Report ----\nDescription: older\n", started + 100);
  write_report(reports / "crash-newer.txt",
               "---- Minecraft Crash Report ----\nDescription: Out of memory\njava.lang.OutOfMemoryError: Java heap space\n",
               started + 590);

  QWidget window;
  std::unique_ptr<InstanceDetailView> page;
  // The lambda holds the pointer by reference and reads it at dispatch, since the page does not
  // exist yet when the lambda is made.
  page = std::make_unique<InstanceDetailView>(id, [&](InstanceIntent intent, QWidget* where) {
    game.dispatch(id, page.get(), std::move(intent), where);
  });
  page->history_view = 1;
  page->open_tab(static_cast<std::size_t>(tervane_ui::instance_detail::Tab::History), &window);
  // The first test guards the dereference while nothing has arrived; the second needs the value
  // itself to hold.
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return page->history() && *page->history(); }));
  std::unique_ptr<QWidget> drawn(tervane_ui::instance_detail::panels::history_body(*page, &window, tervane_ui::kit::body()));
  // The button's name ends in the session's start time, which ties it to the appended event.
  auto* inspect = drawn->findChild<tervane_ui::key::KeyButton*>(QStringLiteral("session-inspect-%1").arg(started));
  ASSERT_NE(inspect, nullptr);
  inspect->click();
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] {
    // Nothing paints the page here, so each poll runs this step by hand.
    tervane_ui::instance_detail::before_drawing(*page, &window);
    const auto& read = page->log_read();
    // Any state but Reading ends the wait, a failed read too, so Ready is checked separately
    // below.
    return read && !std::holds_alternative<logs::read::Reading>(read->state);
  }));
  EXPECT_EQ(page->log_source(), tervane_ui::instance_detail::intent::GameLogSource::crash("crash-newer.txt"));
  const auto* ready = std::get_if<logs::read::Ready>(&page->log_read()->state);
  ASSERT_NE(ready, nullptr);
  EXPECT_NE(ready->text->find("OutOfMemoryError"), std::string::npos);
  // Stops the test before front() is called on an empty list, which is undefined.
  ASSERT_FALSE(ready->findings.empty());
  EXPECT_EQ(ready->findings.front().plugin_id, tervane_plugin_crash_analyzer::crash_analyzer::plugin_id);
  EXPECT_EQ(ready->findings.front().finding.id, "out-of-memory");
  // No local object restores the language set at the start, so the last step switches it.
  tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::SimplifiedChinese);
}

}  // namespace
}  // namespace tervane_app
// NOLINTEND(bugprone-unchecked-optional-access)
