/*
 * Runs filter_choices against the loopback fake and checks which entries survive decoding, which
 * failures end the call and which requests go out. serve_tags lays down a shared set of lists, and
 * a test that needs something else registers another answer for the same path afterwards. The
 * second test carries the surviving choices on into a search expression, tying the filter here to
 * the quoting rules of the search.
 */
#include "tervane_plugin_modrinth/tags.hpp"

#include <gtest/gtest.h>

#include "tervane_plugin_modrinth/query.hpp"
#include "tervane_plugin_modrinth/testing/loopback.hpp"

namespace tervane_plugin_modrinth::tags {
namespace {

using content::ProjectKind;
using testing::Loopback;

// Mixes good entries with ones to be dropped. Three of the six categories survive: "datapack" and
// the capitalised "Mod" are not recognised as kinds, and the last name is empty. Three of the four
// game versions and two of the three loaders survive as well.
void serve_tags(Loopback& api) {
  api.json("/v2/tag/category", R"([
    {"name": "magic", "header": "categories", "project_type": "mod"},
    {"name": "magic", "header": "categories", "project_type": "modpack"},
    {"name": "x", "header": "h", "project_type": "datapack"},
    {"name": "y", "header": "h", "project_type": "Mod"},
    {"name": "no-header", "project_type": "shader"},
    {"name": "", "project_type": "mod"}])");
  api.json("/v2/tag/game_version", R"([
    {"version": "1.20.1", "version_type": "release", "date": "2023-06-12"},
    {"version": "23w01a", "version_type": "snapshot"},
    {"version": "a1.0", "version_type": "alpha", "date": "d"},
    {"version": "", "version_type": "release"}])");
  api.json("/v2/tag/loader", R"([
    {"name": "fabric", "supported_project_types": ["mod", "plugin", "mod"]},
    {"name": "bare"},
    {"name": null, "supported_project_types": ["mod"]}])");
}

// The name "magic" stays as two tags because nothing merges equal names across project types.
// Missing headers and dates come out as empty strings, and "alpha" sets neither game version flag.
TEST(Tags, ReadsTheThreeListsInOrder) {
  Loopback api;
  serve_tags(api);
  auto out = api.plugin.filter_choices(api.host);
  ASSERT_TRUE(out) << out.error().to_string();
  EXPECT_EQ(out->categories, (std::vector<content::CategoryTag>{{"magic", "magic", "categories", ProjectKind::Mod},
                                                                {"magic", "magic", "categories", ProjectKind::Modpack},
                                                                {"no-header", "no-header", "", ProjectKind::Shader}}));
  EXPECT_EQ(out->game_versions,
            (std::vector<content::GameVersionTag>{
                {"1.20.1", "2023-06-12", true, false}, {"23w01a", "", false, true}, {"a1.0", "d", false, false}}));
  EXPECT_EQ(out->loaders, (std::vector<content::LoaderTag>{{"fabric", {ProjectKind::Mod, ProjectKind::Mod}, {"plugin"}},
                                                           {"bare", {}, {}}}));
  EXPECT_EQ(api.targets(), (std::vector<std::string>{"/v2/tag/category", "/v2/tag/game_version", "/v2/tag/loader"}));
}

// A value the search cannot quote would match nothing wherever it is picked: such a choice is
// never offered.
TEST(Tags, EveryChoiceOfferedCanBeSearchedFor) {
  Loopback api;
  serve_tags(api);
  // Registered after serve_tags, so this answer must take over the path for the sizes below to be
  // 1. Each list pairs a name holding a backquote with a plain one.
  api.json("/v2/tag/category", R"([{"name": "a`b", "header": "h", "project_type": "mod"},
                                    {"name": "magic", "header": "h", "project_type": "mod"}])");
  api.json("/v2/tag/game_version", R"([{"version": "1`", "version_type": "release"}, {"version": "1.21"}])");
  api.json("/v2/tag/loader", R"([{"name": "`", "supported_project_types": ["mod"]}, {"name": "fabric"}])");
  auto out = api.plugin.filter_choices(api.host);
  ASSERT_TRUE(out) << out.error().to_string();
  // These sizes are asserted first, since the loops below would otherwise build a query from the
  // wrong choices.
  ASSERT_EQ(out->categories.size(), 1u);
  ASSERT_EQ(out->game_versions.size(), 1u);
  ASSERT_EQ(out->loaders.size(), 1u);
  content::SearchQuery query;
  query.kind = ProjectKind::Mod;
  for (const auto& tag : out->categories) query.categories.push_back({.value = tag.id});
  for (const auto& tag : out->game_versions) query.game_versions.push_back(tag.version);
  for (const auto& tag : out->loaders) query.loaders.push_back({.value = tag.name});
  // The loader lands in a second categories clause, after the game version, rather than in a field
  // of its own.
  EXPECT_EQ(query::expression(query),
            "categories = `magic` AND game_versions = `1.21` AND categories = `fabric` AND project_types = `mod`");
}

TEST(Tags, LoadersAreOptionalTheOtherListsAreNot) {
  {
    Loopback api;
    serve_tags(api);
    // The other two lists keep their good answers, so the three categories show that a loader
    // failure costs nothing else.
    api.json("/v2/tag/loader", "{}", 500);
    auto out = api.plugin.filter_choices(api.host);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->loaders.empty());
    EXPECT_EQ(out->categories.size(), 3u);
  }
  {
    Loopback api;
    serve_tags(api);
    api.json("/v2/tag/category", "[]", 500);
    EXPECT_EQ(api.plugin.filter_choices(api.host).error().to_string(), "Modrinth returned HTTP 500");
    // One target proves that the call stopped at the categories and never asked for the later
    // lists.
    EXPECT_EQ(api.targets(), std::vector<std::string>{"/v2/tag/category"});
  }
  {
    Loopback api;
    serve_tags(api);
    // Unlike the absent header of "no-header" in serve_tags, a null header is a decoding error,
    // and it fails the call although the name and project type are fine.
    api.json("/v2/tag/category", R"([{"name": "a", "header": null, "project_type": "mod"}])");
    EXPECT_TRUE(api.plugin.filter_choices(api.host).error().to_string().starts_with("unexpected Modrinth answer: "));
  }
}

}  // namespace
}  // namespace tervane_plugin_modrinth::tags
