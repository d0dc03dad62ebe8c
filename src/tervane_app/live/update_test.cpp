/*
 * Tests the update loop against a signed release on a local HTTPS server, and its wiring against a
 * real shell. `Release` serves the list and the package and builds the client, `options` adds a
 * fake installation, and `Published` collects events from the loop's thread so that a test can
 * wait for a given number of them. The loop tests compare the exact order of statuses. The
 * `UpdateWiring` tests pump the UI thread instead, because there the events arrive as queued
 * calls. The last test covers the restart request on its own.
 */
#include "tervane_app/live/update.hpp"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "tervane_app/backend.hpp"
#include "tervane_app/logging.hpp"
#include "tervane_app/live/wiring.hpp"
#include "tervane_app/relaunch.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/release_signer.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_transfer/http_transport.hpp"
#include "tervane_ui/features/launch/launch_test_support.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"

namespace update_loop_test {
namespace {

namespace fs = std::filesystem;
using tervane_app::live::update::Loop;
using tervane_app::live::update::LoopOptions;
using tervane_app::live::update::UpdateCommand;
using tervane_app::live::update::UpdateEvent;
using tervane_ui::live::UpdateStatus;
using Kind = tervane_ui::live::UpdateStatus::Kind;
using namespace std::chrono_literals;

const std::string list_path = "/releases/latest/download/SHA256SUMS.txt";
// The version and the platform are part of the name. It has to fit the target in `options` and be
// newer than the client's 0.2.4 to count as an update.
const std::string package_name = "Tervanex-0.3.0-macos-arm64.dmg";
const std::string package_path = "/releases/download/v0.3.0/" + package_name;
const std::string package = "a disk image of 0.3.0";

std::string sha256(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

// A signed release on loopback under "/primary" and "/mirror", and a client for it.
struct Release {
  tervane_testkit::TestAuthority authority;
  // The server is built from the authority, which therefore has to be declared before it.
  tervane_testkit::HttpServer server{authority};
  tervane_testkit::ReleaseSigner signer;
  tervane_testkit::TempDir data;

  // Both sources get the same list and the same signature, made with the key whose public half the
  // client is given.
  void publish(const std::string& version_line) {
    for (const char* base : {"/primary", "/mirror"}) {
      server.serve(std::string(base) + list_path, version_line);
      server.serve(std::string(base) + list_path + ".sig", signer.sign(version_line));
    }
  }
  void publish_newer() {
    publish(sha256(package) + "  " + package_name + "\n");
    // The package is served under "/primary" only, which is also the address that `downloads`
    // counts.
    server.serve("/primary" + package_path, package);
  }
  std::uint64_t downloads() const { return server.requests("/primary" + package_path); }

  // A client that believes it is version 0.2.4. It accepts the server through the authority's
  // certificate file, and its empty sleep function keeps pauses from costing test time.
  std::shared_ptr<const tervane_updater::UpdateClient> client(
      std::optional<tervane_updater::UpdateRestriction> restriction = std::nullopt) {
    auto transport = tervane_transfer::HttpTransport::create({.ca_file = authority.ca_file()});
    auto engine = tervane_transfer::TransferEngine::create(
        std::make_shared<tervane_transfer::HttpTransport>(std::move(*transport)), 4);
    return std::make_shared<const tervane_updater::UpdateClient>(tervane_updater::ClientOptions{
        .engine = std::move(*engine),
        .restriction = restriction,
        .version = *tervane_core::SemanticVersion::parse("0.2.4"),
        .updates_folder = data.path() / "updates",
        .primary = server.url("/primary"),
        .fallback = server.url("/mirror"),
        .key = signer.public_key(),
        .sleep = [](std::chrono::nanoseconds) {}});
  }
};

// What the loop published, waited for from the test's thread.
struct Published {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<UpdateEvent> events;

  // The function keeps a pointer to this object, so a `Published` has to outlive its loop. The
  // tests declare it first, and the loop is joined before it goes.
  std::function<void(UpdateEvent)> sink() {
    return [this](UpdateEvent event) {
      {
        // The lock ends with this inner block, so a woken test does not run straight into a held
        // mutex.
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
      }
      changed.notify_all();
    };
  }
  // The statuses once `count` events have arrived (empty on time-out).
  std::vector<UpdateStatus> statuses(std::size_t count) {
    std::unique_lock lock(mutex);
    // The count covers every event, restarts included, while the result holds statuses only. It
    // holds all that have arrived, which can be more than `count`.
    if (!changed.wait_for(lock, 10s, [&] { return events.size() >= count; })) return {};
    std::vector<UpdateStatus> out;
    for (const auto& event : events) {
      if (const auto* status = std::get_if<UpdateStatus>(&event)) out.push_back(*status);
    }
    return out;
  }
  // `at` counts from 0 over all events. Empty when the event does not come in time and also when
  // it is a status.
  std::optional<tervane_updater::Relaunch> relaunch(std::size_t at) {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, 10s, [&] { return events.size() > at; })) return std::nullopt;
    if (const auto* relaunch = std::get_if<tervane_updater::Relaunch>(&events[at])) return *relaunch;
    return std::nullopt;
  }
};

UpdateStatus status(Kind kind, std::string text = {}) {
  UpdateStatus made;
  made.kind = kind;
  made.text = std::move(text);
  return made;
}

tervane_updater::Relaunch installed() { return {.bundle = fs::path("/Applications/Tervanex.app")}; }

// The target is fixed, so the tests behave alike on every build platform. The fake installation
// accepts only the expected file name, which shows that the loop passes on the path it downloaded
// to.
LoopOptions options(Release& release, Published& published, bool automatic) {
  return {.client = release.client(),
          .auto_update = automatic,
          .publish = published.sink(),
          .target = tervane_updater::AssetTarget::macos_arm64(),
          .install = [](const fs::path& path) -> std::expected<tervane_updater::Relaunch, tervane_updater::UpdateError> {
            if (path.filename() != package_name) return std::unexpected(tervane_updater::UpdateError::install("wrong file"));
            return installed();
          }};
}

TEST(UpdateLoop, DownloadsInstallsAndHoldsANewerRelease) {
  Release release;
  release.publish_newer();
  Published published;
  Loop loop(options(release, published, true));
  const std::vector<UpdateStatus> first = {status(Kind::Checking), status(Kind::Downloading, "0.3.0"),
                                           status(Kind::Installing, "0.3.0"), status(Kind::UpdateReady, "0.3.0")};
  EXPECT_EQ(published.statuses(4), first);
  std::ifstream downloaded(release.data.path() / "updates" / package_name);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(downloaded), {}), package);

  // A second check finds the held version: ready again, nothing downloaded.
  loop.send(UpdateCommand::CheckNow);
  // Four events from the first check and two from this one make six; Downloading and Installing
  // are missing because the version is held.
  auto again = published.statuses(6);
  ASSERT_EQ(again.size(), 6u);
  EXPECT_EQ(again[4], status(Kind::Checking));
  EXPECT_EQ(again[5], status(Kind::UpdateReady, "0.3.0"));
  EXPECT_EQ(release.downloads(), 1u);

  loop.send(UpdateCommand::Install);
  // Six statuses fill the indexes 0 to 5, so the restart is the event at index 6.
  EXPECT_EQ(published.relaunch(6), installed());
}

