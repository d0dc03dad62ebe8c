/*
 * Checks source identities, cached scans and `look` suffixes against folders, zips, links and
 * FIFOs laid out in a temporary directory. The reuse tests scan once so that a stamped result is
 * on disk, overwrite its counts with `plant`, then scan again: getting the planted counts back
 * shows the source was not counted a second time. Moving a modification time changes the stamp, so
 * the following scan has to return real counts again.
 */
#include "tervane_core/worlds/schematic_assets/local.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_assets {
namespace {

namespace fs = std::filesystem;
using tervane_testkit::file_contents;
using testing::write_file;

class LocalScan : public ::testing::Test {
 protected:
  tervane_testkit::TempDir dir{"local-scan"};
  // Declared after `dir` because its initializer uses that path. The folder does not exist until a
  // scan stores something, which the missing-path test relies on.
  LocalCache cache{dir.path() / "cache"};

  // The file name hashes the source's path, not its identity, so a changed source keeps its file
  // and the stamp inside tells whether the counts still hold.
  fs::path stored_for(const fs::path& source) const {
    return cache.dir() / ("scan-" + tervane_io::digest_hex(tervane_io::DigestKind::Sha1, path_text(source)) + ".json");
  }
  // Rewrites the stored scan's counts under its stamp: a scan that returns them did not count again.
  void plant(const fs::path& source, std::string_view counts) const {
    // Needs an earlier scan of this source, otherwise there is no stored stamp to keep.
    std::string text = file_contents(stored_for(source));
    // Cutting at the scan key leaves the open object with its stamp; the final brace closes that
    // object again.
    text = text.substr(0, text.find(",\"scan\":")) + ",\"scan\":" + std::string(counts) + "}";
    write_file(stored_for(source), text);
  }
};

// Seven blocks match no real source in these tests, so a 7 can come only from the stored file.
constexpr std::string_view planted = R"({"blocks":7,"assets":7,"custom_models":0,"unreadable":false})";

TEST_F(LocalScan, AnEmptyFolderHasTheIdentityOfNothingAndIsStored) {
  fs::create_directories(dir.path() / "empty" / "inner");
  auto id = identity(dir.path() / "empty");
  ASSERT_TRUE(id);
  // The inner folder adds nothing to the hash: with no files the identity is the SHA-1 of empty
  // input.
  EXPECT_EQ(identity_hex(*id), tervane_io::digest_hex(tervane_io::DigestKind::Sha1, std::string_view{}));
  EXPECT_EQ(cache.scan(dir.path() / "empty"), (Scan{}));
  EXPECT_EQ(file_contents(stored_for(dir.path() / "empty")),
            "{\"stamp\":\"" + identity_hex(*id) +
                R"(","scan":{"blocks":0,"assets":0,"custom_models":0,"unreadable":false}})");
}

TEST_F(LocalScan, AMissingPathIsUnreadableUntilItExists) {
  const fs::path pack = dir.path() / "later";
  EXPECT_TRUE(cache.scan(pack).unreadable);
  // A path that cannot be examined has no identity to stamp a result with, so not even the cache
  // folder is created.
  EXPECT_FALSE(fs::exists(cache.dir()));
  tervane_testkit::lay_out(pack, testing::block_files("dirt", 2));
  EXPECT_EQ(cache.scan(pack), (Scan{.blocks = 1, .assets = 3, .custom_models = 0, .unreadable = false}));
}

