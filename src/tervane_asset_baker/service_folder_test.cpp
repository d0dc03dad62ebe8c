/*
 * Bakes folders from tiny jars made on the spot and checks them with the code that consumes them,
 * not by comparing bytes. The plain tests call the baker directly and then either link its output
 * in as a store's cache or expect a refusal. The fixture bakes into the root of an nginx server
 * and sends requests through Worlds, so index, bundle and names files travel over the network into
 * the model cache. Its tests depend on the environment variable that points Worlds at this server,
 * which is set and removed with the fixture.
 */
#include "tervane_asset_baker/service_folder.hpp"

#include <cstdlib>
#include <fstream>
#include <memory>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tervane_block_assets/catalog.hpp"
#include "tervane_block_assets/testing/fixtures.hpp"
#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_core/worlds/schematic_assets/bundle.hpp"
#include "tervane_testkit/nginx_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_asset_baker {
namespace {

namespace ba = tervane_block_assets;
namespace core = tervane_core;
namespace sa = tervane_core::worlds::schematic_assets;

void write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file can be read right after the call.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

// A tiny client jar of one version: stone and dirt, with their English names.
std::filesystem::path mini_jar(const std::filesystem::path& folder, std::string_view id, std::uint32_t data) {
  // Doubled braces in the version entry are literal braces to fmt: "1.21.4" and 4189 give
  // {"id":"1.21.4","world_version":4189}. Dirt has a block state and a model but no texture file,
  // and "menu.quit" is a language key that names no block.
  std::vector<ba::testing::ZipEntry> entries{
      {"version.json", fmt::format(R"({{"id":"{}","world_version":{}}})", id, data)},
      {"assets/minecraft/blockstates/stone.json", R"({"variants":{"":{"model":"block/stone"}}})"},
      {"assets/minecraft/blockstates/dirt.json", R"({"variants":{"":{"model":"block/dirt"}}})"},
      {"assets/minecraft/models/block/stone.json", R"({"textures":{"all":"block/stone"}})"},
      {"assets/minecraft/models/block/dirt.json", R"({"textures":{"all":"block/dirt"}})"},
      {"assets/minecraft/textures/block/stone.png", ba::testing::png(ba::testing::solid(16, 16, 1))},
      {"assets/minecraft/lang/en_us.json", R"({"block.minecraft.stone":"Stone","menu.quit":"Quit"})"},
  };
  auto path = folder / (std::string(id) + ".jar");
  write(path, ba::testing::make_zip(entries));
  return path;
}

// A game assets folder whose index names the Chinese language file.
std::filesystem::path assets_with_chinese(const std::filesystem::path& folder) {
  std::string lang = R"({"block.minecraft.stone":"石头"})";
  auto bytes = ba::testing::bytes_of(lang);
  std::string hash = "0123456789abcdef0123456789abcdef01234567";
  write(folder / "objects" / hash.substr(0, 2) / hash, bytes);
  // The hash here must equal the object's file name above, and its first two characters the
  // folder, since the baker builds the path from it. The baker does not read the "size" field.
  write(folder / "indexes" / "19.json",
        ba::testing::bytes_of(R"({"objects":{"minecraft/lang/zh_cn.json":{"hash":")" + hash + R"(","size":1}}})"));
  return folder;
}

TEST(ServiceFolder, BakesAnIndexBundleSlicesAndNames) {
  tervane_testkit::TempDir dir("baker");
  auto folder = dir.path() / "out";
  // The newer version comes first on purpose of the later checks: results must follow jar order,
  // so position 1 is 1.20.1.
  auto baked = bake_service_folder({.jars = {mini_jar(dir.path(), "1.21.4", 4189), mini_jar(dir.path(), "1.20.1", 3465)},
                                    .assets = assets_with_chinese(dir.path() / "assets"),
                                    .asset_index = "19"},
                                   folder);
  ASSERT_TRUE(baked) << baked.error();
  ASSERT_EQ(baked->size(), 2u);

  sa::BundleStore store(dir.path() / "cache", std::nullopt);
  std::filesystem::create_directories(store.folder().parent_path());
  // Linking the output to the store's folder makes it look like a filled cache, so the store reads
  // the baked files with no address to download from. The parent must exist for the link, and the
  // store's own folder must not exist yet.
  std::filesystem::create_directory_symlink(folder, store.folder());
  auto index = store.cached_index();
  ASSERT_TRUE(index);
  EXPECT_FALSE(index->entities);
  ASSERT_EQ(index->versions.size(), 2u);
  // A version with a slice resolves to its own file; the whole bundle is named by the index itself
  // and is used for both ids below.
  EXPECT_EQ(index->file_of(index->versions[1]).file, "1.20.1.tbk");
  std::vector<std::string> both{"1.21.4", "1.20.1"};
  // One file serves both ids, and the catalogues come back in the order of the ids asked for, so
  // [1] belongs to 1.20.1.
  auto catalogs = store.catalogs(sa::BundleFile{index->file, index->sha256, index->size}, both);
  ASSERT_TRUE(catalogs) << catalogs.error().message();
  EXPECT_TRUE((*catalogs)[1].has_block("minecraft:dirt"));
  auto names = store.names(*index->names_file());
  ASSERT_TRUE(names) << names.error().message();
  EXPECT_EQ(names->block("minecraft:stone", "zh_cn"), "石头");
  EXPECT_EQ(names->block("minecraft:stone", "en_us"), "Stone");
}

TEST(ServiceFolder, RefusesAJarWithoutItsVersion) {
  tervane_testkit::TempDir dir("baker");
  auto jar = dir.path() / "odd.jar";
  // The jar holds a block state but no version.json, so the bake has no id to file it under.
  std::vector<ba::testing::ZipEntry> entries{{"assets/minecraft/blockstates/stone.json", R"({"variants":{}})"}};
  write(jar, ba::testing::make_zip(entries));
  auto baked = bake_service_folder({.jars = {jar}}, dir.path() / "out");
  ASSERT_FALSE(baked);
  EXPECT_NE(baked.error().find("no version.json"), std::string::npos) << baked.error();
  // The refusal comes while jars are still being read, before the output folder is created, so no
  // index can exist.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "blocks.json"));
}

// The baked folder behind nginx, reached through the worlds facade as the studio reaches it.
class BakedServiceOverNginx : public ::testing::Test {
 protected:
  // Builds the parts from the bottom up, since Worlds takes the registry, network, settings and
  // tasks made before it. Checks are EXPECT ones because ASSERT macros return from the function,
  // which a constructor does not allow. nginx is already built when the bake fills its root
  // folder.
  BakedServiceOverNginx() {
    auto baked = bake_service_folder({.jars = {mini_jar(dir.path(), "1.21.4", 4189)}},
                                     www.path() / "block-assets" / "1");
    EXPECT_TRUE(baked) << baked.error();
    auto instance_store = core::instances::InstanceStore::open(layout);
    EXPECT_TRUE(instance_store.has_value());
    registry = std::make_unique<core::instances::Instances>(std::move(*instance_store));
    auto settings_store = core::settings::SettingsStore::open(data.path());
    EXPECT_TRUE(settings_store.has_value());
    settings = std::make_shared<core::settings::SharedSettings>(std::move(*settings_store));
    network = std::make_unique<core::network::Network>(
        std::make_shared<tervane_transfer::DefaultTransport>(
            *tervane_transfer::DefaultTransport::create({.ca_file = authority.ca_file()})),
        settings, data.path() / "partial");
    tasks = std::make_unique<core::activity::Tasks>(core::activity::ActivityLog::open(layout));
    worlds = std::make_unique<core::worlds::Worlds>(core::worlds::WorldsParts{.layout = layout,
                                                                              .instances = *registry,
                                                                              .blocking = {},
                                                                              .network = network.get(),
                                                                              .settings = settings,
                                                                              .tasks = tasks.get()});
    // The address is known only once nginx is built, so it cannot be a constant; the last argument
    // replaces a value already in the environment.
    setenv("TERVANE_BLOCK_ASSETS_URL", base().c_str(), 1);  // NOLINT(concurrency-mt-unsafe): before any thread
  }
  // Runs before the members are destroyed, so the network shuts down while Worlds, tasks and
  // settings still exist. Removing the variable keeps later tests from being sent to a server that
  // is gone.
  ~BakedServiceOverNginx() override {
    unsetenv("TERVANE_BLOCK_ASSETS_URL");  // NOLINT(concurrency-mt-unsafe)
    network->shutdown();
  }
  // The path must match the folder below www that the constructor bakes into.
  std::string base() const { return nginx.base_url() + "/block-assets/1/"; }

