/*
 * Builds small client installs on disk and checks which names `installed_names` takes from them.
 * `client` writes a jar and its version document, while `chinese` writes an asset index and the
 * object it points to, so a test links the two by giving both the same index id. The cases cover
 * precedence between clients, an index id that leaves its folder, and files over the size cap.
 */
#include "tervane_core/worlds/schematic_assets/names.hpp"

#include <gtest/gtest.h>

#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_assets {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

class InstalledNames : public ::testing::Test {
 protected:
  tervane_testkit::TempDir dir{"names"};
  // Both paths are built from `dir`, so they must stay declared after it.
  fs::path versions = dir.path() / "meta" / "versions";
  fs::path assets = dir.path() / "meta" / "assets";

  // A client archive with an English file (unless empty) and a document naming asset index `index`.
  InstalledClient client(const std::string& version, const std::string& english, const std::string& index) const {
    // The jar and the document share folder and stem, since the document is looked up by swapping
    // the jar's extension.
    const fs::path jar = versions / version / (version + ".jar");
    std::vector<tervane_block_assets::testing::ZipEntry> entries{{"version.json", "{}"}};
    if (!english.empty()) entries.push_back({"assets/minecraft/lang/en_us.json", english});
    testing::write_zip(jar, entries);
    write_file(versions / version / (version + ".json"),
               R"({"id":")" + version + R"(","assetIndex":{"id":")" + index + R"(","url":"https://x/i.json"}})");
    return {.version = version, .jar = jar};
  }
  // An asset index `id` whose zh_cn entry is stored as an object with this content.
  void chinese(const fs::path& index_file, const std::string& content) const {
    // The object's location follows from the hash of its content, so index and object agree. The
    // size of 1 in the index is not consulted when the object is read.
    const std::string hash = tervane_io::digest_hex(tervane_io::DigestKind::Sha1, content);
    write_file(index_file, R"({"objects":{"minecraft/lang/zh_cn.json":{"hash":")" + hash + R"(","size":1}}})");
    write_file(assets / "objects" / hash.substr(0, 2) / hash, content);
  }
};

TEST_F(InstalledNames, EnglishFromTheArchiveAndChineseThroughTheAssetIndex) {
  EXPECT_TRUE(installed_names({}, assets).is_empty());

  chinese(assets / "indexes" / "17.json", R"({"block.minecraft.stone":"石头","block.minecraft.dirt":"泥土"})");
  const std::vector<InstalledClient> clients{
      client("1.21.4", R"({"block.minecraft.stone":"Stone"})", "17"),
      client("1.20.1", R"({"block.minecraft.stone":"Old Stone","block.minecraft.dirt":"Dirt"})", "17"),
      client("1.19", "", "17"),
  };
  const auto names = installed_names(clients, assets);
  // Both of the first two clients name stone and the earlier one wins; dirt is missing from the
  // first, so the second fills it in.
  EXPECT_EQ(names.block("minecraft:stone", "en_us"), "Stone");
  EXPECT_EQ(names.block("minecraft:dirt", "en_us"), "Dirt");
  EXPECT_EQ(names.block("minecraft:dirt", "zh_cn"), "泥土");

  // The 1.19 client has no English file, which must not stop its Chinese names from loading.
  const std::vector<InstalledClient> chinese_only{clients[2]};
  const auto from_index = installed_names(chinese_only, assets);
  EXPECT_EQ(from_index.block("minecraft:stone", "zh_cn"), "石头");
  EXPECT_FALSE(from_index.languages.contains("en_us"));
}

TEST_F(InstalledNames, AnAssetIndexIdOutsideTheIndexesFolderIsSkipped) {
  chinese(assets / "escaped.json", R"({"block.minecraft.stone":"石头"})");
  // The first id would resolve to assets/escaped.json, which exists and holds a valid entry, so
  // the names stay empty only because the id is refused.
  const std::vector<InstalledClient> clients{client("1.21.4", "", "../escaped"), client("1.21.5", "", "")};
  EXPECT_TRUE(installed_names(clients, assets).is_empty());
}

TEST_F(InstalledNames, LanguageFilesPastTheCapAreSkipped) {
  // The padding alone is as long as the cap, so the whole document is certain to exceed it.
  const std::string oversized =
      R"({"block.minecraft.stone":"石头","pad":")" + std::string(max_document_bytes, 'x') + "\"}";
  chinese(assets / "indexes" / "17.json", oversized);
  const std::vector<InstalledClient> clients{
      client("1.21.4", R"({"block.minecraft.dirt":"Dirt","pad":")" + std::string(max_document_bytes, 'x') + "\"}", "17"),
      client("1.20.1", R"({"block.minecraft.stone":"Stone"})", "none"),
  };
  const auto names = installed_names(clients, assets);
  EXPECT_FALSE(names.languages.contains("zh_cn"));
  EXPECT_EQ(names.block("minecraft:dirt", "en_us"), std::nullopt);
  // The oversized file in the first client drops that file alone; the next client still supplies
  // its English name.
  EXPECT_EQ(names.block("minecraft:stone", "en_us"), "Stone");
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_assets
