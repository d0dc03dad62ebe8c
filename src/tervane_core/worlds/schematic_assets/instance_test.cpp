/*
 * Builds a small game on disk in a temporary folder and checks what instance_assets makes of it:
 * the own client, the other clients in order, the arranged sources and the added packs. The
 * fixture writes version folders and makes records for one game, "g", and the tests lay out the
 * remaining files through the same Layout that the code under test reads. The last test goes a
 * step further and passes the found assets to provided, which turns them into rows.
 */
#include "tervane_core/worlds/schematic_assets/instance.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_core/worlds/schematic_assets/added.hpp"
#include "tervane_core/worlds/schematic_assets/order.hpp"
#include "tervane_core/worlds/schematic_assets/provided.hpp"
#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_assets {
namespace {

namespace fs = std::filesystem;
using instances::InstanceRecord;
using instances::Loader;
using testing::write_file;
using Paths = std::vector<fs::path>;

class GamePlan : public ::testing::Test {
 protected:
  tervane_testkit::TempDir dir{"game-plan"};
  // Built from dir.path(), so `dir` must stay declared before it: members are initialised in
  // declaration order.
  storage::Layout layout{dir.path()};

  // A version folder with its document and, unless told otherwise, its archive.
  fs::path version(const std::string& folder, const std::string& document, bool with_jar = true,
                   std::int64_t mtime = 1'700'000'000) const {
    write_file(layout.versions() / folder / (folder + ".json"), document);
    fs::path jar = layout.versions() / folder / (folder + ".jar");
    if (!with_jar) return jar;
    write_file(jar, "jar");
    // Set after the write, which would stamp the file with the current time; the ordering test
    // depends on these fixed times.
    testing::set_mtime(jar, mtime);
    return jar;
  }
  static InstanceRecord game(Loader loader = Loader::Vanilla, std::optional<std::string> loader_version = {},
                             const std::string& game_version = "1.20.1") {
    InstanceRecord record;
    record.id = "g";
    record.name = "G";
    record.game_version = game_version;
    record.loader = loader;
    record.loader_version = std::move(loader_version);
    return record;
  }
  fs::path game_folder() const { return layout.game("g"); }
};

TEST_F(GamePlan, FindsTheOwnClientThroughItsVersionFolder) {
  const fs::path vanilla = version("1.20.1", R"({"id":"1.20.1"})");
  version("fabric-loader-0.15.11-1.20.1", R"({"id":"fabric-loader-0.15.11-1.20.1","jar":"1.20.1"})", false);
  const fs::path fabric_own = version("fabric-loader-0.15.12-1.20.1", R"({"id":"fabric-loader-0.15.12-1.20.1"})", true);
  // The document points at the 1.20.1 archive for a 1.21.1 game; the client found must carry that
  // jar but the record's version, 1.21.1.
  version("neoforge-loader-21.1.1-1.21.1", R"({"id":"neoforge-loader-21.1.1-1.21.1","jar":"1.20.1"})", false);
  version("forge-loader-1-1.20.1", R"({"id":"x","jar":"../1.20.1"})", false);
  version("quilt-loader-1-1.20.1", R"({"id":"..","jar":""})", false);

  struct Case {
    InstanceRecord record;
    std::optional<fs::path> jar;
  };
  // The folder is found by loader and both versions: Fabric 0.15.11 has a document that points at
  // the vanilla archive, 0.15.12 has an archive of its own, and 0.16.0 has no folder. An empty and
  // an absent loader version give nothing.
  const std::vector<Case> cases{
      {game(), vanilla},
      {game(Loader::Fabric, "0.15.11"), vanilla},
      {game(Loader::Fabric, "0.15.12"), fabric_own},
      {game(Loader::NeoForge, "21.1.1", "1.21.1"), vanilla},
      {game(Loader::Fabric, ""), std::nullopt},
      {game(Loader::Fabric), std::nullopt},
      {game(Loader::Fabric, "0.16.0"), std::nullopt},
      // A document whose archive name would leave its folder names no client.
      {game(Loader::Forge, "1"), std::nullopt},
      {game(Loader::Quilt, "1"), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto own = instance_assets(layout, c.record).own_client;
    EXPECT_EQ(own ? std::optional(own->jar) : std::nullopt, c.jar) << c.record.loader_version.value_or("-");
    if (own) {
      EXPECT_EQ(own->version, c.record.game_version);
    }
  }
}

TEST_F(GamePlan, ListsOtherClientsNewestFirstWithoutTheOwnOne) {
  // The own client has a later time than a, b and c, so without its removal it would stand ahead
  // of them.
  version("1.20.1", R"({"id":"1.20.1"})", true, 1'700'000'300);
  version("b", R"({"id":"b"})", true, 1'700'000'100);
  version("a", R"({"id":"a"})", true, 1'700'000'100);
  version("c", R"({"id":"c"})", true, 1'700'000'200);
  // "renamed" and "elsewhere" have the latest times, yet their documents name other archives,
  // "other" and "c", so they must not be listed.
  version("renamed", R"({"id":"other"})", true, 1'700'000'400);
  version("elsewhere", R"({"id":"elsewhere","jar":"c"})", true, 1'700'000'400);
  version("no-jar", R"({"id":"no-jar"})", false);
  write_file(layout.versions() / "broken" / "broken.json", "{");
  write_file(layout.versions() / "broken" / "broken.jar", "jar");

  const InstanceAssets assets = instance_assets(layout, game());
  std::vector<std::string> listed;
  for (const auto& client : assets.clients) listed.push_back(client.version);
  // The times end in 200 for c and 100 for both a and b, so c leads and the name settles the tie,
  // although b was written first.
  EXPECT_EQ(listed, (std::vector<std::string>{"c", "a", "b"}));
  ASSERT_TRUE(assets.own_client);
  EXPECT_EQ(assets.own_client->jar, layout.versions() / "1.20.1" / "1.20.1.jar");
}

TEST_F(GamePlan, ArrangesModsEnabledPacksAndAddedPacks) {
  write_file(game_folder() / "mods" / "b.jar", "jar");
  write_file(game_folder() / "mods" / "A.JAR", "jar");
  write_file(game_folder() / "mods" / "notes.txt", "txt");
  fs::create_directories(game_folder() / "mods" / "folder.jar");
  write_file(game_folder() / "resourcepacks" / "A.zip", "zip");
  fs::create_directories(game_folder() / "resourcepacks" / "B");
  write_file(game_folder() / "resourcepacks" / "sub" / "x.zip", "zip");
  write_file(dir.path() / "x", "outside");
  // The first pack line mixes usable entries, A.zip and B, with ones that must drop out: no
  // "file/" prefix, a separator, a dot name, an empty name and a missing pack. The second line
  // must be ignored.
  write_file(game_folder() / "options.txt",
             "lang:en_us\r\nresourcePacks:[\"vanilla\",\"file/A.zip\",\"file/../x\",\"file/B\",\"file/\","
             "\"file/sub/x.zip\",\"file/..\",\"file/missing.zip\"]\r\nresourcePacks:[\"file/sub\"]\n");
  const fs::path outside = dir.path() / "outside-pack";
  fs::create_directories(outside / "assets");
  const fs::path enabled_too = game_folder() / "resourcepacks" / "A.zip";
  // A.zip is added as well as enabled and must appear once among the sources; deleted.zip does not
  // exist and must stay in `added` but not in `arranged`.
  ASSERT_TRUE(added::write(layout.schematic_packs("g"), {outside, dir.path() / "deleted.zip", enabled_too}));

  const fs::path mods = game_folder() / "mods";
  const fs::path packs = game_folder() / "resourcepacks";
  InstanceAssets assets = instance_assets(layout, game());
  // No order is saved yet, so the gathering order stands: mods by name, enabled packs as
  // options.txt has them, then the added pack.
  EXPECT_EQ(assets.arranged, (Paths{mods / "A.JAR", mods / "b.jar", packs / "A.zip", packs / "B", outside}));
  EXPECT_EQ(assets.added, (Paths{outside, dir.path() / "deleted.zip", enabled_too}));

  ASSERT_TRUE(write_order(layout.schematic_order("g"), {packs / "B", mods / "A.JAR"}));
  assets = instance_assets(layout, game());
  // Sources the saved order names go to the end in that order, B then A.JAR, and the unnamed ones
  // keep their places ahead of them.
  EXPECT_EQ(assets.arranged, (Paths{mods / "b.jar", packs / "A.zip", outside, packs / "B", mods / "A.JAR"}));
}

// Nothing ever writes to a FIFO at "options.txt" or at a release document's or client
// archive's name: a blocking open would hold the studio's scan for good. Each counts as absent.
TEST_F(GamePlan, FifosInPlaceOfItsFilesCountAsAbsent) {
  const fs::path vanilla = version("1.20.1", R"({"id":"1.20.1"})");
  // 1.21 has an archive but a FIFO for its document, and 1.22 the reverse, so both checks are
  // exercised; neither may be listed.
  write_file(layout.versions() / "1.21" / "1.21.jar", "jar");
  write_file(game_folder() / "mods" / "a.jar", "jar");
  write_file(layout.versions() / "1.22" / "1.22.json", R"({"id":"1.22"})");
  for (const fs::path& fifo : {layout.versions() / "1.21" / "1.21.json", layout.versions() / "1.22" / "1.22.jar",
                               game_folder() / "options.txt"})
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << fifo;
  const InstanceAssets assets = instance_assets(layout, game());
  EXPECT_EQ(assets.own_client, (InstalledClient{.version = "1.20.1", .jar = vanilla}));
  EXPECT_TRUE(assets.clients.empty());
  EXPECT_EQ(assets.arranged, (Paths{game_folder() / "mods" / "a.jar"}));
}

TEST_F(GamePlan, OnlyTheFirstResourcePackLineCounts) {
  // The first line's list is not closed. It still uses up the one chance, so "file/B" on the next
  // line is not reached.
  EXPECT_EQ(instance::enabled_pack_names("resourcePacks:[\"file/A\"\nresourcePacks:[\"file/B\"]\n"),
            std::vector<std::string>{});
  EXPECT_EQ(instance::enabled_pack_names("resourcePacks: [\"file/A\"] \n"), std::vector<std::string>{"A"});
  EXPECT_EQ(instance::enabled_pack_names("resourcePacks"), std::vector<std::string>{});
}

TEST_F(GamePlan, ProvidedRowsListBaseSourcesAndMissingAddedPacks) {
  LocalCache cache(layout.model_cache());
  const fs::path mods = game_folder() / "mods";
  testing::write_zip(mods / "Shiny.JAR", testing::zip_entries(testing::block_files("shiny", 4)));
  // This mod is arranged like the other but is no archive, and no row is expected for it.
  write_file(mods / "plain.jar", "not a zip");
  tervane_testkit::lay_out(game_folder() / "resourcepacks" / "P", testing::block_files("p", 5));
  write_file(game_folder() / "options.txt", "resourcePacks:[\"file/P\"]\n");
  const fs::path enabled = game_folder() / "resourcepacks" / "P";
  // P is both enabled and added, and is expected in a single row, as an added one.
  ASSERT_TRUE(added::write(layout.schematic_packs("g"), {enabled, dir.path() / "deleted"}));

  const InstanceAssets assets = instance_assets(layout, game());
  AssetPlan plan;
  // The plan holds the base and P but not Shiny.JAR, whose row is therefore expected with `active`
  // false.
  plan.sources = {{PlannedSource::Base{"1.20.1"}}, {PlannedSource::Overlay{enabled}}};
  tervane_block_assets::BakedPack without_stamps;
  without_stamps.assets.blockstates["minecraft:stone"] = {};
  without_stamps.assets.blockstates["minecraft:dirt"] = {};
  // The base row is expected to count 2 blocks although three states are listed here, one of them
  // outside the `minecraft` namespace.
  without_stamps.assets.blockstates["other:stone"] = {};

  using Kind = SourceRole::Kind;
  const std::vector<ProvidedSource> expected{
      {.role = {Kind::Bundle, "1.20.1", {}, false}, .blocks = 2, .assets = 0, .custom_models = 0, .active = true},
      {.role = {Kind::Mod, {}, mods / "Shiny.JAR", false},
       .blocks = 1,
       .assets = 3,
       .custom_models = 0,
       .active = false},
      {.role = {Kind::Added, {}, enabled, false}, .blocks = 1, .assets = 3, .custom_models = 0, .active = true},
      {.role = {Kind::Added, {}, dir.path() / "deleted", true},
       .blocks = 0,
       .assets = 0,
       .custom_models = 0,
       .active = false},
  };
  EXPECT_EQ(provided(plan, without_stamps, assets, cache), expected);

  tervane_block_assets::BakedPack stamped = without_stamps;
  // With counts stamped into the pack's metadata, the base row takes 900 and 4000 from there
  // instead of counting states.
  stamped.meta.sources.push_back({.kind = {}, .sha1 = {}, .blocks = 900, .assets = 4000, .unreadable = false});
  const auto rows = provided(plan, stamped, assets, cache);
  EXPECT_EQ(rows.front().blocks, 900u);
  EXPECT_EQ(rows.front().assets, 4000u);
  // An empty plan gives no rows, even with the same assets.
  EXPECT_TRUE(provided(AssetPlan{}, stamped, assets, cache).empty());
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_assets
