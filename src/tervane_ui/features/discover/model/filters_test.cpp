/*
 * Checks the FilterModel queries and the free functions beside them on small models. The models
 * are filled by hand with just the fields a query reads, except in the version test, which goes
 * through from_core and so covers its copying and flags too. Many checks compare whole vectors, so
 * the order of a result counts as much as its content.
 */
#include "tervane_ui/features/discover/model/filters.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace tervane_ui::features::discover::model {
namespace filters_test {

using tervane_core::content::LoaderTag;
using Kind = Section::Kind;

FilterModel with_loaders(std::vector<LoaderTag> loaders) {
  FilterModel model;
  model.loaders = std::move(loaders);
  return model;
}

TEST(FilterModelLoaderOptions, KeepsTheKindsLoadersWithThePreferredFirst) {
  // The name is printed on a mismatch, because all cases share one EXPECT line.
  struct Case {
    const char* name;
    std::vector<LoaderTag> tags;
    ProjectKind kind;
    std::vector<std::string> expected;
  };
  // In the first case paper and datapack drop out, while quilt fits but is not preferred and so
  // moves from first to last. The two cases without tags reach the fixed lists. The resource pack
  // case has a tag listing its kind and still expects nothing.
  const std::vector<Case> cases = {
      {"mods, plug-ins and data packs left out",
       {{"quilt", {"mod"}}, {"fabric", {"mod"}}, {"paper", {"mod", "plugin"}}, {"forge", {"mod"}},
        {"datapack", {"mod", "datapack"}}, {"neoforge", {"mod"}}},
       ProjectKind::mod,
       {"fabric", "forge", "neoforge", "quilt"}},
      {"preferred keep the source's order",
       {{"quilt", {"mod"}}, {"forge", {"mod"}}, {"liteloader", {"mod"}}, {"fabric", {"mod"}}},
       ProjectKind::mod,
       {"forge", "fabric", "quilt", "liteloader"}},
      {"no tags: the mods' fixed list", {}, ProjectKind::mod, {"fabric", "forge", "neoforge", "quilt"}},
      {"no tags: the shaders' fixed list", {}, ProjectKind::shader, {"iris", "optifine", "vanilla", "canvas"}},
      {"resource packs never", {{"minecraft", {"resourcepack"}}}, ProjectKind::resource_pack, {}},
      {"modpacks have no preference",
       {{"quilt", {"modpack"}}, {"fabric", {"modpack", "mod"}}, {"iris", {"shader"}}},
       ProjectKind::modpack,
       {"quilt", "fabric"}},
  };
  for (const auto& c : cases) EXPECT_EQ(with_loaders(c.tags).loader_options(c.kind), c.expected) << c.name;

  // The loader "bare" lists no kinds, so it must come back for either query. Only iris lists
  // shader and is left out of the first; none lists resourcepack, so the second returns all three
  // in the model's order.
  auto model = with_loaders({{"fabric", {"mod", "modpack"}}, {"iris", {"shader"}}, {"bare", {}}});
  EXPECT_EQ(model.loaders_not_for(ProjectKind::shader), (std::vector<std::string_view>{"fabric", "bare"}));
  EXPECT_EQ(model.loaders_not_for(ProjectKind::resource_pack), (std::vector<std::string_view>{"fabric", "iris", "bare"}));
}

TEST(FilterModelSections, FollowTheKindsOrderAndTheSourcesAbilities) {
  FilterModel model;
  // Starts with resolutions and holds categories twice, so the expected list is met only if the
  // headers are sorted and made unique.
  model.categories = {{.group = "resolutions", .value = "16x", .name = "16x", .kind = ProjectKind::mod},
                      {.group = "categories", .value = "magic", .name = "magic", .kind = ProjectKind::mod},
                      {.group = "features", .value = "f", .name = "f", .kind = ProjectKind::mod},
                      {.group = "categories", .value = "tech", .name = "tech", .kind = ProjectKind::mod}};
  auto group = [](const char* header) { return Section{.kind = Kind::Group, .group = header}; };
  auto plain = [](Kind kind) { return Section{.kind = kind, .group = {}}; };
  const std::vector<Section> all_mod{plain(Kind::Version),     plain(Kind::Loader),  group("categories"),
                                     group("features"),        group("resolutions"), plain(Kind::Environment),
                                     plain(Kind::License),     plain(Kind::Advanced)};
  // The abilities are still empty here, which leaves the full order for the kind.
  EXPECT_EQ(model.sections(ProjectKind::mod), all_mod);
  // The options above belong to mods, so a shader gets its four plain sections and no group.
  EXPECT_EQ(model.sections(ProjectKind::shader),
            (std::vector<Section>{plain(Kind::Loader), plain(Kind::License), plain(Kind::Version), plain(Kind::Advanced)}));

  // With only these two flags on, Version, Environment, License and Advanced must go. The single
  // categories flag keeps all three groups at once.
  tervane_core::content::KindAbilities mods;
  mods.kind = ProjectKind::mod;
  mods.loaders = true;
  mods.categories = true;
  model.abilities = {mods};
  EXPECT_EQ(model.sections(ProjectKind::mod),
            (std::vector<Section>{plain(Kind::Loader), group("categories"), group("features"), group("resolutions")}));
  // Abilities now exist but none for shaders, so even the plain sections expected above are gone.
  EXPECT_TRUE(model.sections(ProjectKind::shader).empty());
}

TEST(FilterModelSorts, OfferWhatTheKindListsInTheFixedOrder) {
  FilterModel model;
  EXPECT_EQ(model.sorts(ProjectKind::mod), (std::vector<SortIndex>{0, 1, 2, 3, 4}));
  tervane_core::content::KindAbilities mods;
  mods.kind = ProjectKind::mod;
  // An entry whose sorts list is empty must act like a missing entry and offer all five.
  model.abilities = {mods};
  EXPECT_EQ(model.sorts(ProjectKind::mod), (std::vector<SortIndex>{0, 1, 2, 3, 4}));
  // Listed as 1 then 0, but expected as 0 then 1, since the fixed order wins over the kind's own.
  model.abilities.front().sorts = {1, 0};
  EXPECT_EQ(model.sorts(ProjectKind::mod), (std::vector<SortIndex>{0, 1}));
}

TEST(FilterModelCategoryGroups, SortHeadersByBytesAndItemsByTheGroupsOrder) {
  FilterModel model;
  auto option = [](const char* group, const char* name) {
    return CategoryOption{.group = group, .value = name, .name = name, .kind = ProjectKind::shader};
  };
  // The options of a group are scattered and out of order: performance impact arrives as high,
  // potato, screenshot, low. Grouping has to gather them before the items are sorted.
  model.categories = {option("resolutions", "16x"),       option("performance impact", "high"),
                      option("categories", "b1"),          option("performance impact", "potato"),
                      option("performance impact", "screenshot"), option("categories", "a10"),
                      option("performance impact", "low"), option("categories", "A2"),
                      option("categories", "pokemon"),     option("features", "x")};
  auto groups = model.category_groups(ProjectKind::shader);
  std::vector<std::string_view> headers;
  for (const auto& g : groups) headers.push_back(g.header);
  EXPECT_EQ(headers, (std::vector<std::string_view>{"categories", "features", "performance impact", "resolutions"}));
  auto names = [](const CategoryGroup& g) {
    std::vector<std::string_view> out;
    for (const auto& item : g.items) out.push_back(item.second);
    return out;
  };
  // "pokemon" leads although it was the last of its group to be added; the others follow the
  // natural order.
  EXPECT_EQ(names(groups[0]), (std::vector<std::string_view>{"pokemon", "A2", "a10", "b1"}));
  // These have the ranks 0, 1, 3 and 4; the absent "medium" leaves no hole in the list.
  EXPECT_EQ(names(groups[2]), (std::vector<std::string_view>{"potato", "low", "high", "screenshot"}));
  EXPECT_TRUE(model.category_groups(ProjectKind::mod).empty());
}

TEST(CategoryOrder, IsAStrictWeakOrder) {
  EXPECT_EQ(category_order("categories", "pokemon", "pokemon"), std::weak_ordering::equivalent);
  EXPECT_EQ(category_order("categories", "pokemon", "adventure"), std::weak_ordering::less);
  EXPECT_EQ(category_order("categories", "adventure", "pokemon"), std::weak_ordering::greater);
  // Neither "ultra" nor "extreme" is a known level. Both rank -1, so they come before "potato" at
  // 0 and tie with each other.
  EXPECT_EQ(category_order("performance impact", "ultra", "potato"), std::weak_ordering::less);
  EXPECT_EQ(category_order("performance impact", "ultra", "extreme"), std::weak_ordering::equivalent);
  EXPECT_EQ(category_order("performance impact", "potato", "high"), std::weak_ordering::less);
  // Sorting many equal "pokemon" labels must stay within the standard's rules.
  std::vector<std::string> names(40, "pokemon");
  // The one name that differs must end up last of 41, behind the 40 equal ones.
  names.emplace_back("adventure");
  std::ranges::sort(names, [](const auto& a, const auto& b) { return category_order("categories", a, b) < 0; });
  EXPECT_EQ(names.back(), "adventure");
}

TEST(AdvancedOptions, OfferNineFourteenOrSixteenKeys) {
  // Of the 16 rows, the system interactions row, the four telemetry rows and the two for mods
  // alone are left out, which leaves 9.
  EXPECT_EQ(advanced_options(ProjectKind::resource_pack).size(), 9u);
  // The two rows after "archived" are offered for mods only, so it closes the shader list.
  EXPECT_EQ(advanced_options(ProjectKind::shader).back().key, "archived");
  EXPECT_EQ(advanced_options(ProjectKind::modpack).size(), 14u);
  auto mods = advanced_options(ProjectKind::mod);
  // An assertion that stops the test, because the lines below index into the vector and read its
  // last element.
  ASSERT_EQ(mods.size(), 16u);
  EXPECT_EQ(mods[1].parent, std::optional<std::string_view>("ai_content"));
  EXPECT_EQ(mods.back().key, "datapack");
}

TEST(FilterModelVersions, ListSnapshotsOnlyWithTheAllFlag) {
  tervane_core::content::installed::DiscoverFilters filters;
  // The snapshot comes first in the source, so the full list below also shows that the names are
  // not re-sorted.
  filters.game_versions = {{.version = "24w10a", .date = {}, .release = false, .snapshot = true},
                           {.version = "1.20.4", .date = {}, .release = true, .snapshot = false}};
  auto model = FilterModel::from_core(filters);
  EXPECT_TRUE(model.loaded);
  EXPECT_FALSE(model.failed);
  // The returned views point into the model, which is why it is held in a variable while they are
  // compared.
  EXPECT_EQ(model.version_names(false), std::vector<std::string_view>{"1.20.4"});
  EXPECT_EQ(model.version_names(true), (std::vector<std::string_view>{"24w10a", "1.20.4"}));
}

}  // namespace filters_test
}  // namespace tervane_ui::features::discover::model
