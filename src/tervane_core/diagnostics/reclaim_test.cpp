/*
 * Builds small `meta` trees in a temporary folder, runs `scan` over them with hand-made game
 * records, and compares the offered paths relative to `meta`. Where a test goes on to `remove`, it
 * checks both the reported bytes and what is left on disk. File contents are kept tiny so that
 * expected sizes can be added up by hand.
 */
#include "tervane_core/diagnostics/reclaim.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::diagnostics::reclaim {
namespace {

namespace fs = std::filesystem;
using instances::InstanceRecord;
using instances::Loader;

// The id comes from the version alone, so two games of one version would share it.
InstanceRecord game(const std::string& version, Loader loader = Loader::Vanilla,
                    const std::optional<std::string>& loader_version = {}) {
  InstanceRecord record;
  record.id = "g-" + version;
  record.game_version = version;
  record.loader = loader;
  record.loader_version = loader_version;
  return record;
}

class Shared : public ::testing::Test {
 protected:
  // The default body names asset index "5". Unless a test also writes `indexes/5.json`, a scan
  // that uses the release reports `AssetIndex` as kept.
  void release(const std::string& id, const std::string& body = R"({"assetIndex": {"id": "5"}})") {
    dir.write("meta/versions/" + id + "/" + id + ".json", body);
  }
  // Keeps the order of `found.files`, which `scan` sorts, so expected lists must be written in
  // path order.
  std::vector<std::string> offered(const Reclaimable& found) {
    std::vector<std::string> out;
    for (const auto& [path, size] : found.files) out.push_back(path.lexically_relative(dir.path() / "meta").string());
    return out;
  }
  tervane_testkit::TempDir dir;
  // Must stay below `dir`, because members are initialised in declaration order and this one reads
  // it.
  fs::path root = dir.path();
};

TEST_F(Shared, ReleasesInUseFollowTheGamesLoaders) {
  for (const auto* id : {"1.20.1", "fabric-loader-0.15.0-1.20.1", "fabric-loader-0.14.0-1.20.1", "1.19.2",
                         "1.20.1-forge-47.2.0", "1.20.1-neoforge-47.2.0", "1.20.1-forge-47.1.0"}) {
    release(id);
  }
  // With no index on disk, the Forge half below would find `AssetIndex` in `kept` as well.
  dir.write("meta/assets/indexes/5.json", R"({"objects": {}})");
  // Two of the seven releases stay: the plain "1.20.1" and the Fabric one whose loader version
  // matches. The other five are offered.
  std::vector<InstanceRecord> fabric{game("1.20.1", Loader::Fabric, "0.15.0")};
  auto found = scan(root, fabric);
  ASSERT_TRUE(found);
  EXPECT_EQ(offered(*found),
            (std::vector<std::string>{"versions/1.19.2", "versions/1.20.1-forge-47.1.0", "versions/1.20.1-forge-47.2.0",
                                      "versions/1.20.1-neoforge-47.2.0", "versions/fabric-loader-0.14.0-1.20.1"}));
  // No release folder is called "1.18.2", so the Forge release can only be matched through its
  // loader version.
  std::vector<InstanceRecord> forge{game("1.18.2", Loader::Forge, "47.2.0")};
  found = scan(root, forge);
  ASSERT_TRUE(found);
  {
    const auto list = offered(*found);
    EXPECT_EQ(std::count(list.begin(), list.end(), "versions/1.20.1-forge-47.2.0"), 0);
  }
  {
    const auto list = offered(*found);
    // This name contains both "forge" and "47.2.0", yet must not count as the Forge game's
    // release.
    EXPECT_EQ(std::count(list.begin(), list.end(), "versions/1.20.1-neoforge-47.2.0"), 1);
  }
  EXPECT_EQ(found->kept, std::vector<KeptReason>{KeptReason::InstallerLibraries});
}

TEST(LibraryPaths, CoordinatesBecomeRepositoryPaths) {
  EXPECT_EQ(library_path("org.lwjgl:lwjgl:3.3.1:natives-macos"), "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-macos.jar");
  EXPECT_EQ(library_path("com.example:pack:1.0@zip"), "com/example/pack/1.0/pack-1.0.zip");
  // Two parts hold no version, so no path can be formed.
  EXPECT_EQ(library_path("com.example:pack"), std::nullopt);
}

TEST_F(Shared, FilesStillInUseAreNeverOffered) {
  // The name "x" has a single part and yields no path, so that library's two files are known only
  // through "downloads". The third library's "path" stands outside "downloads" and must not
  // protect its file.
  release("1.20.1", R"({
    "assetIndex": {"id": "5"},
    "logging": {"client": {"file": {"id": "client-1.12.xml"}}},
    "libraries": [
      {"name": "org.lwjgl:lwjgl:3.3.1:natives-linux"},
      {"name": "x", "downloads": {"artifact": {"path": "com/mojang/brigadier/1.1.8/brigadier-1.1.8.jar"},
                                  "classifiers": {"natives": {"path": "org/x/x-natives.jar"}}}},
      {"path": "not/under/downloads.jar"}
    ]})");
  dir.write("meta/natives/1.20.1/liblwjgl.so", "n");
  dir.write("meta/natives/1.19/liblwjgl.so", "n");
  dir.write("meta/libraries/org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux.jar", "in use");
  dir.write("meta/libraries/com/mojang/brigadier/1.1.8/brigadier-1.1.8.jar", "in use");
  dir.write("meta/libraries/org/x/x-natives.jar", "in use");
  dir.write("meta/libraries/not/under/downloads.jar", "old");
  dir.write("meta/libraries/old/only/1.0/only-1.0.jar", "old");
  dir.write("meta/assets/indexes/5.json", R"({"objects": {"a/b.png": {"hash": "aaaa", "size": 1}}})");
  dir.write("meta/assets/indexes/3.json", "{}");
  dir.write("meta/assets/objects/aa/aaaa", "needed");
  dir.write("meta/assets/objects/bb/bbbb", "unused");
  dir.write("meta/assets/log_configs/client-1.12.xml", "x");
  dir.write("meta/assets/log_configs/client-1.7.xml", "x");
  std::vector<InstanceRecord> games{game("1.20.1")};
  auto found = scan(root, games);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->kept.empty());
  EXPECT_EQ(offered(*found), (std::vector<std::string>{"assets/indexes/3.json", "assets/log_configs/client-1.7.xml",
                                                       "assets/objects/bb/bbbb", "libraries/not/under/downloads.jar",
                                                       "libraries/old/only/1.0/only-1.0.jar", "natives/1.19"}));
  // In list order: 2 for "{}", 1 for "x", 6 for "unused", 3 and 3 for the two "old" files, and 1
  // for the natives folder, which makes 16.
  EXPECT_EQ(found->bytes(), 16u);

  auto freed = remove(root, *found);
  ASSERT_TRUE(freed);
  EXPECT_EQ(*freed, found->bytes());
  EXPECT_TRUE(fs::exists(root / "meta/libraries/org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux.jar"));
  EXPECT_TRUE(fs::exists(root / "meta/assets/objects/aa/aaaa"));
  EXPECT_FALSE(fs::exists(root / "meta/libraries/old"));  // emptied folders go too
  // Removing `only-1.0.jar` empties `1.0`, `only` and `old` in turn; the climb stops here because
  // `org` is still inside.
  EXPECT_TRUE(fs::exists(root / "meta/libraries"));
  EXPECT_FALSE(fs::exists(root / "meta/assets/objects/bb"));
  // A second scan finding nothing shows that the removal left no new leftovers behind.
  auto again = scan(root, games);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->files.empty());
}