  // The order of these members matters: nginx needs www and authority, and layout needs data.
  // Destruction runs in reverse, so worlds goes before the registry, network and tasks that it was
  // given by reference or pointer.
  tervane_testkit::TempDir dir{"baker"};
  tervane_testkit::TempDir www{"baker-www"};
  tervane_testkit::TempDir data{"baker-data"};
  tervane_testkit::TestAuthority authority;
  tervane_testkit::NginxServer nginx{www.path(), authority};
  core::storage::Layout layout{data.path()};
  std::unique_ptr<core::instances::Instances> registry;
  std::shared_ptr<core::settings::SharedSettings> settings;
  std::unique_ptr<core::network::Network> network;
  std::unique_ptr<core::activity::Tasks> tasks;
  std::unique_ptr<core::worlds::Worlds> worlds;
};

TEST_F(BakedServiceOverNginx, ADownloadEndsItsTaskAndASecondOpensNone) {
  sa::BundleStore store(layout.model_cache(), base());
  auto index = worlds->bundle_index(store);
  ASSERT_TRUE(index) << nginx.error_log();
  auto file = index->file_of(index->versions.front());
  ASSERT_TRUE(worlds->bundle_file("1.21.4", store, file)) << nginx.error_log();
  auto finished = tasks->view(10, {}).finished;
  // Exactly one finished task means that the download of the file opened one and that fetching the
  // index before it left none in the list.
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].outcome, core::activity::TaskOutcome::succeeded());
  // The same file is asked for again from the same store. It succeeds, and the count staying at 1
  // shows that no second task was opened.
  ASSERT_TRUE(worlds->bundle_file("1.21.4", store, file));
  EXPECT_EQ(tasks->view(10, {}).finished.size(), 1u);
}

TEST_F(BakedServiceOverNginx, TheBakedFolderLoadsACatalogueOfTheJarsBlocks) {
  auto versions = worlds->schematic_versions();
  ASSERT_TRUE(versions) << versions.error().message() << nginx.error_log();
  EXPECT_EQ(*versions, (std::vector<std::pair<std::string, std::uint32_t>>{{"1.21.4", 4189}}));
  auto catalogs = worlds->schematic_catalogs("1.21.4", 4189);
  ASSERT_TRUE(catalogs) << catalogs.error().message();
  EXPECT_TRUE(catalogs->requested->has_block("minecraft:stone"));
  EXPECT_TRUE(catalogs->requested->has_block("minecraft:dirt"));
  // The requested version is served exactly, so there is no nearest version to offer in its place.
  EXPECT_EQ(catalogs->nearest, nullptr);
  // This store is a new object that shares only the cache folder and address with Worlds. Finding
  // an index through cached_index() therefore shows that the calls above left it in that folder.
  sa::BundleStore store(layout.model_cache(), base());
  auto index = store.cached_index();
  ASSERT_TRUE(index);
  EXPECT_TRUE(worlds->names_file(store, *index->names_file()));
}

}  // namespace
}  // namespace tervane_asset_baker
