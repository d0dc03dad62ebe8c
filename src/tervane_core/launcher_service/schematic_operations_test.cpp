/*
 * Runs the schematic functions against a real launcher service opened on a temporary folder, with
 * a file transport in place of the network. The first test follows the version list from an
 * unreachable index to one stored on disk. The second walks one game through a file's life, then
 * through schemes and resource sources. Its steps build on each other: the file written by apply
 * is listed, shown as a model, removed and restored, so reordering them breaks the later checks.
 */
#include "tervane_core/launcher_service/schematic_operations.hpp"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/instances/access.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/plugins/write.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/worlds/schematic_assets/preview.hpp"
#include "tervane_core/worlds/testing/studio_game.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::launcher_service {
namespace {

TEST(LauncherSchematicOperations, VersionsComeFromTheWorldsFacade) {
  // With no service address and an empty data folder there is nowhere to read the versions from,
  // which the first call must report.
  unsetenv("TERVANE_BLOCK_ASSETS_URL");  // NOLINT(concurrency-mt-unsafe): before any thread
  tervane_testkit::TempDir dir;
  LauncherServiceOptions options;
  options.root = dir.path() / "data";
  options.transport = std::make_shared<tervane_transfer::FileTransport>();
  options.workers = {.workers = 1, .max_blocking_threads = 2};
  auto opened = LauncherService::open(std::move(options));
  ASSERT_TRUE(opened) << opened.error().message();
  auto& service = **opened;

  auto none = schematic_versions(service);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "install failed: block asset index unreachable");

  // The stored index goes into the same open service's cache, so the second call also shows that
  // the earlier failure was not remembered.
  auto folder = service.layout().model_cache() / "bundle" / "1";
  std::filesystem::create_directories(folder);
  // A SHA-256 digest is 64 hexadecimal digits. The file it describes is not written here, since
  // listing the versions needs only the index.
  const std::string digest(64, 'a');
  std::ofstream(folder / "blocks.json") << R"({"format":1,"file":"all.tbk","size":1,"sha256":")" << digest
                                        << R"(","versions":[{"id":"a","data_version":3700},)"
                                        << R"({"id":"b","data_version":3955},{"id":"c","data_version":3700}]})";
  auto stored = schematic_versions(service);
  ASSERT_TRUE(stored) << stored.error().message();
  // Highest data version first: b with 3955 leads, and a and c, tied at 3700, keep their order
  // from the index.
  EXPECT_EQ(*stored, (std::vector<std::pair<std::string, std::uint32_t>>{{"b", 3955}, {"a", 3700}, {"c", 3700}}));
}

