/*
 * Drives the block-asset operations of `Worlds` against a local HTTP server and a temporary data
 * folder. The fixture builds the real settings, network and task board, and a test decides what
 * the server offers, what is already stored and whether downloads are on. Results are then checked
 * from three sides: the returned value or reason, the number of requests the server saw, and the
 * finished tasks on the board. The request counts matter most where nothing may be asked at all.
 */
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tervane_block_assets/bake/baker.hpp"
#include "tervane_block_assets/catalog.hpp"
#include "tervane_block_assets/container.hpp"
#include "tervane_block_assets/testing/fixtures.hpp"
#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_core/worlds/schematic_assets/bundle.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::worlds {
namespace {

namespace ba = tervane_block_assets;
using schematic_assets::BundleFile;
using schematic_assets::BundleStore;
using schematic_assets::BundleUnreachable;
using tervane_testkit::Fault;
using tervane_testkit::Gate;
using tervane_testkit::HttpServer;
using tervane_testkit::When;

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The order of the members matters: they are destroyed from the last to the first, so `worlds`
// goes before the network, tasks and registry it was given, and the server goes last.
class BundleOperations : public ::testing::Test {
 protected:
  BundleOperations() {
    auto store = instances::InstanceStore::open(layout);
    EXPECT_TRUE(store.has_value());
    registry = std::make_unique<instances::Instances>(std::move(*store));
    auto settings_store = settings::SettingsStore::open(data.path());
    EXPECT_TRUE(settings_store.has_value());
    settings = std::make_shared<settings::SharedSettings>(std::move(*settings_store));
    network = std::make_unique<network::Network>(
        std::make_shared<tervane_transfer::DefaultTransport>(*tervane_transfer::DefaultTransport::create()), settings,
        data.path() / "partial");
    tasks = std::make_unique<activity::Tasks>(activity::ActivityLog::open(layout));
    worlds = std::make_unique<Worlds>(WorldsParts{.layout = layout,
                                                  .instances = *registry,
                                                  .blocking = {},
                                                  .network = network.get(),
                                                  .settings = settings,
                                                  .tasks = tasks.get()});
    // `schematic_versions` and `schematic_catalogs` build their own store from the environment, so
    // the server's address has to be there too, not just in `store()`.
    setenv("TERVANE_BLOCK_ASSETS_URL", base().c_str(), 1);  // NOLINT(concurrency-mt-unsafe): before any thread
  }
  ~BundleOperations() override {
    // The environment belongs to the whole process; a later test must not find the address of a
    // server that is gone.
    unsetenv("TERVANE_BLOCK_ASSETS_URL");  // NOLINT(concurrency-mt-unsafe)
    network->shutdown();
  }

  std::string base() const { return server.url("/block-assets/1/"); }
  // Each call makes a new store on the same folder and address, so what one call sees of another's
  // work has come through the disk.
  BundleStore store() const { return {layout.model_cache(), base()}; }
  // Tests that download without calling this rely on the setting being on in a new settings store.
  void downloads(bool on) { ASSERT_TRUE(settings->lock()->set_auto_download_block_assets(on).has_value()); }
  // Puts the text where the store looks for its index, without any check, so a test can also store
  // a broken one.
  void store_index(const std::string& text) {
    std::filesystem::create_directories(store().folder());
    std::ofstream(store().folder() / "blocks.json") << text;
  }
  std::vector<activity::FinishedTask> finished() const { return tasks->view(10, {}).finished; }

  // An index of the given versions, all in one bundle holding their packs.
  std::string serve_index(std::initializer_list<std::pair<std::string_view, std::uint32_t>> versions) {
    std::vector<std::string_view> names;
    for (const auto& version : versions) names.push_back(version.first);
    // Kept in the fixture because tests work out the file's hash and size from it, and these must
    // match what the server sends.
    bundle_bytes = bundle_with(names);
    // Size and hash are computed from the real bundle, so a download can be checked against the
    // index.
    std::string text = R"({"format":1,"file":"all.tbk","size":)" + std::to_string(bundle_bytes.size()) +
                       R"(,"sha256":")" + schematic_assets::sha256_hex(bundle_bytes) + R"(","versions":[)";
    bool first = true;
    for (const auto& [id, data_version] : versions) {
      // The comma goes before each entry but the first, since JSON allows none at the end of a
      // list.
      text += (first ? "" : ",") + std::string(R"({"id":")") + std::string(id) +
              R"(","data_version":)" + std::to_string(data_version) + "}";
      first = false;
    }
    text += "]}";
    server.serve("/block-assets/1/blocks.json", text);
    server.serve("/block-assets/1/all.tbk", text_of(bundle_bytes));
    return text;
  }
  // Bakes one small pack holding a single block, stone, and enters it under each name. The
  // versions thus differ in name only, and a test can look for the same block in any of them.
  static std::vector<std::uint8_t> bundle_with(const std::vector<std::string_view>& names) {
    std::vector<ba::testing::ZipEntry> jar{
        {"version.json", R"({"id":"1.21.4","world_version":4189})"},
        {"assets/minecraft/blockstates/stone.json", R"({"variants":{"":{"model":"block/stone"}}})"},
    };
    std::vector<ba::source::AssetSource> sources{ba::source::AssetSource::archive_bytes(ba::testing::make_zip(jar))};
    auto pack = ba::bake::bake_over(nullptr, sources).value();
    std::vector<std::pair<std::string, const ba::BakedPack*>> named;
    // The list holds pointers to `pack`, which must live until `write_bundle` has returned.
    for (std::string_view name : names) named.emplace_back(std::string(name), &pack);
    return ba::write_bundle(named).value();
  }

  HttpServer server;
  tervane_testkit::TempDir data{"bundle-operations"};
  storage::Layout layout{data.path()};
  std::unique_ptr<instances::Instances> registry;
  std::shared_ptr<settings::SharedSettings> settings;
  std::unique_ptr<network::Network> network;
  std::unique_ptr<activity::Tasks> tasks;
  std::unique_ptr<Worlds> worlds;
  std::vector<std::uint8_t> bundle_bytes;
};