TEST(UpdateLoop, FailedChecksShowTheirFailureOnlyWhenAskedFor) {
  Release release;  // nothing published: both sources answer 404
  auto lines = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
  auto log = tervane_app::logging::logger("tervanex::live::update");
  log->sinks().push_back(lines);
  Published published;
  {
    Loop loop(options(release, published, true));
    // The automatic check logs its failure and puts back what was shown before "checking".
    EXPECT_EQ(published.statuses(2), (std::vector<UpdateStatus>{status(Kind::Checking), status(Kind::NotChecked)}));
    loop.send(UpdateCommand::CheckNow);
    // The automatic check gave Checking and NotChecked; the visible one adds Checking and Failed.
    // The failure stays as the last status, since nothing is held that could replace it.
    auto statuses = published.statuses(4);
    ASSERT_EQ(statuses.size(), 4u);
    EXPECT_EQ(statuses[3].kind, Kind::Failed);
    EXPECT_TRUE(statuses[3].text.starts_with("update request: update request: ")) << statuses[3].text;
    EXPECT_NE(statuses[3].text.find("; fallback failed: "), std::string::npos);
  }
  // The loop was joined at the end of the block above, so its thread no longer logs while the list
  // of sinks changes.
  log->sinks().pop_back();
  const auto records = lines->last_formatted();
  // One record for two failures: the one the user asked for is published as a status and not
  // logged.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].find("automatic update check failed: update request: "), std::string::npos) << records[0];
}

