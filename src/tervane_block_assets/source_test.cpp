#include "tervane_block_assets/source.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_block_assets/testing/fixtures.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_block_assets::source {
namespace {

using testing::make_zip;

std::string describe(const std::optional<Classified>& c) {
  if (!c) return "-";
  static const char* kinds[] = {"blockstate", "model", "texture", "meta", "painting"};
  return std::string(kinds[static_cast<int>(c->kind)]) + " " + std::string(c->namespace_) + ":" + std::string(c->path);
}

TEST(AssetPaths, ClassifyOnlyConfinedAssetFiles) {
  struct Case {
    std::string_view path, kind;
  };
  for (auto [path, kind] : std::vector<Case>{
           {"assets/minecraft/models/block/stone.json", "model minecraft:block/stone"},
           {"assets/minecraft/blockstates/oak_stairs.json", "blockstate minecraft:oak_stairs"},
           {"assets/minecraft/textures/block/lava_still.png", "texture minecraft:block/lava_still"},
           {"assets/minecraft/textures/block/lava_still.png.mcmeta", "meta minecraft:block/lava_still"},
           {"data/minecraft/painting_variant/kebab.json", "painting minecraft:kebab"},
           {"data/minecraft/painting_variant/sub/kebab.json", "-"},
           {"assets/minecraft/textures/block/a..b.png", "-"},
           {"assets/minecraft/textures/block\\stone.png", "-"},
           {"assets/minecraft/textures/../../x.png", "-"},
           {"assets//models/stone.json", "-"},
           {"assets/minecraft/sounds/x.json", "-"},
           {"assets/minecraft/Textures/stone.png", "-"},
           {"assets/minecraft/textures/stone.PNG", "-"},
           {"assets/minecraft/models/", "-"},
           {"/assets/minecraft/models/a.json", "-"},
           {"pack/assets/minecraft/models/a.json", "-"},
           {"data", "-"},
       })
    EXPECT_EQ(describe(classify(path)), kind) << path;
}

TEST(ArchiveSources, ReadAssetsAndTheRootVersionOnly) {
  auto zip = make_zip({
      {"version.json", R"({"world_version":4189})"},
      {"sub/version.json", "{}"},
      {"assets/minecraft/models/", ""},
      {"assets/minecraft/models/block/stone.json", "{}"},
      {"assets/minecraft/models/block/link.json", "/etc/passwd", true},
      {"assets/minecraft/sounds.json", "{}"},
      {"assets/minecraft/textures/block/a.png", "png"},
  });
  auto read = read_archive(zip);
  ASSERT_TRUE(read) << read.error().message();
  ASSERT_EQ(read->entries.size(), 2u);
  EXPECT_EQ(read->entries[0].id(), "minecraft:block/stone");
  EXPECT_EQ(read->entries[1].kind, AssetKind::Texture);
  EXPECT_EQ(std::string(read->version->begin(), read->version->end()), R"({"world_version":4189})");
  EXPECT_EQ(read->stamp.kind, SourceKind::Archive);
  ASSERT_TRUE(read->stamp.sha1);
  EXPECT_EQ(read->stamp.sha1->size(), 40u);
  EXPECT_EQ(read_archive(zip)->stamp.sha1, read->stamp.sha1);

  EXPECT_EQ(read_archive(testing::bytes_of("not a zip")).error().message(),
            "not a readable resource archive: Not a zip archive");
}

TEST(ArchiveSources, AssetFilesAreCappedAtSixteenMebibytes) {
  std::string largest(max_asset_bytes, 'a');
  auto at_limit = read_archive(make_zip({{"assets/m/models/big.json", largest}}));
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->entries[0].bytes.size(), max_asset_bytes);
  auto over = read_archive(
      make_zip({{"assets/m/models/big.json", largest + "a"}, {"assets/m/sounds/huge.ogg", largest + "a"}}));
  EXPECT_EQ(over.error().message(),
            "not a readable resource archive: assets/m/models/big.json is larger than any asset file");
  // Files that are no asset are never read, whatever their size.
  EXPECT_TRUE(read_archive(make_zip({{"assets/m/sounds/huge.ogg", largest + "a"}})));
}