TEST_F(BundleOperations, TheStoredIndexIsUsedAndTheServiceOnlyWithoutOne) {
  std::string text = serve_index({{"a", 3700}});
  store_index(text);
  downloads(false);
  auto stored = worlds->bundle_index(store());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->versions.front().id, "a");
  EXPECT_EQ(server.requests("/block-assets/1/blocks.json"), 0u);

  // Text that is not valid JSON counts as no stored index, so the operation moves on to the
  // service and there meets the switched-off setting.
  store_index("{broken");
  EXPECT_EQ(worlds->bundle_index(store()).error(), BundleUnreachable::DownloadOff);
  EXPECT_EQ(server.requests("/block-assets/1/blocks.json"), 0u);

  // With downloads on, the same broken file leads to exactly one request.
  downloads(true);
  ASSERT_TRUE(worlds->bundle_index(store()));
  EXPECT_EQ(server.requests("/block-assets/1/blocks.json"), 1u);
  EXPECT_TRUE(store().cached_index());
}

TEST_F(BundleOperations, WithoutAnAddressNothingIsAskedAndTheIndexIsUnreachable) {
  serve_index({{"a", 3700}});
  // A store without an address, while the server is running and does offer the index: a request
  // made by mistake would show up in `received`.
  BundleStore nowhere(layout.model_cache(), std::nullopt);
  EXPECT_EQ(worlds->bundle_index(nowhere).error(), BundleUnreachable::IndexUnreachable);
  // The store holds no such file, so the answer comes from the address check and not from the
  // lookup.
  EXPECT_EQ(worlds->bundle_file("a", nowhere, {"all.tbk", std::string(64, 'a'), 0}).error(),
            BundleUnreachable::IndexUnreachable);
  EXPECT_FALSE(worlds->names_file(nowhere, {"names.tbn", std::string(64, 'a'), 0}));
  // `schematic_versions` takes its store from the environment, so the address is removed there for
  // the same effect.
  unsetenv("TERVANE_BLOCK_ASSETS_URL");  // NOLINT(concurrency-mt-unsafe)
  auto versions = worlds->schematic_versions();
  ASSERT_FALSE(versions);
  EXPECT_EQ(versions.error().message(), "install failed: block asset index unreachable");
  EXPECT_TRUE(server.received().empty());
}

TEST_F(BundleOperations, AnIndexMissingEverywhereIsNotOnTheServer) {
  // The server is up but offers something other than the index, which must be told apart from a
  // server that cannot be reached.
  server.serve("/elsewhere", "x");
  EXPECT_EQ(worlds->bundle_index(store()).error(), BundleUnreachable::IndexNotOnServer);
}

TEST_F(BundleOperations, ADownloadIsOneTaskAndAPresentFileOpensNone) {
  serve_index({{"a", 3700}});
  // Described by hand with the real hash and size, so the test needs no index request first.
  BundleFile file{"all.tbk", schematic_assets::sha256_hex(bundle_bytes), bundle_bytes.size()};
  ASSERT_TRUE(worlds->bundle_file("a", store(), file));
  ASSERT_EQ(finished().size(), 1u);
  EXPECT_EQ(finished()[0].outcome, activity::TaskOutcome::succeeded());
  EXPECT_EQ(finished()[0].label, activity::TaskLabel::typed(activity::TaskAction::PrepareBlockAssets, "a"));

  // With downloads off, a second success can only come from the stored file; the task and request
  // counts stay at one.
  downloads(false);
  ASSERT_TRUE(worlds->bundle_file("a", store(), file));
  EXPECT_EQ(finished().size(), 1u);
  EXPECT_EQ(server.requests("/block-assets/1/all.tbk"), 1u);
}

