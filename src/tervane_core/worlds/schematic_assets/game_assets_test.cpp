// One game's way from its folders to the pack the studio draws with and the names it shows.
#include <gtest/gtest.h>

#include "tervane_core/worlds/schematic_assets/added.hpp"
#include "tervane_core/worlds/schematic_assets/load.hpp"
#include "tervane_core/worlds/schematic_assets/names.hpp"
#include "tervane_core/worlds/schematic_assets/provided.hpp"
#include "tervane_core/worlds/schematic_assets/rules.hpp"
#include "tervane_core/worlds/schematic_assets/switches.hpp"
#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_assets {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// Lays out a client, a mod, an enabled resource pack and an added pack, then follows them through
// arranging, switching on, planning and loading. The second load at the end checks that the cached
// layer is reused.
TEST(GameAssets, AGeneratedGameLoadsItsSourcesOnceAndNamesItsBlocks) {
  tervane_testkit::TempDir dir("game-assets");
  const storage::Layout layout(dir.path());
  const fs::path client = layout.versions() / "1.21.4" / "1.21.4.jar";
  testing::write_zip(client, {{"assets/minecraft/lang/en_us.json", R"({"block.minecraft.stone":"Stone"})"}});
  write_file(layout.versions() / "1.21.4" / "1.21.4.json",
             R"({"id":"1.21.4","assetIndex":{"id":"19","url":"https://x/19.json"}})");
  const std::string zh = R"({"block.minecraft.stone":"石头"})";
  // Computed from the text because both the index entry and the object's path need it: the object
  // lies in a folder named by the first two digits of its hash.
  const std::string hash = tervane_io::digest_hex(tervane_io::DigestKind::Sha1, zh);
  write_file(layout.assets() / "indexes" / "19.json",
             R"({"objects":{"minecraft/lang/zh_cn.json":{"hash":")" + hash + R"(","size":1}}})");
  write_file(layout.assets() / "objects" / hash.substr(0, 2) / hash, zh);

  const fs::path game = layout.game("g");
  testing::write_zip(game / "mods" / "shiny.jar", testing::zip_entries(testing::block_files("shiny", 4)));
  tervane_testkit::lay_out(game / "resourcepacks" / "Enabled", testing::block_files("enabled", 5));
  write_file(game / "options.txt", "resourcePacks:[\"vanilla\",\"file/Enabled\"]\n");
  // Lies outside the game's folder, so it can reach the arranged sources only through the
  // `added::add` call below.
  const fs::path outside = dir.path() / "mine" / "Added";
  tervane_testkit::lay_out(outside, testing::block_files("added", 6));
  ASSERT_TRUE(added::add(layout.schematic_packs("g"), outside));

  instances::InstanceRecord record;
  record.id = "g";
  record.name = "G";
  record.game_version = "1.21.4";
  InstanceAssets assets = instance_assets(layout, record);
  // The mod, the enabled resource pack and the added pack. The loop below needs all three, as each
  // is switched on by its own path.
  ASSERT_EQ(assets.arranged.size(), 3u);
  for (const fs::path& source : assets.arranged)
    ASSERT_TRUE(switches::switch_source(layout.schematic_sources("g"), "schematics", source, true));
  // The choices were stored for the folder "schematics" and are read here for a file inside it, so
  // the test also covers a file taking its folder's choice.
  assets.switched_on = switched_on(layout.schematic_sources("g"), "schematics/house.litematic");

  const BundleStore store(layout.model_cache(), std::nullopt);
  const BundleFile file = testing::store_base(store, testing::stone_base());
  // Built by hand and not parsed, so name, digest and size are copied from the stored base to make
  // the reference match the file.
  BundleIndex index;
  index.file = file.file;
  index.sha256 = file.sha256;
  index.size = file.size;
  // With no slice of its own, this version makes `file_of` fall back to the whole bundle. Its data
  // version equals the 4189 given to `resolve` below.
  index.versions = {{.id = "1.21.4", .data_version = 4189, .file = {}, .size = {}, .sha256 = {}}};
  const AssetPlan plan = rules::resolve(assets, 4189, &index);
  ASSERT_EQ(plan.overlays(), assets.arranged);

  const LocalCache cache(layout.model_cache());
  auto pack = load::load(plan, cache, &store, index.file_of(*index.version("1.21.4")));
  ASSERT_TRUE(pack) << pack.error().message();
  // One block for each origin: the client jar holds only a language file, so stone has to come
  // from the base, and the other three from their own sources.
  for (const char* block : {"minecraft:stone", "minecraft:shiny", "minecraft:enabled", "minecraft:added"})
    EXPECT_TRUE(pack->assets.blockstates.contains(block)) << block;
  const auto rows = provided(plan, *pack, assets, cache);
  // One row more than there are arranged sources, with the added pack's row last.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.back().role.kind, SourceRole::Kind::Added);

  std::vector<fs::path> layers;
  for (const auto& entry : fs::directory_iterator(cache.dir()))
    if (entry.path().native().ends_with(".dat.z")) layers.push_back(entry.path());
  // Three sources leave a single layer file in the cache, not one each.
  ASSERT_EQ(layers.size(), 1u);
  // Equal packs alone would not show reuse, since a rebuilt layer could compare equal too. A layer
  // written anew and renamed into place would have another inode.
  const auto inode = testing::inode_of(layers[0]);
  auto again = load::load(plan, cache, &store, index.file_of(*index.version("1.21.4")));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *pack);
  EXPECT_EQ(testing::inode_of(layers[0]), inode);

  // The English name is in the client jar and the Chinese one only in the asset objects, so the
  // two expectations cover both places.
  std::vector<InstalledClient> clients{*assets.own_client};
  const auto names = installed_names(clients, layout.assets());
  EXPECT_EQ(names.block("minecraft:stone", "en_us"), "Stone");
  EXPECT_EQ(names.block("minecraft:stone", "zh_cn"), "石头");
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_assets
