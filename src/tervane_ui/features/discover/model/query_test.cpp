/*
 * Checks the query rules with tables of cases and a few worked requests. The `apply` cases start
 * from one filled query and compare whole queries, so a field that changes by mistake fails as
 * surely as one that does not change. The later tests cover what a game dictates per kind, how
 * locked and unlocked values reach the search request, and how remembered exclusions are filtered
 * by `fresh_query` and merged by `merge_advanced`.
 */
#include "tervane_ui/features/discover/model/query.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/features/discover/queries.hpp"

namespace tervane_ui::features::discover::model {
namespace query_test {

using tervane_core::instances::Loader;
using Change = DiscoverChange;

// Moves the fields that a change of kind should reset away from their defaults, so a reset that is
// missed shows up. The source stays at its default, which the "same source" case relies on.
DiscoverQuery busy_query() {
  DiscoverQuery query;
  query.kind = ProjectKind::mod;
  query.text = "sodium";
  query.game_versions = {"1.20.1"};
  query.loaders = {Pick{.value = "fabric", .exclude = false, .any = false}};
  query.categories = {Pick{.value = "magic", .exclude = true, .any = false}};
  query.exclusions = {"telemetry", "plugin"};
  query.client = true;
  query.sort = 3;
  query.page = 4;
  return query;
}

TEST(DiscoverQueryApply, ChangesTheQueryAsEachChangeSays) {
  struct Case {
    const char* name;
    std::vector<Change> changes;
    // Edits a second `busy_query()` into the expected result, so a case names just the fields that
    // should differ.
    std::function<void(DiscoverQuery&)> expect;  // from `busy_query()`
  };
  // The filled query is on page 4, so nearly every case expects page 0 even when nothing else
  // changes; the case that asks for page 3 is the exception.
  const std::vector<Case> cases = {
      {"page size 0", {{Change::PageSize{0}}}, [](DiscoverQuery& q) { q.page = 0, q.page_size = 1; }},
      {"page size 250", {{Change::PageSize{250}}}, [](DiscoverQuery& q) { q.page = 0, q.page_size = 100; }},
      {"page size 99", {{Change::PageSize{99}}}, [](DiscoverQuery& q) { q.page = 0, q.page_size = 99; }},
      {"page keeps everything", {{Change::Page{3}}}, [](DiscoverQuery& q) { q.page = 3; }},
      {"same source", {{Change::Source{"tervane.modrinth"}}}, [](DiscoverQuery& q) { q.page = 0; }},
      {"another source",
       {{Change::Source{"tervane.curseforge"}}},
       [](DiscoverQuery& q) {
         // The text "sodium", the game version and both exclusions are not listed here because a
         // change of source must keep them; the picks, the client flag and the sort go back to
         // their defaults.
         q.source = "tervane.curseforge";
         q.page = 0, q.loaders.clear(), q.categories.clear(), q.client = false, q.sort = 0;
       }},
      {"another kind",
       {{Change::Kind{ProjectKind::shader}}},
       [](DiscoverQuery& q) {
         q.kind = ProjectKind::shader;
         // Unlike a change of source, a change of kind also clears the text. The game version
         // "1.20.1" survives.
         q.text.clear(), q.page = 0, q.loaders.clear(), q.categories.clear(), q.client = false, q.sort = 0;
         q.exclusions.clear();  // telemetry and plugin are no shader options
       }},
      {"open source twice", {{Change::OpenSource{true}}, {Change::OpenSource{true}}}, [](DiscoverQuery& q) { q.page = 0; }},
      {"open source false after true",
       {{Change::OpenSource{true}}, {Change::OpenSource{false}}},
       [](DiscoverQuery& q) { q.page = 0, q.open_source = false; }},
      {"exclude once", {{Change::ExcludePick{PickList::Loaders, "quilt"}}},
       [](DiscoverQuery& q) { q.page = 0, q.loaders.push_back({.value = "quilt", .exclude = true, .any = false}); }},
      {"exclude twice",
       {{Change::ExcludePick{PickList::Loaders, "quilt"}}, {Change::ExcludePick{PickList::Loaders, "quilt"}}},
       [](DiscoverQuery& q) { q.page = 0; }},
      {"exclude thrice",
       {{Change::ExcludePick{PickList::Loaders, "quilt"}},
        {Change::ExcludePick{PickList::Loaders, "quilt"}},
        {Change::ExcludePick{PickList::Loaders, "quilt"}}},
       [](DiscoverQuery& q) { q.page = 0, q.loaders.push_back({.value = "quilt", .exclude = true, .any = false}); }},
      {"exclude a required pick", {{Change::ExcludePick{PickList::Loaders, "fabric"}}},
       [](DiscoverQuery& q) { q.page = 0, q.loaders.front().exclude = true; }},
      {"toggle removes an excluded pick", {{Change::TogglePick{PickList::Categories, "magic"}}},
       [](DiscoverQuery& q) { q.page = 0, q.categories.clear(); }},
      {"toggle adds a required pick", {{Change::TogglePick{PickList::Categories, "food"}}},
       [](DiscoverQuery& q) { q.page = 0, q.categories.push_back({.value = "food", .exclude = false, .any = false}); }},
      {"game version toggles", {{Change::ToggleGameVersion{"1.20.1"}}, {Change::ToggleGameVersion{"1.19"}}},
       [](DiscoverQuery& q) { q.page = 0, q.game_versions = {"1.19"}; }},
      {"environment flips", {{Change::ToggleEnvironment{false}}, {Change::ToggleEnvironment{true}}},
       [](DiscoverQuery& q) { q.page = 0, q.client = false, q.server = true; }},
      {"unlock twice", {{Change::Unlock{Lock::Loader}}, {Change::Unlock{Lock::Loader}}},
       [](DiscoverQuery& q) { q.page = 0, q.unlocked = {Lock::Loader}; }},
      {"sync a loader never unlocked", {{Change::Sync{Lock::Loader}}}, [](DiscoverQuery& q) { q.page = 0, q.loaders.clear(); }},
      {"sync a game version", {{Change::Unlock{Lock::GameVersion}}, {Change::Sync{Lock::GameVersion}}},
       [](DiscoverQuery& q) { q.page = 0, q.game_versions.clear(); }},
      {"a child drops its parent", {{Change::ToggleExclusion{"telemetry_opt_in"}}},
       [](DiscoverQuery& q) { q.page = 0, q.exclusions = {"plugin", "telemetry_opt_in"}; }},
      {"a parent drops its children",
       {{Change::ToggleExclusion{"telemetry_opt_in"}}, {Change::ToggleExclusion{"telemetry"}}},
       [](DiscoverQuery& q) { q.page = 0, q.exclusions = {"plugin", "telemetry"}; }},
      {"clear filters",
       {{Change::ClearFilters{}}},
       [](DiscoverQuery& q) {
         // The text and sort 3 must survive clearing. The server flag and the open-source choice
         // are already at their defaults, so they need no edit.
         q.page = 0, q.game_versions.clear(), q.loaders.clear(), q.categories.clear(), q.exclusions.clear();
         q.client = false;
       }},
      {"advanced open changes nothing but the page", {{Change::AdvancedOpen{true}}}, [](DiscoverQuery& q) { q.page = 0; }},
  };
  for (const auto& c : cases) {
    DiscoverQuery query = busy_query();
    // Each result feeds the next change, so a case with several changes tests them in sequence,
    // such as excluding the same loader three times.
    for (const auto& change : c.changes) query = apply(std::move(query), change);
    DiscoverQuery expected = busy_query();
    c.expect(expected);
    // All cases share this one assertion, so the name tells which of them failed.
    EXPECT_EQ(query, expected) << c.name;
  }
}

TEST(ProvidedForGame, GivesWhatTheGameDictatesForEachKind) {
  struct Case {
    ProjectKind kind;
    Loader loader;
    std::string version;
    Provided expected;
  };
  // The rows cover each way a value can be left out: by kind (resource pack), by Vanilla (no
  // loader for a mod, no version for a shader), and by an empty version string, which must still
  // leave the "forge" loader set.
  const Case cases[] = {
      {ProjectKind::resource_pack, Loader::Fabric, "1.20.1", {std::nullopt, std::nullopt}},
      {ProjectKind::shader, Loader::Vanilla, "1.20.1", {std::nullopt, "vanilla"}},
      {ProjectKind::shader, Loader::Fabric, "1.20.1", {"1.20.1", std::nullopt}},
      {ProjectKind::mod, Loader::Quilt, "1.20.1", {"1.20.1", "quilt"}},
      {ProjectKind::mod, Loader::NeoForge, "1.21", {"1.21", "neoforge"}},
      {ProjectKind::mod, Loader::Vanilla, "1.21", {"1.21", std::nullopt}},
      {ProjectKind::mod, Loader::Forge, "", {std::nullopt, "forge"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Provided::for_game(c.kind, c.version, c.loader), c.expected) << c.version << " " << int(c.kind);
  }
}

TEST(ToSearch, LockedValuesReplaceTheUsersOwnUntilUnlocked) {
  FilterModel model;
  // Just "16x" is in the resolutions group, so it alone should come out with `any` set. Both
  // entries have the kind of `busy_query()`, because the lookup is made with the query's kind.
  model.categories = {{.group = "resolutions", .value = "16x", .name = "16x", .kind = ProjectKind::mod},
                      {.group = "categories", .value = "magic", .name = "magic", .kind = ProjectKind::mod}};
  DiscoverQuery query = busy_query();
  query.categories.push_back({.value = "16x", .exclude = false, .any = false});
  query.loaders.push_back({.value = "forge", .exclude = true, .any = false});
  query.exclusions.push_back("epilepsy_triggers");
  // A key that is no option can sit in the query, but must reach neither exclusion list of the
  // request.
  query.exclusions.push_back("not-an-option");
  // Set directly, not through `apply`, so the 1 expected below proves that `to_search` clamps as
  // well.
  query.page_size = 0;
  // Both values differ from the user's "1.20.1" and "fabric", so a replacement cannot be mistaken
  // for the original.
  const Provided provided{"1.21", "quilt"};

  auto locked = to_search(query, provided, model, {"hidden"});
  EXPECT_EQ(locked.game_versions, std::vector<std::string>{"1.21"});
  // The excluded "forge" must disappear along with the required "fabric".
  EXPECT_EQ(locked.loaders, (std::vector<Pick>{{.value = "quilt", .exclude = false, .any = true}}));
  EXPECT_EQ(locked.categories, (std::vector<Pick>{{.value = "magic", .exclude = true, .any = false},
                                                  {.value = "16x", .exclude = false, .any = true}}));
  EXPECT_EQ(locked.excluded_projects, std::vector<std::string>{"hidden"});
  // The query's order is kept, while "plugin" moves to the project types and "not-an-option" is
  // gone.
  EXPECT_EQ(locked.excluded_disclosures, (std::vector<std::string>{"telemetry", "epilepsy_triggers"}));
  EXPECT_EQ(locked.excluded_project_types, std::vector<std::string>{"plugin"});
  EXPECT_EQ(locked.page_size, 1u);
  EXPECT_EQ(locked.page, 4u);
  EXPECT_EQ(locked.sort, 3);
  EXPECT_TRUE(locked.client_side);

  // Unlocked, the user's own choices come back: they were kept in the query all along.
  for (auto lock : {Lock::GameVersion, Lock::Loader}) query = apply(std::move(query), {DiscoverChange::Unlock{lock}});
  // The same provided values are passed as before, so the different result comes from the unlocks
  // alone.
  auto unlocked = to_search(query, provided, model, {});
  EXPECT_EQ(unlocked.game_versions, std::vector<std::string>{"1.20.1"});
  // Each pick is marked by its own state: required "fabric" becomes an alternative, excluded
  // "forge" does not.
  EXPECT_EQ(unlocked.loaders, (std::vector<Pick>{{.value = "fabric", .exclude = false, .any = true},
                                                 {.value = "forge", .exclude = true, .any = false}}));
  query.open_source = true;
  // An empty `Provided` locks nothing, and the license depends on the query alone.
  EXPECT_EQ(to_search(query, {}, model, {}).license, tervane_core::content::License::OpenSource);
}

}  // namespace query_test
}  // namespace tervane_ui::features::discover::model

namespace tervane_ui::features::discover {
namespace queries_test {

using model::ProjectKind;

// The same remembered keys are tried on two kinds: a resource pack must lose "telemetry", which it
// does not offer, while a mod keeps both. With no source remembered, the default one is expected.
TEST(FreshQuery, StartsFromTheRememberedSourceAndTheKindsExclusions) {
  tervane_core::settings::DiscoverPreferences remembered;
  remembered.advanced_exclusions = {"ai_content", "telemetry"};
  auto pack = fresh_query(ProjectKind::resource_pack, remembered);
  EXPECT_EQ(pack.exclusions, std::vector<std::string>{"ai_content"});
  EXPECT_EQ(pack.source, "tervane.modrinth");
  EXPECT_EQ(pack.page, 0u);
  EXPECT_EQ(pack.page_size, 20u);
  EXPECT_EQ(pack.kind, ProjectKind::resource_pack);

  remembered.source = "tervane.curseforge";
  auto mods = fresh_query(ProjectKind::mod, remembered);
  EXPECT_EQ(mods.source, "tervane.curseforge");
  EXPECT_EQ(mods.exclusions, (std::vector<std::string>{"ai_content", "telemetry"}));
}

// Remembered keys that the kind offers are replaced by the chosen ones; keys it does not offer are
// kept, so saving for one kind does not erase the choices made for another.
TEST(MergeAdvanced, ReplacesOnlyTheKindsOwnKeys) {
  const std::vector<std::string> remembered{"telemetry", "archived"};
  const std::vector<std::string> chosen{"advertisements"};
  // A mod offers both remembered keys, and neither was chosen again, so both go.
  EXPECT_EQ(merge_advanced(remembered, chosen, ProjectKind::mod), std::vector<std::string>{"advertisements"});
  // A resource pack offers "archived" but not "telemetry", so "archived" goes and "telemetry"
  // stays.
  EXPECT_EQ(merge_advanced(remembered, chosen, ProjectKind::resource_pack),
            (std::vector<std::string>{"advertisements", "telemetry"}));
  // A key chosen twice comes out once, and "plugin" stays because it is no shader option.
  EXPECT_EQ(merge_advanced({"plugin"}, {"archived", "archived"}, ProjectKind::shader),
            (std::vector<std::string>{"archived", "plugin"}));
}

}  // namespace queries_test
}  // namespace tervane_ui::features::discover
