#pragma once
// The part every fake content source of these tests shares: its manifest, capabilities and an
// empty search. Each test derives its own source and answers what it looks at.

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
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::content::installed::testing {

class FakeSource : public tervane_plugin_api::plugin::Plugin, public api::ContentSource {
 public:
  explicit FakeSource(std::string id = "test.source", std::string name = "Source",
                      api::Catalog catalog = api::Catalog::Modrinth,
                      api::FingerprintKind fingerprint = api::FingerprintKind::Sha1)
      : id_(std::move(id)), name_(std::move(name)), catalog_(catalog), fingerprint_(fingerprint) {}

  tervane_plugin_api::plugin::Manifest manifest() const override {
    tervane_plugin_api::plugin::Manifest out;
    out.id = id_;
    out.name = tervane_plugin_api::plugin::Words{name_, name_};
    out.enabled_by_default = true;
    return out;
  }
  const api::ContentSource* content_source() const override { return this; }
  api::Capabilities capabilities() const override {
    api::Capabilities capabilities;
    capabilities.fingerprints = {fingerprint_};
    capabilities.catalog = catalog_;
    return capabilities;
  }
  tervane_plugin_api::plugin::PluginResult<api::SearchPage> search(tervane_plugin_api::plugin::HostContext&,
                                                                   const api::SearchQuery&) const override {
    return {};
  }

 private:
  std::string id_;
  std::string name_;
  api::Catalog catalog_;
  api::FingerprintKind fingerprint_;
};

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
