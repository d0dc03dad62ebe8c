/*
 * Checks the path from an instance's settings to a finished pack in three groups. `Loading` runs
 * `load` on real files with a stored bundle, `Merging` calls `merge_into` on packs built in
 * memory, and `Resolving` checks how `rules::resolve` picks the base and orders the overlays. The
 * plans in the first group are written by hand, so a fault in resolving cannot hide one in
 * loading.
 */
#include "tervane_core/worlds/schematic_assets/load.hpp"

#include <gtest/gtest.h>

#include "tervane_core/worlds/schematic_assets/rules.hpp"
#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_assets {
namespace {

namespace fs = std::filesystem;
namespace ba = tervane_block_assets;

class Loading : public ::testing::Test {
 protected:
  tervane_testkit::TempDir dir{"loading"};
  LocalCache cache{dir.path() / "cache"};
  BundleStore store{dir.path() / "cache", std::nullopt};
  ba::BakedPack base = testing::stone_base();
  // Must stay last: storing the base needs both `store` and `base`, and members are initialised in
  // the order they are declared.
  BundleFile file = testing::store_base(store, base);

  static AssetPlan plan_of(std::vector<PlannedSource> sources) {
    AssetPlan plan;
    plan.sources = std::move(sources);
    return plan;
  }
};

TEST_F(Loading, ABaseAloneIsTheBundlesPackAndBakesNothing) {
  auto pack = load::load(plan_of({{PlannedSource::Base{"1.21.4"}}}), cache, &store, file);
  ASSERT_TRUE(pack) << pack.error().message();
  EXPECT_EQ(*pack, *store.slice(file, "1.21.4"));
  // Without overlays `load` returns before it reaches `bake_over`, so not even the cache folder is
  // made.
  EXPECT_FALSE(fs::exists(cache.dir()));
}

TEST_F(Loading, WithoutAStoreOrABaseFirstThereIsNothingToDrawWith) {
  const fs::path overlay = dir.path() / "pack";
  tervane_testkit::lay_out(overlay, testing::block_files("dirt", 2));
  const AssetPlan overlay_first = plan_of({{PlannedSource::Overlay{overlay}}, {PlannedSource::Base{"1.21.4"}}});
  // Three ways to have no usable base: a base that is not at the head of the plan, no store, and
  // an empty plan. All must end in the same error.
  for (const auto& [plan, with_store] : {std::pair{overlay_first, true},
                                         std::pair{plan_of({{PlannedSource::Base{"1.21.4"}}}), false},
                                         std::pair{AssetPlan{}, true}}) {
    auto pack = load::load(plan, cache, with_store ? &store : nullptr, file);
    ASSERT_FALSE(pack);
    EXPECT_EQ(pack.error().message(), "there are no block assets to draw with");
  }
}

TEST_F(Loading, TheOverlayIsMergedOverTheBase) {
  const fs::path overlay = dir.path() / "pack";
  // The pack redefines a block of the base and adds a new one, so one load shows both replacing
  // and adding.
  tervane_testkit::FileTree files = testing::block_files("stone", 9);
  // `insert` keeps an entry whose path is already there, so a file that both sets share stays as
  // the first set has it.
  for (auto& entry : testing::block_files("dirt", 2)) files.insert(entry);
  tervane_testkit::lay_out(overlay, files);

  auto pack = load::load(plan_of({{PlannedSource::Base{"1.21.4"}}, {PlannedSource::Overlay{overlay}}}), cache,
                         &store, file);
  ASSERT_TRUE(pack) << pack.error().message();
  EXPECT_EQ(*pack->assets.texture_image("minecraft:block/stone"), ba::testing::solid(16, 16, 9));
  EXPECT_TRUE(pack->assets.blockstates.contains("minecraft:dirt"));
  // One source from the base and one from the overlay, appended in that order.
  ASSERT_EQ(pack->meta.sources.size(), 2u);
  EXPECT_EQ(pack->meta.sources[0], base.meta.sources[0]);
  EXPECT_EQ(pack->meta.sources[1].kind, ba::SourceKind::Directory);
  // The versions describe the game's own assets, so an overlay must leave them as they were.
  EXPECT_EQ(pack->meta.data_version, base.meta.data_version);
  EXPECT_EQ(pack->meta.game_version, base.meta.game_version);

  // The load above had already baked this overlay, but a stored layer does not stand in for a
  // missing source: the identity can no longer be taken and the load fails.
  fs::remove_all(overlay);
  auto gone = load::load(plan_of({{PlannedSource::Base{"1.21.4"}}, {PlannedSource::Overlay{overlay}}}), cache,
                         &store, file);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind(), SchematicAssetsError::Kind::Io);
}