TEST(UpdateLoop, ChecksHourlyOnlyWhileAutomaticUpdatesAreOn) {
  Release release;
  // The digest only has to have the right length, because a version that is not newer is not
  // downloaded.
  release.publish(std::string(64, 'a') + "  Tervanex-0.2.4-macos-arm64.dmg\n");  // the running version
  Published published;
  // The loop's thread reads this clock while the test moves it.
  std::mutex clock_mutex;
  auto now = std::chrono::steady_clock::time_point{};
  auto advance = [&](std::chrono::hours hours) {
    std::lock_guard lock(clock_mutex);
    now += hours;
  };
  auto made = options(release, published, false);
  made.now = [&] {
    std::lock_guard lock(clock_mutex);
    return now;
  };
  // With the default slice the loop would sleep a real hour before it looked at the test's clock
  // again. At 5 ms it notices a jump almost at once.
  made.slice = 5ms;
  Loop loop(std::move(made));

  advance(2h);  // off: no check at start, none on the hour
  loop.send(UpdateCommand::AutomaticOn);  // checks at once
  EXPECT_EQ(published.statuses(2), (std::vector<UpdateStatus>{status(Kind::Checking), status(Kind::UpToDate)}));
  // The switch was handled at 2h and set the next tick to 3h, which is exactly the time now.
  advance(1h);
  EXPECT_EQ(published.statuses(4).size(), 4u);  // the hourly check
  loop.send(UpdateCommand::AutomaticOff);
  advance(3h);
  loop.send(UpdateCommand::CheckNow);  // the user's check still runs
  auto statuses = published.statuses(6);
  ASSERT_EQ(statuses.size(), 6u);
  EXPECT_EQ(statuses[5], status(Kind::UpToDate));
  // About ten slices, enough for the loop to read the clock several times.
  std::this_thread::sleep_for(50ms);
  // `statuses` returns everything that has arrived, so a seventh event would make this size 7.
  EXPECT_EQ(published.statuses(6).size(), 6u);  // no hourly check while off
  EXPECT_EQ(release.downloads(), 0u);
}

TEST(UpdateLoop, ARestrictedInstallationSaysSoAndNeverAsks) {
  Release release;
  Published published;
  auto made = options(release, published, true);
  made.client = release.client(tervane_updater::UpdateRestriction::PackageManagedLinux);
  Loop loop(std::move(made));
  const auto restricted = tervane_app::live::update::restricted(tervane_updater::UpdateRestriction::PackageManagedLinux);
  EXPECT_EQ(published.statuses(1), std::vector<UpdateStatus>{restricted});
  loop.send(UpdateCommand::AutomaticOn);
  loop.send(UpdateCommand::CheckNow);
  // Two statuses for three occasions: the start and `CheckNow` each publish the restriction, while
  // `AutomaticOn` publishes nothing.
  EXPECT_EQ(published.statuses(2), (std::vector<UpdateStatus>{restricted, restricted}));
  EXPECT_EQ(release.server.requests("/primary" + list_path), 0u);
}

// Fixed answers, so the appearance does not depend on the settings of the machine that runs the
// tests.
struct QuietSystem final : tervane_ui::platform::SystemSettings {
  tervane_ui::platform::Tone appearance() const override { return tervane_ui::platform::Tone::Light; }
  bool reduced_motion() const override { return false; }
};

// The live wiring around a real backend on a temporary data folder.
class UpdateWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    tervane_ui::testing::test_app();
    backend_ = tervane_app::backend::Backend::open(data_.path() / "data",
                                                   {.transport = std::make_shared<tervane_transfer::FileTransport>()});
    ASSERT_TRUE(backend_) << backend_.error();
    glue_.sync = [] {};
    glue_.redraw = [] {};
    wiring_ = tervane_app::live::wiring::make(*backend_, glue_, false);
    wiring_.quit = [this] { ++quits_; };
    shell_ = tervane_app::live::wiring::build(wiring_, window_);
    wiring_.shell = shell_;  // `build` takes its own copy of the wiring
  }
  void TearDown() override {
    // The request is kept outside the fixture and would otherwise still be there for the next
    // test.
    tervane_app::relaunch::forget();
    // Lets go of the loop while the shell, the window and the glue still exist.
    if (wiring_.state) wiring_.state->updates.reset();
  }
  // Events have to be pumped here, because a status reaches the live model through a call queued
  // for the UI thread.
  bool shows(Kind kind) {
    return tervane_ui::testing::pump_until([&] { return shell_->live_model().update.kind == kind; });
  }

  QApplication& app_ = tervane_ui::testing::test_app();  // before the widgets
  tervane_testkit::TempDir data_;
  // Holds an error until `SetUp` has opened the backend.
  std::expected<tervane_app::backend::Backend, std::string> backend_ = std::unexpected(std::string());
  tervane_ui::theme::look::Context context_;
  QuietSystem system_;
  tervane_ui::platform::Glue glue_{context_, &system_};
  QWidget window_;
  tervane_app::live::wiring::Wiring wiring_;
  tervane_ui::shell::LauncherShell* shell_ = nullptr;
  int quits_ = 0;
};

