// Pending manual downloads: the list file and the placing of the files the user brings.
#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::content::installed {
namespace {

namespace fs = std::filesystem;
using instances::modpack::PendingDownload;

// Gives each test a fresh data folder with one Fabric game and a `Content` working on it. Members
// are built in the order they are declared, so `dir` must stay ahead of `layout`, which takes its
// path from it.
class Pending : public ::testing::Test {
 protected:
  Pending() {
    auto store = instances::InstanceStore::open(layout);
    // gtest's ASSERT macros return from the function and cannot be used in a constructor, hence
    // EXPECT.
    EXPECT_TRUE(store.has_value());
    registry = std::make_unique<instances::Instances>(std::move(*store));
    id = registry->lock()
             ->create({.name = "Pack",
                       .game_version = "1.20.1",
                       .loader_version = std::nullopt,
                       .loader = instances::Loader::Fabric},
                      100)
             ->id;
    // `content` works on the fixture's own registry, which is why a lease taken through `registry`
    // makes its calls report a busy game.
    content = std::make_unique<Content>(ContentParts{.root = layout.root(), .instances = *registry});
  }

  fs::path list_file() const { return layout.pending_downloads(id); }
  fs::path game() const { return layout.game(id); }
  // A downloaded file and the entry that wants it.
  PendingDownload wanted(const std::string& name, const std::string& bytes, const std::string& path) {
    // The bytes must be on disk before the entry is built, because the SHA-1 is computed from the
    // file. `path` is taken unchecked, so a test can ask for an unsafe one.
    const fs::path file = dir.path() / "downloads" / name;
    dir.write(file, bytes);
    return {
        .title = name, .file_name = name, .path = path, .sha1 = items::sha1_hex(file).value(), .size = bytes.size()};
  }
  // The names are only joined to the downloads folder and need not exist, which lets a test pass a
  // missing file.
  Result<std::vector<std::pair<std::string, AddedFile>>> add(const std::vector<std::string>& names) {
    std::vector<fs::path> paths;
    for (const auto& name : names) paths.push_back(dir.path() / "downloads" / name);
    return content->add_pending_files(id, paths);
  }

  tervane_testkit::TempDir dir;
  storage::Layout layout{dir.path() / "data"};
  std::unique_ptr<instances::Instances> registry;
  std::string id;
  std::unique_ptr<Content> content;
};

TEST_F(Pending, TheListFileIsReadLeniently) {
  EXPECT_TRUE(content->pending_downloads(id)->empty());
  // An empty list, broken JSON and an entry lacking required fields all read as nothing pending.
  // Reading must also leave the file's bytes as they were.
  for (const std::string text : {"[]", "{not json", "[{\"title\":\"x\"}]"}) {
    dir.write(list_file(), text);
    auto read = content->pending_downloads(id);
    ASSERT_TRUE(read) << text;
    EXPECT_TRUE(read->empty()) << text;
    EXPECT_EQ(tervane_archive::testing::read_bytes(list_file()), text);
  }
  // Keys in another order and an unknown key are accepted. Saving then writes the fixed order,
  // drops "extra" and spells out the absent fields as null.
  dir.write(list_file(), R"([{"size":3,"path":"mods/a.jar","file_name":"a.jar","title":"A","extra":1}])");
  auto read = content->pending_downloads(id);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 1U);
  EXPECT_EQ(read->front(), (PendingDownload{.title = "A", .file_name = "a.jar", .path = "mods/a.jar", .size = 3}));
  ASSERT_TRUE(content->save_pending_downloads(id, *read));
  EXPECT_EQ(tervane_archive::testing::read_bytes(list_file()),
            "[\n  {\n    \"title\": \"A\",\n    \"file_name\": \"a.jar\",\n    \"path\": \"mods/a.jar\",\n    "
            "\"sha1\": null,\n    \"size\": 3,\n    \"page\": null\n  }\n]");
  ASSERT_TRUE(content->save_pending_downloads(id, {}));
  EXPECT_FALSE(fs::exists(list_file()));
}