TEST_F(Shared, AnUnreadableReleaseInUseBlocksEverything) {
  dir.write("meta/versions/1.20.1/1.20.1.json", "{broken");
  // No game uses this release, so it would be offered if the scan went on past the broken one.
  dir.write("meta/versions/1.8/1.8.json", "{}");
  std::vector<InstanceRecord> games{game("1.20.1")};
  auto found = scan(root, games);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().message(),
            "the version information of \"1.20.1\" cannot be read, so nothing is offered for removal");
}

TEST_F(Shared, AMissingAssetIndexKeepsAllAssets) {
  release("1.20.1");
  dir.write("meta/assets/objects/bb/bbbb", "x");
  // The release asks for index 5 and only 4 exists. Index 4 and the object "bbbb" would both count
  // as unneeded, yet neither may be offered.
  dir.write("meta/assets/indexes/4.json", "{}");
  std::vector<InstanceRecord> games{game("1.20.1")};
  auto found = scan(root, games);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kept, std::vector<KeptReason>{KeptReason::AssetIndex});
  EXPECT_TRUE(found->files.empty());
}

TEST_F(Shared, WithoutGamesEverythingIsOffered) {
  release("1.20.1");
  dir.write("meta/natives/1.20.1/x.so", "x");
  dir.write("meta/libraries/a/b.jar", "x");
  dir.write("meta/assets/objects/aa/aaaa", "x");
  dir.write("meta/assets/indexes/5.json", "{}");
  dir.write("meta/assets/log_configs/c.xml", "x");
  // With no games no index is needed, so none can be unreadable and the assets are offered too.
  auto found = scan(root, {});
  ASSERT_TRUE(found);
  // One entry from each place: the release folder, the natives folder, the library, the object,
  // the index and the log config.
  EXPECT_EQ(found->files.size(), 6u);
}

TEST_F(Shared, RemovalStaysInsideMetaAndSkipsLinks) {
  dir.write("outside/precious.txt", "mine");
  dir.write("meta/versions/real/real.json", "{}");
  fs::create_directories(root / "meta/versions");
  fs::create_symlink(root / "outside", root / "meta/versions/link");
  auto found = scan(root, {});
  ASSERT_TRUE(found);
  // The link is offered by the length of its target text, not by what the folder behind it holds;
  // the 2 below is the "{}" of `real.json`.
  const auto link_length = fs::read_symlink(root / "meta/versions/link").native().size();
  EXPECT_EQ(found->bytes(), 2 + link_length);
  // Each added path is stopped by a different check: the first is not under `meta`, the second
  // contains "..", and the third has a parent that resolves to the outside folder. Each claims 4
  // bytes, so a wrong deletion would also show in the total.
  Reclaimable hostile = *found;
  hostile.files.emplace_back(root / "outside/precious.txt", 4);
  hostile.files.emplace_back(root / "meta/../outside/precious.txt", 4);
  hostile.files.emplace_back(root / "meta/versions/link/precious.txt", 4);
  auto freed = remove(root, hostile);
  ASSERT_TRUE(freed);
  // Only `real` is deleted; the skipped link's length is not counted.
  EXPECT_EQ(*freed, 2u);
  EXPECT_TRUE(fs::exists(root / "outside/precious.txt"));
  EXPECT_TRUE(fs::is_symlink(root / "meta/versions/link"));
  // The link left inside keeps this folder from being emptied and removed.
  EXPECT_TRUE(fs::exists(root / "meta/versions"));
}

}  // namespace
}  // namespace tervane_core::diagnostics::reclaim
