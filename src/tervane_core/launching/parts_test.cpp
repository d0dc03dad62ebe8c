#include "tervane_core/launching/parts.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::launching {
namespace {

namespace fs = std::filesystem;
namespace tk = tervane_testkit;
using launcher::LaunchUpdate;

// The JVM the tests run the tiny game with: the first "java" on the PATH.
std::optional<fs::path> system_java() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const fs::path candidate = fs::path(rest.substr(0, colon)) / "java";
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return fs::canonical(candidate, ec);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return std::nullopt;
}

struct LaunchFixture {
  LaunchFixture() : mirror(authority) {
    mirror.point(endpoints);
    dir.write("settings.json",
              R"({"schema": 1, "accounts": [{"name": "Steve"}], "selected_account": "Steve"})");
    auto store = settings::SettingsStore::open(dir.path(), endpoints);
    EXPECT_TRUE(store.has_value());
    shared = std::make_shared<settings::SharedSettings>(std::move(*store));
    tervane_transfer::HttpTransportOptions options;
    options.ca_file = authority.ca_file();
    auto transport = tervane_transfer::DefaultTransport::create(options);
    EXPECT_TRUE(transport.has_value());
    network = std::make_unique<network::Network>(
        std::make_shared<tervane_transfer::DefaultTransport>(std::move(*transport)), shared, dir.path() / "partial");
    auto library = instances::InstanceStore::open(storage::Layout(dir.path()));
    EXPECT_TRUE(library.has_value());
    registry = std::make_unique<instances::Instances>(std::move(*library));
    java = std::make_unique<java::installations::Java>(java::installations::Java::Handles{
        *network, storage::Layout(dir.path()), shared, tasks, hub, registry.get(), endpoints});
    parts = std::make_unique<LaunchParts>(
        LaunchParts{storage::Layout(dir.path()), registry.get(), nullptr, *network, java.get(), endpoints, &hub});
  }

  void add(std::string id, instances::Loader loader = instances::Loader::Vanilla,
           std::optional<std::string> loader_version = {}, std::optional<std::string> version = {}) {
    instances::InstanceSettings settings;
    settings.java_path = system_java();
    settings.max_memory_mb = 256;
    auto store = registry->lock();
    auto made = store->create_as(id, {id, version.value_or(mirror.content().modern_release), loader_version, loader}, settings, false, 1);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    fs::create_directories(storage::Layout(dir.path()).game(id));
  }

  struct Run {
    Result<GameExit> exit;
    std::vector<std::string> lines;
  };
  Run launch(std::string_view id, const tervane_transfer::CancellationToken& token = {}) {
    tervane_runtime::Channel<LaunchUpdate> updates;
    auto exit = parts->launch(id, std::nullopt, updates, token);
    Run run{std::move(exit), {}};
    while (auto update = updates.try_recv()) {
      if (auto* line = std::get_if<LaunchUpdate::Line>(&update->value)) run.lines.push_back(line->text);
    }
    return run;
  }

  tk::TestAuthority authority;
  tk::GameMirrorServer mirror;
  tk::TempDir dir;
  Endpoints endpoints;
  std::shared_ptr<settings::SharedSettings> shared;
  std::unique_ptr<network::Network> network;
  activity::Tasks tasks{activity::ActivityLog::open(dir.path())};
  context::ContextHub hub{std::nullopt, std::nullopt};
  std::unique_ptr<instances::Instances> registry;
  std::unique_ptr<java::installations::Java> java;
  std::unique_ptr<LaunchParts> parts;
};

TEST(LaunchEndToEnd, VanillaAndFabricStartFromAnEmptyFolderThenOffline) {
  ASSERT_TRUE(system_java()) << "no java on the PATH";
  LaunchFixture f;
  f.add("vanilla");
  f.add("fabric", instances::Loader::Fabric, f.mirror.content().fabric_versions[1]);

  for (const std::string id : {"vanilla", "fabric"}) {
    auto run = f.launch(id);
    ASSERT_TRUE(run.exit.has_value()) << id << ": " << run.exit.error().message();
    EXPECT_TRUE(run.exit->started) << id;
    EXPECT_EQ(run.exit->code, 0) << id;
    EXPECT_NE(std::ranges::find(run.lines, "Setting user: Steve"), run.lines.end()) << id;
    auto sessions = instances::HistoryLog::for_instance(f.dir.path(), id).sessions();
    ASSERT_TRUE(sessions.has_value());
    ASSERT_EQ(sessions->size(), 1u) << id;
    EXPECT_EQ(sessions->front().outcome, instances::SessionOutcome::Clean);
    EXPECT_FALSE(fs::exists(storage::Layout(f.dir.path()).sessions() / (id + ".json")));
    EXPECT_TRUE(f.registry->record(id)->installed);
  }

  // Installed games start without asking the network for anything.
  const auto connections = f.mirror.server().connections_accepted();
  for (const std::string id : {"vanilla", "fabric"}) {
    auto run = f.launch(id);
    ASSERT_TRUE(run.exit.has_value()) << id << ": " << run.exit.error().message();
    EXPECT_NE(std::ranges::find(run.lines, "Setting user: Steve"), run.lines.end()) << id;
  }
  EXPECT_EQ(f.mirror.server().connections_accepted(), connections);
}

TEST(LaunchEndToEnd, FailedAndCancelledLaunchesLeaveAnAttemptAndNoMarker) {
  LaunchFixture f;
  f.add("unknown", instances::Loader::Vanilla, std::nullopt, "9.9");
  f.add("vanilla");
  auto failed = f.launch("unknown");
  ASSERT_FALSE(failed.exit.has_value());
  EXPECT_EQ(failed.exit.error().message(),
            "release manifest unavailable: 9.9 is not installed and no download address is known");
  tervane_transfer::CancellationToken token;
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
  EXPECT_TRUE(fs::is_empty(storage::Layout(f.dir.path()).sessions()));
}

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
  EXPECT_EQ(*sessions, (std::vector<instances::SessionEvent>{{100, 5, 0, instances::SessionOutcome::Clean}}));
}

}  // namespace
}  // namespace tervane_core::launching