TEST_F(Pending, FilesAreMatchedBySha1AndPlacedOnce) {
  auto upper = wanted("a.jar", "aaa", "mods/a.jar.disabled");
  // The entry's hash is upper-cased while the computed one is not, so this file is placed only if
  // case is ignored. The cast to unsigned char matters because toupper is undefined for negative
  // values.
  for (auto& c : *upper.sha1) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto same = wanted("b.jar", "bbb", "mods/b.jar");
  const auto clash = wanted("c.jar", "ccc", "mods/c.jar");
  auto unsafe = wanted("d.jar", "ddd", "../d.jar");
  // Both entries carry the hash of d.jar, one with a path that climbs out and one with an absolute
  // path. A match by hash alone must not be enough for either.
  auto rooted = unsafe;
  rooted.path = "/tmp/d.jar";
  // b.jar is already in place with the wanted bytes and counts as placed; c.jar holds other bytes
  // and must survive.
  dir.write(game() / "mods" / "b.jar", "bbb");
  dir.write(game() / "mods" / "c.jar", "someone else's");
  dir.write(dir.path() / "downloads" / "stranger.jar", "zzz");
  ASSERT_TRUE(content->save_pending_downloads(id, {upper, same, clash, unsafe, rooted}));

  // a.jar is given twice on purpose: the first takes the entry, so the second finds none and is
  // not pending.
  auto added = add({"a.jar", "a.jar", "b.jar", "c.jar", "d.jar", "stranger.jar", "missing.jar"});
  ASSERT_TRUE(added) << added.error().message();
  ASSERT_EQ(added->size(), 7U);
  EXPECT_EQ((*added)[0], (std::pair<std::string, AddedFile>{"a.jar", PendingPlaced{"mods/a.jar.disabled"}}));
  EXPECT_EQ((*added)[1].second, AddedFile(NotPending{}));
  EXPECT_EQ((*added)[2].second, AddedFile(PendingPlaced{"mods/b.jar"}));
  EXPECT_EQ((*added)[3].second, AddedFile(PendingFailed{ContentError::already_exists("c.jar")}));
  EXPECT_EQ((*added)[4].second, AddedFile(NotPending{}));
  EXPECT_EQ((*added)[5].second, AddedFile(NotPending{}));
  EXPECT_EQ((*added)[6].second, AddedFile(NotPending{}));

  EXPECT_EQ(tervane_archive::testing::read_bytes(game() / "mods" / "a.jar.disabled"), "aaa");
  EXPECT_EQ(tervane_archive::testing::read_bytes(game() / "mods" / "c.jar"), "someone else's");
  EXPECT_FALSE(fs::exists(dir.path() / "d.jar"));
  // Only the served entries are gone. The clash stays, so the user can try again once the other
  // file is out of the way.
  EXPECT_EQ(*content->pending_downloads(id), (std::vector<PendingDownload>{clash, unsafe, rooted}));

  // With the obstacle removed, the same download succeeds, and as it was the last entry the list
  // file disappears with it.
  ASSERT_TRUE(content->save_pending_downloads(id, {clash}));
  fs::remove(game() / "mods" / "c.jar");
  ASSERT_TRUE(add({"c.jar"}));
  EXPECT_FALSE(fs::exists(list_file()));

  // The lease lives until the end of the test, so the call below meets a game that is already
  // reserved.
  auto lease = registry->reserve(id);
  EXPECT_TRUE(add({"c.jar"}).error().is(ServiceError::Kind::InstanceBusy));
}

TEST_F(Pending, APlacedFileIsNeverWrittenThroughALinkLeftAtATemporaryName) {
  const fs::path outside = dir.write(dir.path() / "outside.txt", "keep");
  const auto entry = wanted("e.jar", "eee", "mods/e.jar");
  fs::create_directories(game() / "mods");
  // Each link sits at a name a copy might use for its temporary file. Writing through one would
  // turn "keep" in outside.txt into "eee". The mods folder has to exist before the links can be
  // made in it.
  for (const char* name : {"e.jar.part", ".e.jar.part"}) fs::create_symlink(outside, game() / "mods" / name);
  ASSERT_TRUE(content->save_pending_downloads(id, {entry}));
  auto added = add({"e.jar"});
  ASSERT_TRUE(added) << added.error().message();
  EXPECT_EQ(added->at(0).second, AddedFile(PendingPlaced{"mods/e.jar"}));
  EXPECT_EQ(tervane_archive::testing::read_bytes(outside), "keep");
  EXPECT_EQ(tervane_archive::testing::read_bytes(game() / "mods" / "e.jar"), "eee");
}

}  // namespace
}  // namespace tervane_core::content::installed