TEST_F(LocalScan, ATextFileIsStoredUnreadableAndNotReopenedUntilItChanges) {
  const fs::path text = dir.path() / "notes.zip";
  write_file(text, "not an archive");
  // A fixed time lets the later step move it by exactly one nanosecond.
  testing::set_mtime(text, 1'700'000'000);
  EXPECT_TRUE(cache.scan(text).unreadable);
  EXPECT_NE(file_contents(stored_for(text)).find("\"unreadable\":true"), std::string::npos);

  plant(text, planted);
  // Unlike a missing path, a file that is not a zip has an identity, so its result is kept and
  // read back.
  EXPECT_EQ(cache.scan(text).blocks, 7u);
  testing::set_mtime(text, 1'700'000'000, 1);  // one nanosecond later
  EXPECT_TRUE(cache.scan(text).unreadable);
}

TEST_F(LocalScan, CountsFoldersAndArchivesAlike) {
  // Has a real top-level loader key, but the padding takes it past `max_model_bytes`, so it must
  // count as a plain model.
  const std::string big_loader = R"({"loader":"forge:obj","pad":")" + std::string(scan::max_model_bytes, 'x') + "\"}";
  const tervane_testkit::FileTree files{
      {"assets/minecraft/blockstates/a.json", "{}"},
      {"assets/minecraft/textures/block/a.png", "png"},
      {"assets/minecraft/textures/block/deep/b.png", "png"},
      {"assets/minecraft/textures/block/a.png.mcmeta", "{}"},
      {"assets/minecraft/models/block/a.mcmeta", "{}"},
      {"assets/minecraft/models/block/plain.json", R"({"textures":{"all":"block/loader"}})"},
      {"assets/minecraft/models/block/nested.json", R"({"inner":{"loader":"x"}})"},
      {"assets/minecraft/models/block/null.json", R"({"loader":null})"},
      {"assets/minecraft/models/block/custom.json", R"({"loader":"neoforge:composite"})"},
      {"assets/minecraft/models/block/broken.json", R"({"loader":)"},
      {"assets/minecraft/models/block/huge.json", big_loader},
      {"assets/other/models", "a file named like the category"},
      {"assets/minecraft/Blockstates/b.json", "{}"},
      {"pack.mcmeta", "{}"},
  };
  // The two custom models are null.json and custom.json, since the key's presence matters and not
  // its value. In nested.json the key is not at the top level, broken.json does not parse, and
  // plain.json never holds the quoted word alone. The capitalised Blockstates folder adds no
  // block, as names are case-sensitive.
  const Scan expected{.blocks = 1, .assets = 10, .custom_models = 2, .unreadable = false};
  tervane_testkit::lay_out(dir.path() / "folder", files);
  EXPECT_EQ(cache.scan(dir.path() / "folder"), expected);
  testing::write_zip(dir.path() / "pack.zip", testing::zip_entries(files));
  EXPECT_EQ(cache.scan(dir.path() / "pack.zip"), expected);
}

TEST_F(LocalScan, APackZippedInsideItsOwnFolderCountsNothing) {
  tervane_testkit::FileTree wrapped;
  for (const auto& [name, bytes] : testing::block_files("dirt", 2)) wrapped["Dirt/" + name] = bytes;
  testing::write_zip(dir.path() / "wrapped.zip", testing::zip_entries(wrapped));
  // Names begin with "Dirt/" instead of "assets/", so nothing is counted, yet the zip itself opens
  // and is not unreadable.
  EXPECT_EQ(cache.scan(dir.path() / "wrapped.zip"), (Scan{}));
}

TEST_F(LocalScan, TouchingATextureChangesTheIdentityAndForcesACount) {
  const fs::path pack = dir.path() / "pack";
  tervane_testkit::lay_out(pack, testing::block_files("dirt", 2));
  const auto before = identity(pack);
  cache.scan(pack);
  plant(pack, planted);
  EXPECT_EQ(cache.scan(pack).blocks, 7u);

  // The texture's bytes stay the same; the time alone must invalidate the planted counts, taking
  // blocks from 7 back to 1.
  testing::set_mtime(pack / "assets/minecraft/textures/block/dirt.png", 1'600'000'000);
  EXPECT_NE(identity(pack), before);
  EXPECT_EQ(cache.scan(pack).blocks, 1u);
}

TEST_F(LocalScan, ABrokenLinkMakesTheSourceUnreadableAndStoresNothing) {
  const fs::path pack = dir.path() / "pack";
  tervane_testkit::lay_out(pack, testing::block_files("dirt", 2));
  // The link's target does not exist, so one entry that cannot be examined fails the identity of
  // the whole source.
  fs::create_symlink(dir.path() / "gone.png", pack / "assets/minecraft/textures/block/link.png");
  auto id = identity(pack);
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().kind(), SchematicAssetsError::Kind::Io);
  EXPECT_TRUE(cache.scan(pack).unreadable);
  EXPECT_FALSE(fs::exists(stored_for(pack)));
}

// Nothing ever writes to a FIFO left in a pack: opening or reading one would hold the scan for
// good. A FIFO model counts as a plain model, a FIFO as the pack itself is unreadable.
TEST_F(LocalScan, AFifoIsNeverReadFrom) {
  const fs::path folder = dir.path() / "folder";
  tervane_testkit::lay_out(folder, testing::block_files("dirt", 2));
  const fs::path pipe_pack = dir.path() / "pipe.zip";
  for (const fs::path& fifo : {folder / "assets/minecraft/models/block/pipe.json", pipe_pack})
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << fifo;
  // The folder's four assets are the three from `block_files` plus the FIFO model, which is
  // counted by name without its content.
  const std::vector<std::pair<fs::path, Scan>> cases{
      {folder, {.blocks = 1, .assets = 4, .custom_models = 0, .unreadable = false}},
      {pipe_pack, {.blocks = 0, .assets = 0, .custom_models = 0, .unreadable = true}},
  };
  for (const auto& [source, expected] : cases) EXPECT_EQ(cache.scan(source), expected) << source;
}

TEST_F(LocalScan, LookIsEmptyForNoSourcesAndStillASuffixForAMissingOne) {
  EXPECT_EQ(look({}), "");
  // A missing source still contributes to the suffix instead of failing the call.
  std::vector<fs::path> sources{dir.path() / "missing", dir.path()};
  const std::string suffix = look(sources);
  EXPECT_EQ(suffix.size(), 17u);
  EXPECT_EQ(suffix.front(), '-');
  std::vector<fs::path> reversed{dir.path(), dir.path() / "missing"};
  // The order of the sources is part of the suffix, so the same two paths reversed give another
  // one.
  EXPECT_NE(look(reversed), suffix);
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_assets