TEST_F(UpdateWiring, ThisBuildShowsItCannotUpdateItself) {
  ASSERT_TRUE(shows(Kind::Restricted));
  // The settings page keeps its own copy of the status, which has to agree with the live model.
  EXPECT_EQ(shell_->settings().inputs().update, shell_->live_model().update);
}

TEST_F(UpdateWiring, ApplyUpdateWaitsWhileAGameRuns) {
  Release release;
  release.publish_newer();
  Published unused;
  // This ends the loop made with the wiring and sets its own `publish`, so `unused` receives
  // nothing.
  tervane_app::live::update::start(wiring_, options(release, unused, true));
  // `start` replaces the `true` passed above with the saved choice. Asking for a check makes the
  // test independent of that choice.
  wiring_.state->updates->send(UpdateCommand::CheckNow);
  ASSERT_TRUE(shows(Kind::UpdateReady));
  EXPECT_EQ(shell_->live_model().update.text, "0.3.0");

  tervane_ui::features::launch::testing::FakeLaunches fake;
  shell_->launch().use_core(fake.core({}));
  shell_->launch().start("a", &window_);
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return shell_->launch().has_slot("a"); }));
  // The slot for "a" exists by now, so `apply` returns before it sends anything to the loop.
  shell_->live()(tervane_ui::live::LiveIntent(tervane_ui::live::intent::ApplyUpdate{}), &window_);

  fake.end("a", tervane_core::launching::GameExit{.code = 0, .started = true});
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return !shell_->launch().has_slot("a"); }));
  shell_->live()(tervane_ui::live::LiveIntent(tervane_ui::live::intent::ApplyUpdate{}), &window_);
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return quits_ > 0; }));
  // Pumps for another 100 ms, so that a second quit arriving late would still be counted below.
  tervane_ui::testing::pump_until([] { return false; }, 100ms);
  EXPECT_EQ(quits_, 1);  // the request made while the game ran was dropped
  EXPECT_EQ(tervane_app::relaunch::requested(), installed().bundle);
}

// The weak pointer tells whether the service is still owned. Here another thread gives it up after
// about 30 ms, well within the 10 s allowed.
TEST(Relaunch, StartsOnlyOnceTheServiceIsGone) {
  tervane_app::relaunch::request("/Applications/Tervanex.app");
  auto service = std::make_shared<int>(1);
  std::weak_ptr<const void> held = service;
  std::atomic<bool> dropped = false;
  std::jthread holder([&] {
    std::this_thread::sleep_for(30ms);
    // Set before the reset, so whoever finds the service gone also finds the flag set. In the
    // other order the check in the callback could fail by timing.
    dropped = true;
    service.reset();
  });
  std::vector<fs::path> started;
  EXPECT_TRUE(tervane_app::relaunch::start_requested(held, 10s, [&](const fs::path& bundle) -> std::expected<void, std::string> {
    EXPECT_TRUE(dropped.load());
    started.push_back(bundle);
    return {};
  }));
  EXPECT_EQ(started, std::vector<fs::path>{"/Applications/Tervanex.app"});
  // `kept` stays owned during the whole call, so the start has to be refused; the callback fails
  // the test if it runs.
  auto kept = std::make_shared<int>(2);
  EXPECT_FALSE(tervane_app::relaunch::start_requested(kept, 20ms, [](const fs::path&) -> std::expected<void, std::string> {
    ADD_FAILURE() << "started while the service was held";
    return {};
  }));
  tervane_app::relaunch::forget();
}

}  // namespace
}  // namespace update_loop_test