TEST_F(BundleOperations, WithDownloadsOffTheServerIsNotAsked) {
  serve_index({{"a", 3700}});
  downloads(false);
  BundleFile file{"all.tbk", schematic_assets::sha256_hex(bundle_bytes), bundle_bytes.size()};
  EXPECT_EQ(worlds->bundle_file("a", store(), file).error(), BundleUnreachable::DownloadOff);
  EXPECT_EQ(worlds->bundle_index(store()).error(), BundleUnreachable::DownloadOff);
  EXPECT_FALSE(worlds->names_file(store(), {"names.tbn", std::string(64, 'a'), 0}));
  // The refusals come before any request and before a task is begun, so server and board are both
  // empty.
  EXPECT_TRUE(server.received().empty());
  EXPECT_TRUE(finished().empty());
}

TEST_F(BundleOperations, ACancelOnTheBoardEndsTheTaskCancelled) {
  serve_index({{"a", 3700}});
  Gate gate;
  // Holds the answer back before its headers, so the download is certain to be unfinished when the
  // cancel arrives.
  server.inject("/block-assets/1/all.tbk", When::always(), Fault::hold_before_headers(gate));
  BundleFile file{"all.tbk", schematic_assets::sha256_hex(bundle_bytes), bundle_bytes.size()};
  // `bundle_file` blocks until the download ends, so it needs a thread of its own while the test
  // cancels the task.
  auto running = std::async(std::launch::async, [&] { return worlds->bundle_file("a", store(), file); });
  // Once the request waits at the gate the task must exist, as it is begun before the download.
  ASSERT_TRUE(gate.wait_for_waiting(1));
  auto active = tasks->view(10, {}).active;
  ASSERT_EQ(active.size(), 1u);
  EXPECT_TRUE(tasks->cancel(active[0].id));
  // The result is collected while the gate is still shut: the cancel alone has to end the
  // download, without an answer from the server.
  auto result = running.get();
  gate.open();
  ASSERT_FALSE(result);
  // The caller gets the general reason; only the board tells a cancel from a failure.
  EXPECT_EQ(result.error(), BundleUnreachable::IndexUnreachable);
  ASSERT_EQ(finished().size(), 1u);
  EXPECT_EQ(finished()[0].outcome, activity::TaskOutcome::cancelled());
  EXPECT_FALSE(store().has(file));
}

TEST_F(BundleOperations, AFailedDownloadTellsTheBoardWhy) {
  serve_index({{"a", 3700}});
  // The index is offered but the bundle answers 404. `bundle_file` has no separate reason for
  // that, so the caller still sees `IndexUnreachable`.
  server.inject("/block-assets/1/all.tbk", When::always(), Fault::status(404));
  BundleFile file{"all.tbk", schematic_assets::sha256_hex(bundle_bytes), bundle_bytes.size()};
  EXPECT_EQ(worlds->bundle_file("a", store(), file).error(), BundleUnreachable::IndexUnreachable);
  auto ended = finished();
  ASSERT_EQ(ended.size(), 1u);
  // `get_if` gives null for another outcome, so a wrong one fails the check below instead of
  // throwing.
  const auto* failed = std::get_if<activity::TaskOutcome::Failed>(&ended[0].outcome.value);
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(failed->message.starts_with("install failed: the block assets could not be fetched: "))
      << failed->message;
}

TEST_F(BundleOperations, VersionsComeNewestFirstInIndexOrderAmongEquals) {
  // a and c share a data version and are listed in that order, with the newer b between them, so
  // both the sorting and the order of equals are tested.
  serve_index({{"a", 3700}, {"b", 3955}, {"c", 3700}});
  auto versions = worlds->schematic_versions();
  ASSERT_TRUE(versions) << versions.error().message();
  EXPECT_EQ(*versions, (std::vector<std::pair<std::string, std::uint32_t>>{{"b", 3955}, {"a", 3700}, {"c", 3700}}));
}

TEST_F(BundleOperations, CatalogsOfTheVersionAndOfTheNearestOther) {
  // Both versions are in the same bundle file, so one download serves both catalogs.
  serve_index({{"old", 3465}, {"new", 4189}});
  auto missing = worlds->schematic_catalogs("none", 4189);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "install failed: no block assets for none");

  // From 4100, "new" at 4189 is 89 away and "old" at 3465 is 635 away. The nearest is the
  // requested version itself, so no second catalog is given.
  auto same = worlds->schematic_catalogs("new", 4100);
  ASSERT_TRUE(same) << same.error().message();
  EXPECT_TRUE(same->requested->has_block("minecraft:stone"));
  EXPECT_EQ(same->nearest, nullptr);

  // From 3500, "old" is 35 away and "new" 689, so this time the nearest is another version and its
  // catalog is loaded too.
  auto both = worlds->schematic_catalogs("new", 3500);
  ASSERT_TRUE(both) << both.error().message();
  ASSERT_NE(both->nearest, nullptr);
  EXPECT_TRUE(both->nearest->has_block("minecraft:stone"));
}

}  // namespace
}  // namespace tervane_core::worlds