TEST(ArchiveSources, CentralDirectoriesAreCappedAtTwoHundredThousandEntries) {
  std::vector<testing::ZipEntry> entries;
  for (std::uint64_t i = 0; i < max_archive_entries; ++i) entries.push_back({"f" + std::to_string(i), ""});
  EXPECT_TRUE(read_archive(make_zip(entries)));
  entries.push_back({"one_more", ""});
  EXPECT_EQ(read_archive(make_zip(entries)).error().message(),
            "not a readable resource archive: 200001 entries is more than any resource pack holds");
}

TEST(ArchiveSources, NamesAreTextOrCodePage437) {
  auto utf8 = make_zip({{"assets/m/models/caf\xC3\xA9.json", "{}"}});
  EXPECT_EQ(read_archive(utf8)->entries.at(0).path, "caf\xC3\xA9");
  EXPECT_EQ(read_archive(make_zip({{"assets/m/models/caf\x82.json", "{}"}}))->entries.at(0).path, "caf\xC3\xA9");
  // An entry marked as UTF-8 whose name is not: the whole archive is refused.
  std::string bytes(utf8.begin(), utf8.end());
  for (std::size_t at = bytes.find("caf\xC3\xA9"); at != std::string::npos; at = bytes.find("caf\xC3\xA9", at))
    bytes[at + 4] = '(';
  EXPECT_EQ(read_archive(testing::bytes_of(bytes)).error().kind, BakeError::Kind::Archive);
}

TEST(ArchiveSources, ArchiveFilesNameTheirPathInErrors) {
  tervane_testkit::TempDir dir;
  auto path = dir.write("pack.zip", "garbage");
  EXPECT_EQ(read_source(AssetSource::archive_file(path)).error().message(),
            "not a readable resource archive: " + path.string() + ": Not a zip archive");
  auto missing = read_source(AssetSource::archive_file(dir.path() / "none.zip"));
  EXPECT_EQ(missing.error().kind, BakeError::Kind::Io);
  auto bytes = make_zip({{"assets/m/blockstates/a.json", "{}"}});
  EXPECT_EQ(read_source(AssetSource::archive_bytes(bytes))->entries.size(), 1u);
}

TEST(FolderSources, ReadSortedAndStayInsideAssets) {
  tervane_testkit::TempDir dir;
  dir.write("pack/assets/b/models/z.json", "{}");
  dir.write("pack/assets/a/textures/x.png", "p");
  dir.write("pack/assets/a/textures/x.png.mcmeta", "{}");
  dir.write("pack/assets/a/blockstates/y.json", "{}");
  dir.write("pack/data/a/painting_variant/k.json", "{}");
  dir.write("pack/version.json", "{}");
  dir.write("outside.json", "{}");
  std::filesystem::create_symlink(dir.path() / "outside.json", dir.path() / "pack/assets/a/blockstates/link.json");
  auto read = read_directory(dir.path() / "pack");
  ASSERT_TRUE(read) << read.error().message();
  std::vector<std::string> ids;
  for (const auto& entry : read->entries) ids.push_back(entry.id());
  // The link is never followed; the texture and its animation file share one id.
  EXPECT_EQ(ids, (std::vector<std::string>{"a:x", "a:x", "a:y", "b:z"}));
  EXPECT_EQ(read->stamp.kind, SourceKind::Directory);
  EXPECT_FALSE(read->stamp.sha1);
  EXPECT_FALSE(read->version);

  EXPECT_TRUE(read_directory(dir.path() / "empty")->entries.empty());
  dir.write("locked/assets/a/models/m.json", "{}");
  ::chmod((dir.path() / "locked/assets").c_str(), 0);
  if (::geteuid() != 0) {
    EXPECT_FALSE(read_directory(dir.path() / "locked"));
  }
  ::chmod((dir.path() / "locked/assets").c_str(), 0755);
}

TEST(FolderSources, AFifoNamedLikeAnAssetIsNeverOpened) {
  tervane_testkit::TempDir dir;
  dir.write("pack/assets/a/models/m.json", "{}");
  ASSERT_EQ(::mkfifo((dir.path() / "pack/assets/a/models/pipe.json").c_str(), 0644), 0);
  auto read = read_directory(dir.path() / "pack");
  ASSERT_TRUE(read) << read.error().message();
  ASSERT_EQ(read->entries.size(), 1u);
  EXPECT_EQ(read->entries[0].id(), "a:m");
}

}  // namespace
}  // namespace tervane_block_assets::source
