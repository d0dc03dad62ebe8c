/*
 * Starts small games through LaunchFixture, whose mirror server supplies the downloads, and checks
 * what a launch leaves behind: the result, the printed lines, the session history, the
 * running-session marker and the installed flag. A first launch goes from request through
 * preparation and process start to the recorded end; later launches of the same fixture reuse what
 * the first one placed on disk. Tests that stop sooner call the request, the preparation or the
 * end-of-game recording directly. LaunchWatcher collects plug-in events from the host for one of
 * the tests. A fixture is local to its test, so folders and history are not shared between tests.
 */
#include "tervane_core/launching/parts.hpp"

#include <condition_variable>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "tervane_core/game_settings/storage.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/launching/launch_test_support.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/storage/database.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"

namespace tervane_core::launching {
namespace {

namespace fs = std::filesystem;
namespace tk = tervane_testkit;
using launcher::LaunchUpdate;
using testing::LaunchFixture;
using testing::system_java;

// The first loop fills the disk from the mirror and the second one relaunches from it, so the
// order of the two loops is part of the test.
TEST(LaunchEndToEnd, VanillaAndFabricStartFromAnEmptyFolderThenOffline) {
  // A machine without Java fails here with a clear reason instead of a confusing launch error
  // further down.
  ASSERT_TRUE(system_java()) << "no java on the PATH";
  LaunchFixture f;
  f.add("vanilla");
  f.add("fabric", instances::Loader::Fabric, f.mirror.content().fabric_versions[1]);

  for (const std::string id : {"vanilla", "fabric"}) {
    auto run = f.launch(id);
    ASSERT_TRUE(run.exit.has_value()) << id << ": " << run.exit.error().message();
    // The started flag does not prove that the line was printed: run_with_environment also sets it
    // when the grace time passes with the process still running. That is why the output is
    // searched for the line separately.
    EXPECT_TRUE(run.exit->started) << id;
    EXPECT_EQ(run.exit->code, 0) << id;
    EXPECT_NE(std::ranges::find(run.lines, "Setting user: Steve"), run.lines.end()) << id;
    auto sessions = instances::HistoryLog::for_instance(f.dir.path(), id).sessions();
    ASSERT_TRUE(sessions.has_value());
    // Exactly one session: a launch that recorded both its attempt and its end as separate entries
    // would give 2 here.
    ASSERT_EQ(sessions->size(), 1u) << id;
    EXPECT_EQ(sessions->front().outcome, instances::SessionOutcome::Clean);
    // The marker named after the game must be gone once the game has ended.
    EXPECT_FALSE(fs::exists(storage::Layout(f.dir.path()).sessions() / (id + ".json")));
    // The flag is read from the registry after the run, so it shows that the launch itself marked
    // the game as installed.
    EXPECT_TRUE(f.registry->record(id)->installed);
  }

  // Installed games start without asking the network for anything.
  const auto connections = f.mirror.server().connections_accepted();
  // Both games go again in the same fixture, with the connection count taken after both first
  // runs. Taken any earlier, it would miss the downloads of the second game and the comparison
  // below would fail.
  for (const std::string id : {"vanilla", "fabric"}) {
    auto run = f.launch(id);
    ASSERT_TRUE(run.exit.has_value()) << id << ": " << run.exit.error().message();
    EXPECT_NE(std::ranges::find(run.lines, "Setting user: Steve"), run.lines.end()) << id;
  }
  EXPECT_EQ(f.mirror.server().connections_accepted(), connections);
}

// The mirror's Forge installer has no processors: its loader is complete once the installer is
// verified and its library placed.
TEST(LaunchEndToEnd, AForgeGameStartsFromItsInstallerThenOffline) {
  ASSERT_TRUE(system_java()) << "no java on the PATH";
  LaunchFixture f;
  // The recommended Forge version comes from the mirror's own content, so the test follows the
  // mirror when its versions change.
  f.add("forge", instances::Loader::Forge, f.mirror.content().forge_recommended);

  auto run = f.launch("forge");
  ASSERT_TRUE(run.exit.has_value()) << run.exit.error().message();
  EXPECT_TRUE(run.exit->started);
  EXPECT_EQ(run.exit->code, 0);
  EXPECT_NE(std::ranges::find(run.lines, "Setting user: Steve"), run.lines.end());

  // The baseline is read after the install and before the second launch; any connection accepted
  // in between makes the last comparison fail.
  const auto connections = f.mirror.server().connections_accepted();
  auto again = f.launch("forge");
  ASSERT_TRUE(again.exit.has_value()) << again.exit.error().message();
  EXPECT_NE(std::ranges::find(again.lines, "Setting user: Steve"), again.lines.end());
  EXPECT_EQ(f.mirror.server().connections_accepted(), connections);
}

// The JVM refuses an option before the game prints its start line: whoever waits for the game
// gets the failure as the result, not only on the updates, and the session is a failed start.
TEST(LaunchEndToEnd, AGameThatExitsBeforeItStartsFailsTheLaunch) {
  ASSERT_TRUE(system_java()) << "no java on the PATH";
  LaunchFixture f;
  f.add("early");
  {
    // The block ends the hold on the store before the launch begins. The settings are a copy, so
    // the changed option counts only once update_settings has stored it.
    auto store = f.registry->lock();
    auto settings = store->get("early")->settings;
    // HotSpot refuses an unknown -XX option and exits with code 1 before running any game code, so
    // the start line is never printed.
    settings.jvm_arguments = {"-XX:+NoSuchTervaneOption"};
    ASSERT_TRUE(store->update_settings("early", settings).has_value());
  }
  auto run = f.launch("early");
  ASSERT_FALSE(run.exit.has_value());
  EXPECT_EQ(run.exit.error().kind(), ServiceError::Kind::Launch);
  // The code in the message is the JVM's own exit status. The process ends before the marker line
  // and within the grace time, so started stays false and the exit becomes an error, not a result
  // with code 1.
  EXPECT_EQ(run.exit.error().message(), "the game exited before it started (exit code 1)");
  EXPECT_NE(std::ranges::find(run.lines, "Error: Could not create the Java Virtual Machine."), run.lines.end());
  auto sessions = instances::HistoryLog::for_instance(f.dir.path(), "early").sessions();
  ASSERT_TRUE(sessions.has_value());
  ASSERT_EQ(sessions->size(), 1u);
  EXPECT_EQ(sessions->front().outcome, instances::SessionOutcome::FailedToStart);
  // A failed start must clear its marker just as a clean end does.
  EXPECT_FALSE(fs::exists(storage::Layout(f.dir.path()).sessions() / "early.json"));
}

// Covers two ways to end before a process exists: version 9.9, which cannot be resolved, and a
// token that is cancelled before the launch begins. Both still leave one history entry, told apart
// by their outcome.
TEST(LaunchEndToEnd, FailedAndCancelledLaunchesLeaveAnAttemptAndNoMarker) {
  LaunchFixture f;
  f.add("unknown", instances::Loader::Vanilla, std::nullopt, "9.9");
  f.add("vanilla");
  auto failed = f.launch("unknown");
  ASSERT_FALSE(failed.exit.has_value());
  EXPECT_EQ(failed.exit.error().message(),
            "release manifest unavailable: 9.9 is not installed and no download address is known");
  tervane_transfer::CancellationToken token;
  // Cancelled up front, so the result does not depend on how far a download got.
  token.cancel();
  auto cancelled = f.launch("vanilla", token);
  ASSERT_FALSE(cancelled.exit.has_value());
  EXPECT_EQ(cancelled.exit.error().kind(), ServiceError::Kind::Cancelled);

  for (const auto& [id, outcome] : {std::pair{"unknown", instances::SessionOutcome::FailedToPrepare},
                                    std::pair{"vanilla", instances::SessionOutcome::Cancelled}}) {
    auto sessions = instances::HistoryLog::for_instance(f.dir.path(), id).sessions();
    ASSERT_TRUE(sessions.has_value());
    ASSERT_EQ(sessions->size(), 1u) << id;
    EXPECT_EQ(sessions->front().outcome, outcome) << id;
    EXPECT_FALSE(f.registry->record(id)->installed);
  }
  // The folder must exist as well as be empty, since is_empty throws on a missing path.
  EXPECT_TRUE(fs::is_empty(storage::Layout(f.dir.path()).sessions()));
}

// A mark is kept per game and is not counted: two calls for "g" leave one mark, the first take
// removes it, and the second take finds nothing. A game that was never marked also gives false.
TEST(Launching, TheAutomaticJavaMarkIsUsedOnce) {
  Launching launching;
  launching.automatic_java_once("g");
  launching.automatic_java_once("g");
  EXPECT_TRUE(launching.take_automatic_java("g"));
  EXPECT_FALSE(launching.take_automatic_java("g"));
  EXPECT_FALSE(launching.take_automatic_java("other"));
}

TEST(LaunchEndToEnd, ALaunchTakesTheAutomaticJavaMark) {
  LaunchFixture f;
  Launching launching;
  // The test keeps its own Launching so that it can look at the mark after the launch has used it.
  f.parts->launching = &launching;
  f.add("vanilla");
  launching.automatic_java_once("vanilla");
  auto run = f.launch("vanilla");
  ASSERT_TRUE(run.exit.has_value()) << run.exit.error().message();
  // False here means that the launch already took the mark; a true would let the next launch use
  // it again.
  EXPECT_FALSE(launching.take_automatic_java("vanilla"));
}

// Installs under a task lease, then repeats the call with a cancelled token. The lease stays held
// throughout, so the task is still among the active ones when its progress is read.
TEST(LaunchEndToEnd, ATrackedInstallPreparesWithoutStartingAndReportsProgress) {
  LaunchFixture f;
  f.add("vanilla");
  auto prepared = f.parts->request("vanilla", std::nullopt);
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  auto lease = f.tasks.begin(activity::TaskCategory::Install, activity::TaskLabel::text("Vanilla"), "vanilla");
  tervane_runtime::Channel<LaunchUpdate> updates;
  auto done =
      f.parts->install_serving_java(std::move(prepared->request), prepared->chain, updates, {}, f.tasks, lease.id());
  ASSERT_TRUE(done.has_value()) << done.error().message();
  const auto active = f.tasks.view(10, {}).active;
  ASSERT_EQ(active.size(), 1u);
  ASSERT_TRUE(active[0].progress.has_value());
  // A total above zero shows that the install reported real amounts to the task named by the lease
  // id.
  EXPECT_GT(active[0].progress->total, 0u);
  EXPECT_FALSE(fs::exists(storage::Layout(f.dir.path()).game("vanilla") / "logs"));  // nothing was started

  tervane_transfer::CancellationToken token;
  token.cancel();
  auto again = f.parts->request("vanilla", std::nullopt);
  ASSERT_TRUE(again.has_value());
  // A separate channel keeps the updates of the first install out of the search for the stop
  // signal.
  tervane_runtime::Channel<LaunchUpdate> cancelled_updates;
  auto cancelled = f.parts->install_serving_java(std::move(again->request), again->chain, cancelled_updates, token,
                                                 f.tasks, lease.id());
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error().message(), "launch cancelled");
  bool stopped = false;
  // Takes what is already queued without blocking. Nothing in this test closes the channel, so a
  // plain recv could wait forever once it is empty.
  while (auto update = cancelled_updates.try_recv()) {
    if (const auto* signal = std::get_if<LaunchSignal>(&update->value)) {
      stopped = stopped || std::holds_alternative<LaunchSignal::Stopped>(signal->value);
    }
  }
  EXPECT_TRUE(stopped);
}

// One request is changed twice, so the second refusal depends on undoing the first fault. The
// missing version folder at the end shows that neither attempt got as far as installing.
TEST(LaunchPreparation, RefusesBadMemoryAndMissingWorldsBeforeAnyDownload) {
  LaunchFixture f;
  f.add("vanilla");
  auto prepared = f.parts->request("vanilla", std::nullopt);
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  const launcher::Launcher launcher(*f.network, prepared->chain, f.endpoints.asset_objects);
  tervane_runtime::Channel<LaunchUpdate> updates;

  auto memory = std::move(prepared->request);
  // A minimum of 4096 MB above a maximum of 2048 MB leaves no valid range.
  memory.record.settings.min_memory_mb = 4096;
  memory.record.settings.max_memory_mb = 2048;
  auto refused = launcher.prepare(memory, updates, {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "effective memory values are out of range");

  // With the minimum unset, the maximum of 2048 MB no longer conflicts with it and the check of
  // the world is reached.
  memory.record.settings.min_memory_mb.reset();
  memory.target = settings::QuickPlay(settings::QuickPlayWorld{"Nowhere"});
  auto world = launcher.prepare(memory, updates, {});
  ASSERT_FALSE(world.has_value());
  EXPECT_EQ(world.error().message(), "there is no saved world \"Nowhere\" to start in");
  EXPECT_FALSE(fs::exists(storage::Layout(f.dir.path()).versions() / f.mirror.content().modern_release));
}

TEST(LaunchEndToEnd, TheBoundGameOptionsAreWrittenBeforeTheGameStarts) {
  LaunchFixture f;
  auto db = storage::Database::open(storage::Layout(f.dir.path()).database());
  ASSERT_TRUE(db.has_value());
  // The launch finds presets and bindings through this pointer, so it is set before the game is
  // launched.
  f.parts->database = &*db;
  f.add("vanilla");
  auto preset = game_settings::storage::save_preset(
      *db, {.name = "Shared", .values = {{"fov", game_settings::GameSettingValue::integer(70)}}});
  ASSERT_TRUE(preset.has_value()) << preset.error().message();
  // Saving the preset alone changes nothing for the game; the binding ties its id to "vanilla".
  ASSERT_TRUE(game_settings::storage::save_binding(*db, "vanilla", game_settings::Binding{.preset = *preset}));
  // The game wrote its file on an earlier run.
  std::ofstream(storage::Layout(f.dir.path()).game("vanilla") / "options.txt") << "version:3955\nfov:90\n";

  auto run = f.launch("vanilla");
  ASSERT_TRUE(run.exit.has_value()) << run.exit.error().message();
  // Read after the run: the old line fov:90 must have given way to the preset's value.
  const std::string options = tk::file_contents(storage::Layout(f.dir.path()).game("vanilla") / "options.txt");
  // The preset's 70 degrees, in the file's own form ((degrees - 70) / 40).
  EXPECT_NE(options.find("fov:0\n"), std::string::npos) << options;
}

// Recording the end does two things, and a failure of one must not lose the other. The caller
// still gets the store error, so the failed mark is not hidden.
TEST(LaunchEnd, TheSessionIsRecordedEvenWhenMarkingInstalledFails) {
  tk::TempDir dir;
  auto store = instances::InstanceStore::open(dir.path());
  ASSERT_TRUE(store.has_value());
  // No record to mark: the mark fails, yet the session reaches the game's history.
  auto recorded = record_game_end(*store, "gone", 100, {.exit_code = 0, .seconds = 5, .reported_start = true});
  ASSERT_FALSE(recorded.has_value());
  EXPECT_EQ(recorded.error().kind(), ServiceError::Kind::Store);
  auto sessions = instances::HistoryLog::for_instance(dir.path(), "gone").sessions();
  ASSERT_TRUE(sessions.has_value());
  // Start 100, 5 seconds and exit code 0, with a reported start, give one Clean event.
  EXPECT_EQ(*sessions, (std::vector<instances::SessionEvent>{{100, 5, 0, instances::SessionOutcome::Clean}}));
}

// Told of each launch: the game's start when its process is spawned, then the end with its
// outcome, in order.
class LaunchWatcher final : public tervane_plugin_api::plugin::Plugin,
                            public tervane_plugin_api::launch::LaunchObserver {
 public:
  // Enabled by default because the test passes the host no settings of its own, and it asks for
  // the launch events permission because launch events are what it observes.
  tervane_plugin_api::plugin::Manifest manifest() const override {
    tervane_plugin_api::plugin::Manifest out;
    out.id = "test.watcher";
    out.enabled_by_default = true;
    out.permissions.push_back(
        tervane_plugin_api::plugin::Permission{tervane_plugin_api::plugin::Permission::LaunchEvents{}});
    return out;
  }
  const LaunchObserver* launch_observer() const override { return this; }
  // May be called from another thread than the one in wait_for, so the list is changed under the
  // mutex and the waiter is then woken.
  tervane_plugin_api::plugin::PluginResult<> observe(
      tervane_plugin_api::plugin::HostContext&, const tervane_plugin_api::launch::LaunchEvent& event) const override {
    std::lock_guard lock(mutex_);
    seen_.push_back(event);
    changed_.notify_all();
    return {};
  }
  // Returns a copy made under the lock, so the caller can read it while more events arrive. After
  // ten seconds it returns whatever has come, so a lost event shows up as a wrong size and not as
  // a hung test.
  std::vector<tervane_plugin_api::launch::LaunchEvent> wait_for(std::size_t count) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return seen_.size() >= count; });
    return seen_;
  }

 private:
  // The members are mutable because observe is const in the plug-in interface and still has to
  // record.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::vector<tervane_plugin_api::launch::LaunchEvent> seen_;
};