TEST(LauncherSchematicOperations, EachForwarderReachesTheWorldsFacadeAndChangesWaitForTheLease) {
  namespace fs = std::filesystem;
  unsetenv("TERVANE_BLOCK_ASSETS_URL");  // NOLINT(concurrency-mt-unsafe): before any thread
  tervane_testkit::TempDir dir;
  LauncherServiceOptions options;
  options.root = dir.path() / "data";
  options.transport = std::make_shared<tervane_transfer::FileTransport>();
  options.workers = {.workers = 1, .max_blocking_threads = 4};
  const std::string plugin(worlds::testing::shelf_id);
  options.plugins = {std::make_shared<worlds::testing::ShelfPlugin>(plugin, true)};
  auto opened = LauncherService::open(std::move(options));
  ASSERT_TRUE(opened) << opened.error().message();
  auto& service = **opened;
  auto created = service.instance_library().create_instance("Game", "1.21.4", instances::Loader::Vanilla, std::nullopt);
  ASSERT_TRUE(created) << created.error().message();
  const std::string id = created->id;
  const fs::path game = service.layout().game(id);
  const std::vector<std::uint8_t> one{'o', 'n', 'e'};
  // Describes the file as it is on disk at the time of the call; schematic_remove needs this to
  // match what it is about to delete. A failed description throws through value() and fails the
  // test.
  auto info = [&](const std::string& file) { return plugins::write::describe(game / file).value().info; };

  // While another operation holds the lease, changes are refused and nothing is written.
  {
    // Held only within this block. Once it is released, the same apply call succeeds below.
    auto lease = service.instances().reserve(id);
    ASSERT_TRUE(lease);
    const std::string busy = "instance \"" + id + "\" has an operation in progress";
    EXPECT_EQ(schematic_apply(service, id, plugin, "schematics/a.litematic", one, std::nullopt, "new", "")
                  .error()
                  .message(),
              busy);
    // The file list is empty, yet the call is still refused, so the lease is checked even when
    // there is nothing to delete.
    EXPECT_EQ(schematic_remove(service, id, plugin, {}, "delete", "").error().message(), busy);
    EXPECT_EQ(schematic_restore_backup(service, id, plugin, "backups/x/1").error().message(), busy);
    // Not even the folder may exist, so the refused apply stopped before preparing its target.
    EXPECT_FALSE(fs::exists(game / "schematics"));
  }

  auto applied = schematic_apply(service, id, plugin, "schematics/a.litematic", one, std::nullopt, "new", "");
  ASSERT_TRUE(applied) << applied.error().message();
  EXPECT_EQ(schematic_files(service, id, plugin, "schematics").value(),
            std::vector<std::string>{"schematics/a.litematic"});
  // Goes through the wrapping of the plug-in host's error in schematic_files, which is where the
  // "plugin: " prefix comes from.
  EXPECT_EQ(schematic_files(service, id, "test.nope", "schematics").error().message(),
            "plugin: unknown plugin test.nope");

  auto model = plugin_model(service, id, plugin, "schematics/a.litematic");
  ASSERT_TRUE(model) << model.error().message();
  // The preview must carry the very bytes that were applied.
  EXPECT_EQ(model->bytes, one);

  auto removed = schematic_remove(service, id, plugin, {{"schematics/a.litematic", info("schematics/a.litematic")}},
                                  "delete", "a");
  ASSERT_TRUE(removed) << removed.error().message();
  ASSERT_EQ(removed->size(), 1u);
  // An entry without a backup becomes an empty string, so the assertion below fails cleanly and no
  // empty optional is read.
  const std::string backup = removed->front().backup.value_or("");
  ASSERT_FALSE(backup.empty());
  auto restored = schematic_restore_backup(service, id, plugin, backup);
  ASSERT_TRUE(restored) << restored.error().message();
  // The file was deleted above, so finding "one" again shows that the backup held its full
  // content.
  EXPECT_EQ(tervane_testkit::file_contents(game / "schematics/a.litematic"), "one");

  ReplaceSchemes schemes;
  schemes.recent = {"minecraft:stone"};
  // Saving returns the schemes as stored; the next line reads them back separately to show that
  // they were kept.
  EXPECT_EQ(schematic_schemes_save(service, schemes).value(), schemes);
  EXPECT_EQ(schematic_schemes(service).value(), schemes);

  const fs::path pack = dir.path() / "Pack";
  fs::create_directories(pack / "assets");
  const fs::path jar = game / "mods" / "a.jar";
  fs::create_directories(jar.parent_path());
  // The jar holds plain text and is no real archive, so choosing it as a source must work without
  // unpacking it.
  std::ofstream(jar) << "jar";
  ASSERT_TRUE(schematic_pack_add(service, id, pack, "schematics"));
  ASSERT_TRUE(schematic_source_set(service, id, "schematics", jar, true));
  EXPECT_TRUE(schematic_source_move(service, id, jar, pack).value());
  ASSERT_TRUE(schematic_pack_remove(service, id, pack));
  // Removing the pack leaves an empty JSON array in the game's pack list, not a missing file.
  EXPECT_EQ(tervane_testkit::file_contents(service.layout().schematic_packs(id)), "[]");
  // Only the id is wrong here; the same pack and folder were accepted above for the real game.
  EXPECT_EQ(schematic_pack_add(service, "nope", pack, "schematics").error().kind(), ServiceError::Kind::NoInstance);
}

}  // namespace
}  // namespace tervane_core::launcher_service