TEST(Merging, OverlayEntriesWinAndPaintingsStayTheBases) {
  ba::BakedPack base;
  base.meta.data_version = 4189;
  base.meta.sources = {{.kind = ba::SourceKind::Archive, .sha1 = "a", .blocks = 1, .assets = 1, .unreadable = false}};
  base.meta.skipped = {"base: skipped"};
  base.assets.tint_samples = {{"grass", {1, 1, 1}}, {"foliage", {2, 2, 2}}};
  base.assets.paintings["minecraft:kebab"] = {.width = 1, .height = 1, .texture = "minecraft:painting/kebab"};
  ba::BakedPack overlay;
  overlay.meta.data_version = 1;
  overlay.meta.sources = {{.kind = ba::SourceKind::Directory, .sha1 = {}, .blocks = 2, .assets = 2, .unreadable = false}};
  overlay.meta.skipped = {"overlay: skipped"};
  overlay.assets.tint_samples = {{"grass", {9, 9, 9}}};
  overlay.assets.paintings["minecraft:wide"] = {.width = 2, .height = 1, .texture = "minecraft:painting/wide"};

  // Copied before the merge, which changes `base` in place. Only the copy's paintings are compared
  // below.
  ba::BakedPack expected_meta = base;
  load::merge_into(base, std::move(overlay));
  EXPECT_EQ(base.meta.data_version, 4189u);
  EXPECT_EQ(base.meta.skipped, (std::vector<std::string>{"base: skipped", "overlay: skipped"}));
  ASSERT_EQ(base.meta.sources.size(), 2u);
  EXPECT_EQ(base.meta.sources[1].kind, ba::SourceKind::Directory);
  // "grass" is in both packs and takes the overlay's 9, while "foliage" is in the base alone and
  // keeps its 2.
  EXPECT_EQ(base.assets.tint_samples, (std::map<std::string, ba::Rgb>{{"grass", {9, 9, 9}}, {"foliage", {2, 2, 2}}}));
  // The overlay's "minecraft:wide" must not turn up here.
  EXPECT_EQ(base.assets.paintings, expected_meta.assets.paintings);
}

TEST(Resolving, TheBaseThenSwitchedOnSourcesInTheUsersOrder) {
  BundleIndex index;
  index.versions = {{.id = "1.20.1", .data_version = 3465, .file = {}, .size = {}, .sha256 = {}},
                    {.id = "1.21.4", .data_version = 4189, .file = {}, .size = {}, .sha256 = {}}};
  // Only 1.21.4 has entities, so `entity_version` is set or empty depending on which base is
  // chosen.
  index.entities = EntityIndex{.file = "e.tbe", .size = 1, .sha256 = "x", .versions = {{"1.21.4", {}}}};
  InstanceAssets assets;
  assets.game_version = "1.20.1";
  assets.arranged = {"A", "B", "C"};
  // The order and the trailing slash differ from `arranged` on purpose: the plan must follow
  // `arranged`, match "C/" with "C", and leave out "B", which is not switched on.
  assets.switched_on = {"C/", "A"};

  // The data version 4000 lies between 3465 and 4189 and leads to 1.21.4, although the game
  // version says 1.20.1. The data version therefore comes first.
  const AssetPlan plan = rules::resolve(assets, 4000, &index);
  EXPECT_EQ(plan.sources, (std::vector<PlannedSource>{{PlannedSource::Base{"1.21.4"}},
                                                      {PlannedSource::Overlay{"A"}},
                                                      {PlannedSource::Overlay{"C"}}}));
  EXPECT_EQ(plan.entity_version, "1.21.4");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(plan.problem));
  // Without a data version the game version decides, and that base has no entities.
  EXPECT_EQ(*rules::resolve(assets, std::nullopt, &index).base(), "1.20.1");
  EXPECT_EQ(rules::resolve(assets, std::nullopt, &index).entity_version, std::nullopt);

  // Without an index there is no base, so the overlays are dropped too and the plan carries only
  // the reason.
  const AssetPlan none = rules::resolve(assets, 4000, BundleUnreachable::DownloadOff);
  EXPECT_TRUE(none.sources.empty());
  EXPECT_EQ(none.problem, PlanProblem{BundleUnreachable::DownloadOff});
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_assets
