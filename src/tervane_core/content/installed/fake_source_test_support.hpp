#pragma once
// The game and content service every installed-content test starts from. Each test derives
// its own source from the test kit's fake and answers what it looks at.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tervane_core/clock.hpp"
#include "tervane_core/content/client.hpp"
#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/installed/items.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_runtime/worker_pool.hpp"
#include "tervane_testkit/fake_content_source.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::content::installed::testing {

using FakeSource = tervane_testkit::FakeContentSource;

// One Fabric 1.20.1 game and a content service over the single source `S`.
template <class S>
class OneSourceGame : public ::testing::Test {
 protected:
  OneSourceGame() {
    auto store = instances::InstanceStore::open(layout);
    EXPECT_TRUE(store.has_value());
    registry = std::make_unique<instances::Instances>(std::move(*store));
    record = *registry->lock()->create(
        {.name = "Game", .game_version = "1.20.1", .loader_version = std::nullopt, .loader = instances::Loader::Fabric},
        100);
    host = plugins::PluginHost::make({source}, {}, pool);
    host->set_locale("en");
    content = std::make_unique<Content>(
        ContentParts{.plugins = host, .root = layout.root(), .instances = *registry, .clock = clock});
  }

  std::filesystem::path mods() const { return layout.game(record.id) / "mods"; }
  // Writes a mod file and gives its SHA-1.
  std::string mod(const std::string& name, const std::string& bytes) {
    dir.write(mods() / name, bytes);
    return items::sha1_hex(mods() / name).value();
  }

  tervane_testkit::TempDir dir;
  storage::Layout layout{dir.path() / "data"};
  std::unique_ptr<instances::Instances> registry;
  instances::InstanceRecord record;
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 8});
  std::shared_ptr<S> source = std::make_shared<S>();
  std::shared_ptr<plugins::PluginHost> host;
  ManualClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000))};
  std::unique_ptr<Content> content;
};

}  // namespace tervane_core::content::installed::testing