TEST(LaunchEndToEnd, PlugInsHearOfTheStartAndTheCleanEnd) {
  ASSERT_TRUE(system_java()) << "no java on the PATH";
  LaunchFixture f;
  f.add("vanilla");
  auto watcher = std::make_shared<LaunchWatcher>();
  auto pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 8});
  auto host = plugins::PluginHost::make({watcher}, {}, pool);
  f.parts->plugins = host.get();

  auto run = f.launch("vanilla");
  ASSERT_TRUE(run.exit.has_value()) << run.exit.error().message();
  const auto record = f.registry->record("vanilla");
  ASSERT_TRUE(record);
  using tervane_plugin_api::launch::LaunchEvent;
  // Events may arrive after the launch has returned, hence the wait for two of them. The exact
  // size check also catches a third one that is already there.
  const auto seen = watcher->wait_for(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (LaunchEvent{LaunchEvent::Start{record->name, record->game_version, "Vanilla", std::nullopt}}));
  const auto* end = std::get_if<LaunchEvent::End>(&seen[1].value);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->outcome, 0);
  // The host is declared after the fixture and is destroyed before it, so the pointer is cleared
  // while both still exist.
  f.parts->plugins = nullptr;
}

}  // namespace
}  // namespace tervane_core::launching

namespace tervane_core::launching {
namespace {

// Calls checked_target directly for the rules, then goes through launch_world to show that a
// refusal there leaves no trace.
TEST(LaunchWorld, TargetsAreTrimmedAndCheckedBeforeAnythingHappens) {
  using settings::QuickPlayServer;
  using settings::QuickPlayWorld;
  EXPECT_EQ(checked_target(QuickPlayServer{" host:25565 "}), settings::QuickPlay(QuickPlayServer{"host:25565"}));
  // Outer spaces go while the one inside the name stays, so a world called "New World" can still
  // be found.
  EXPECT_EQ(checked_target(QuickPlayWorld{"  New World "}), settings::QuickPlay(QuickPlayWorld{"New World"}));
  // Each row breaks one rule: a slash in the name, a name that is empty once trimmed, and ports 0
  // and 70000, just outside and far outside the range of 1 to 65535.
  const struct {
    settings::QuickPlay target;
    const char* message;
  } refused[] = {
      {QuickPlayWorld{"a/b"}, "instance launch settings are not valid: the world name is not a valid save folder"},
      {QuickPlayWorld{"   "}, "instance launch settings are not valid: the world name is not a valid save folder"},
      {QuickPlayServer{"host:0"}, "instance launch settings are not valid: the port is not a number from 1 to 65535"},
      {QuickPlayServer{"host:70000"},
       "instance launch settings are not valid: the port is not a number from 1 to 65535"},
  };
  for (const auto& c : refused) {
    auto checked = checked_target(c.target);
    ASSERT_FALSE(checked.has_value()) << c.message;
    EXPECT_EQ(checked.error().kind(), ServiceError::Kind::Store);
    EXPECT_EQ(checked.error().message(), c.message);
  }

  // Through the launch: refused before the lease, the history and any update.
  testing::LaunchFixture f;
  f.add("worlds");
  tervane_runtime::Channel<launcher::LaunchUpdate> updates;
  auto run = f.parts->launch_world("worlds", QuickPlayWorld{"a/b"}, updates, {});
  ASSERT_FALSE(run.has_value());
  EXPECT_EQ(run.error().message(), "instance launch settings are not valid: the world name is not a valid save folder");
  EXPECT_FALSE(updates.try_recv().has_value());
  auto sessions = instances::HistoryLog::for_instance(f.dir.path(), "worlds").sessions();
  // A history that cannot be read and one that is empty both count as no session, since a refused
  // launch need not have created the file.
  EXPECT_TRUE(!sessions.has_value() || sessions->empty());
  EXPECT_TRUE(f.registry->reserve("worlds").has_value());  // nobody held its lease
}

}  // namespace
}  // namespace tervane_core::launching
