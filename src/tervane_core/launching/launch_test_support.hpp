// For the launch tests and benchmarks: a data folder with an offline account "Steve", the game
// mirror over TLS on loopback, a network that trusts it, the instance registry, the Java service
// and the launch service over them. Games run on the first "java" of the PATH.
//
//   LaunchFixture f;
//   f.add("vanilla");
//   auto run = f.launch("vanilla");   // exit and the output lines
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launching/parts.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::launching::testing {

namespace fs = std::filesystem;
namespace tk = tervane_testkit;
using launcher::LaunchUpdate;

// The JVM the tests run the tiny game with: the first "java" on the PATH.
inline std::optional<fs::path> system_java() {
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

// Set-up failures throw: the fixture serves tests and benchmarks alike.
struct LaunchFixture {
  LaunchFixture() : mirror(authority) {
    mirror.point(endpoints);
    dir.write("settings.json", R"({"schema": 1, "accounts": [{"name": "Steve"}], "selected_account": "Steve"})");
    auto store = settings::SettingsStore::open(dir.path(), endpoints);
    if (!store) throw std::runtime_error("settings: " + store.error().message());
    shared = std::make_shared<settings::SharedSettings>(std::move(*store));
    tervane_transfer::HttpTransportOptions options;
    options.ca_file = authority.ca_file();
    auto transport = tervane_transfer::DefaultTransport::create(options);
    if (!transport) throw std::runtime_error("transport");
    network = std::make_unique<network::Network>(
        std::make_shared<tervane_transfer::DefaultTransport>(std::move(*transport)), shared, dir.path() / "partial");
    auto library = instances::InstanceStore::open(storage::Layout(dir.path()));
    if (!library) throw std::runtime_error("library: " + library.error().message());
    registry = std::make_unique<instances::Instances>(std::move(*library));
    java = std::make_unique<java::installations::Java>(java::installations::Java::Handles{
        *network, storage::Layout(dir.path()), shared, tasks, hub, *registry, endpoints});
    parts = std::make_unique<LaunchParts>(
        LaunchParts{storage::Layout(dir.path()), *registry, nullptr, *network, *java, endpoints, hub});
  }

  void add(std::string id, instances::Loader loader = instances::Loader::Vanilla,
           std::optional<std::string> loader_version = {}, std::optional<std::string> version = {}) {
    instances::InstanceSettings settings;
    settings.java_path = system_java();
    settings.max_memory_mb = 256;
    auto store = registry->lock();
    auto made = store->create_as(id, {id, version.value_or(mirror.content().modern_release), loader_version, loader},
                                 settings, false, 1);
    if (!made) throw std::runtime_error("instance: " + made.error().message());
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

}  // namespace tervane_core::launching::testing
