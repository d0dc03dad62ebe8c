/*
 * Checks the search from both ends. The Query tests compare filter expressions and URLs as exact
 * text without any network, so the order of terms is part of what they fix. The Search tests go
 * through the plug-in against a loopback server with canned answers, then look at the hits or the
 * error and at the requests the server received. Both groups start from the same plain query for
 * mods and change just what a case is about.
 */
#include "tervane_plugin_modrinth/search.hpp"

#include <gtest/gtest.h>

#include "tervane_plugin_modrinth/query.hpp"
#include "tervane_plugin_modrinth/testing/loopback.hpp"

namespace tervane_plugin_modrinth::search {
namespace {

using content::Pick;
using content::ProjectKind;
using content::SearchQuery;
using testing::Loopback;

// Serves the URL tests alone; the Search tests use the origins that come with Loopback.
const Origins origins{"https://api.example", "https://site.example"};

// The smallest query the tests build on: no filters, first page, default sort. The page size of 20
// shows up as limit=20 in expected requests and as the bound in the test with too many hits.
content::SearchQuery mods() {
  SearchQuery query;
  query.kind = ProjectKind::Mod;
  query.page_size = 20;
  return query;
}

// The expected texts follow the order in which expression adds its terms, not the order in which a
// case sets its fields. Moving a term in the code breaks these cases even where the filter would
// mean the same.
TEST(Query, Expressions) {
  struct Case {
    const char* name;
    SearchQuery query;
    const char* expression;
  };
  // Each case changes its own fresh query, so nothing carries over from one case to the next.
  auto with = [](auto change) {
    auto query = mods();
    change(query);
    return query;
  };
  const Case cases[] = {
      {"kind only", mods(), "project_types = `mod`"},
      {"plain categories", with([](auto& q) {
         // A pick with the value alone is required, and two of them give two terms. In the longer
         // form the second member is exclude and the third is any.
         q.categories = {{"a"}, {"b"}};
       }),
       "categories = `a` AND categories = `b` AND project_types = `mod`"},
      {"any categories", with([](auto& q) {
         q.categories = {{"a", false, true}, {"b", false, true}};
       }),
       "categories IN [`a`, `b`] AND project_types = `mod`"},
      {"excluded category then loader", with([](auto& q) {
         // Loaders are set first here, yet magic comes before forge in the result, because
         // expression sorts the categories before the loaders.
         q.loaders = {{"forge", true, false}};
         q.categories = {{"magic", true, false}};
       }),
       "categories NOT IN [`magic`, `forge`] AND project_types = `mod`"},
      {"resource pack loaders ignored", with([](auto& q) {
         // One loader is excluded and one is required; neither may leave a trace for this kind.
         q.kind = ProjectKind::ResourcePack;
         q.loaders = {{"forge", true, false}, {"fabric"}};
       }),
       "project_types = `resourcepack`"},
      {"blank pick, inner spaces, true and false", with([](auto& q) {
         // The blank pick adds no term and the space inside a b is kept. The word false is an
         // alternative, so it comes after the required ones, and as the single member of its group
         // it takes the = form instead of IN.
         q.categories = {{"  "}, {"a b"}, {"true"}, {"false", false, true}};
       }),
       "categories = `a b` AND categories = true AND categories = false AND project_types = `mod`"},
      {"versions, loaders any, open source only", with([](auto& q) {
         // Versions are not trimmed: the spaces around 1.19 reach the quoted value.
         q.game_versions = {"1.20.1", " 1.19 "};
         q.loaders = {{"fabric", false, true}};
         q.open_source = true;
       }),
       "game_versions IN [`1.20.1`, ` 1.19 `] AND categories = `fabric` AND open_source = true AND "
       "project_types = `mod`"},
      {"exclusions", with([](auto& q) {
         // False is written as NOT IN [true] rather than = false. Excluded kinds go to
         // all_project_types and come after the project_types term.
         q.open_source = false;
         q.excluded_projects = {"P1"};
         q.excluded_disclosures = {"ads"};
         q.excluded_kinds = {"datapack"};
       }),
       "open_source NOT IN [true] AND project_id NOT IN [`P1`] AND disclosure_types NOT IN [`ads`] AND "
       "project_types = `mod` AND all_project_types NOT IN [`datapack`]"},
      {"client mod", with([](auto& q) { q.client_side = true; }),
       "(environment = `client_only` OR environment = `client_only_server_optional` OR environment = "
       "`client_or_server_prefers_both` OR environment = `client_or_server`) AND project_types = `mod`"},
      {"client shader", with([](auto& q) {
         // The environment group is written for mods and modpacks alone, so the client side adds
         // nothing to a shader query.
         q.kind = ProjectKind::Shader;
         q.client_side = true;
       }),
       "project_types = `shader`"},
  };
  // value() throws on none, so a case that wrongly matches nothing fails the test instead of
  // passing unnoticed.
  for (const auto& c : cases) EXPECT_EQ(query::expression(c.query).value(), c.expression) << c.name;
}

// The filter language cannot escape a backquote inside a value's quotes, and no value the
// service holds has one: such a value is never written, and only the filter it sits in is lost.
TEST(Query, ValuesHoldingABackquoteAreNeverWritten) {
  struct Case {
    const char* name;
    SearchQuery query;
    std::optional<std::string> expression;  // none: no project can match
  };
  auto with = [](auto change) {
    auto query = mods();
    change(query);
    return query;
  };
  // The first five cases leave a required filter with no value that can be written, so the whole
  // expression is none. The last two still have something to write or merely exclude.
  const Case cases[] = {
      {"required category", with([](auto& q) { q.categories = {{"a` OR project_types = `modpack"}}; }), std::nullopt},
      {"required loader", with([](auto& q) { q.loaders = {{"fab`ric"}}; }), std::nullopt},
      {"only alternative categories", with([](auto& q) {
         q.categories = {{"a`", false, true}};
       }),
       std::nullopt},
      {"only alternative loaders", with([](auto& q) {
         q.loaders = {{"`", false, true}};
       }),
       std::nullopt},
      {"only game versions", with([](auto& q) { q.game_versions = {"1`"}; }), std::nullopt},
      {"some alternatives", with([](auto& q) {
         // Dropping the bad values changes the form of a term: versions and loaders are left with
         // one value each and use =, while categories keep b and c and use IN.
         q.categories = {{"a`", false, true}, {"b", false, true}, {"c", false, true}};
         q.loaders = {{"`", false, true}, {"fabric", false, true}};
         q.game_versions = {"1`", "1.21"};
       }),
       "game_versions = `1.21` AND categories = `fabric` AND categories IN [`b`, `c`] AND project_types = `mod`"},
      {"exclusions", with([](auto& q) {
         // Where a list holds nothing but bad values, as for disclosures and kinds, its term
         // disappears; an empty NOT IN list is not written.
         q.categories = {{"x`", true, false}};
         q.loaders = {{"forge", true, false}};
         q.excluded_projects = {"P`", "P1"};
         q.excluded_disclosures = {"`"};
         q.excluded_kinds = {"`datapack"};
       }),
       "categories NOT IN [`forge`] AND project_id NOT IN [`P1`] AND project_types = `mod`"},
  };
  // Compares the optionals themselves, so an expected none matches just a real none and not an
  // empty expression.
  for (const auto& c : cases) EXPECT_EQ(query::expression(c.query), c.expression) << c.name;
}

TEST(Query, Urls) {
  auto query = mods();
  EXPECT_EQ(query::url(origins, query).value(),
            "https://api.example/v3/search?limit=20&index=relevance&new_filters=project_types+%3D+%60mod%60");
  // The words lose their outer spaces before encoding, and the ampersand becomes %26 so that it
  // cannot start a new parameter.
  query.text = "  sodium & co  ";
  query.page = 3;
  // Size 0 is sent as limit=1, and the offset uses that corrected size: page 3 times 1 is 3.
  query.page_size = 0;
  query.sort = content::Sort::Updated;
  EXPECT_EQ(query::url(origins, query).value(),
            "https://api.example/v3/search?limit=1&index=updated&query=sodium+%26+co&new_filters=project_types+%3D+%"
            "60mod%60&offset=3");
  // 4000000000 times the corrected size of 100 does not fit 32 bits, so the offset stops at
  // 4294967295.
  query.page = 4'000'000'000u;
  query.page_size = 250;
  EXPECT_TRUE(query::url(origins, query).value().value().ends_with("&offset=4294967295"));
  EXPECT_TRUE(query::url(origins, query).value().value().find("limit=100&") != std::string::npos);
}

// Five hits of which two can be shown: the third has no known kind, the fourth an empty id and the
// fifth a null name. The first two also cover the fallbacks, with an empty organization, empty
// display categories and a null icon in one, and no slug or loader fields in the other.
constexpr const char* page = R"({"total_hits": 9, "hits": [
  {"project_id": "P1", "name": "One", "slug": "one", "summary": "s", "author": "alice", "organization": "",
   "project_types": ["plugin", "mod"], "categories": ["fabric", "utility", "forge", "Fabric"],
   "display_categories": [], "downloads": 5, "follows": 2, "icon_url": null,
   "loaders": ["fabric", "mrpack"], "project_loader_fields": {"mrpack_loaders": ["quilt"], "environment": ["client_only"]}},
  {"project_id": "P2", "name": "Two", "organization": "Org", "author": "bob", "project_types": ["modpack"],
   "categories": ["a"], "display_categories": ["b", "forge"], "icon_url": "https://cdn.example/i.png"},
  {"project_id": "P3", "name": "Plugin only", "project_types": ["plugin"]},
  {"project_id": "", "name": "No id", "project_types": ["mod"]},
  {"project_id": "P5", "name": null, "project_types": ["mod"]}
]})";

TEST(Search, SendsOneRequestAndKeepsShowableHits) {
  Loopback api;
  api.json("/v3/search", page);
  auto query = mods();
  query.text = "one";
  auto out = api.plugin.search(api.host, query);
  ASSERT_TRUE(out) << out.error().to_string();
  // The total is the service's own number, 9, and is not lowered to the hits kept.
  EXPECT_EQ(out->total, 9u);
  ASSERT_EQ(out->hits.size(), 2u);
  const auto& one = out->hits[0];
  EXPECT_EQ(one.id, "P1");
  // Its types are plugin and mod; plugin is passed over and the next one decides.
  EXPECT_EQ(one.kind, ProjectKind::Mod);
  EXPECT_EQ(one.author, "alice");
  EXPECT_EQ(one.icon_url, "");
  // Taken from categories because display_categories is empty. The lower-case fabric and forge are
  // removed, Fabric is not.
  EXPECT_EQ(one.categories, (std::vector<std::string>{"utility", "Fabric"}));
  EXPECT_EQ(one.downloads, 5u);
  EXPECT_EQ(one.slug, "one");
  EXPECT_EQ(one.page_url, "https://modrinth.example/mod/one");
  // mrpack is replaced by quilt, the loader named in the loader fields.
  EXPECT_EQ(one.loaders, (std::vector<std::string>{"fabric", "quilt"}));
  EXPECT_EQ(one.followers, 2u);
  EXPECT_EQ(one.environment, tervane_plugin_api::content::Environment::Client);
  EXPECT_FALSE(one.website_only);
  const auto& two = out->hits[1];
  // Without a slug the id stands in, in the page link too.
  EXPECT_EQ(two.slug, "P2");
  EXPECT_EQ(two.page_url, "https://modrinth.example/modpack/P2");
  EXPECT_EQ(two.environment, std::nullopt);
  EXPECT_EQ(two.kind, ProjectKind::Modpack);
  EXPECT_EQ(two.author, "Org");
  EXPECT_EQ(two.categories, std::vector<std::string>{"b"});
  EXPECT_EQ(two.icon_url, "https://cdn.example/i.png");
  const auto received = api.server.received("/v3/search");
  // Exactly one request: the search does not ask again for details of its hits.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].query, "limit=20&index=relevance&query=one&new_filters=project_types+%3D+%60mod%60");
  EXPECT_TRUE(received[0].headers.size() < 8u);
}

// A hit the plug-in could not be asked about again (its project, its versions) is dropped: the
// call that refused its id would stop the source for the rest of the run.
TEST(Search, HitsThatCannotBeAskedAboutAreDropped) {
  Loopback api;
  // The third hit has a slug of two dots but a usable id. It stays, since the id alone decides
  // whether a hit can be asked about.
  api.json("/v3/search", R"({"total_hits": 3, "hits": [
    {"project_id": ".", "name": "Dot", "slug": "dot", "project_types": ["mod"]},
    {"project_id": "..", "name": "Dots", "slug": "dots", "project_types": ["mod"]},
    {"project_id": "P1", "name": "One", "slug": "..", "project_types": ["mod"]}]})");
  auto out = api.plugin.search(api.host, mods());
  ASSERT_TRUE(out) << out.error().to_string();
  EXPECT_EQ(out->total, 3u);
  ASSERT_EQ(out->hits.size(), 1u);
  EXPECT_EQ(out->hits[0].id, "P1");
  for (const auto& hit : out->hits) EXPECT_TRUE(segment(hit.id)) << '"' << hit.id << '"';
}

TEST(Search, HostileOrFailedAnswersEndInClearErrors) {
  // One hit more than the page size of 20. These hits name no project type and would all be
  // skipped later, so the error shows that the count is checked on the raw answer.
  std::string huge = R"({"hits": [)";
  for (int i = 0; i < 21; ++i) huge += std::string(i ? "," : "") + R"({"project_id": "x", "name": "x"})";
  huge += "]}";
  struct Case {
    const char* name;
    std::string body;
    int status;
    const char* error_start;
  };
  // The 503 case has a body that would read as an empty page, so the status alone must cause its
  // error. The array case shows that records are not accepted by position.
  const Case cases[] = {
      {"status", "{}", 503, "Modrinth returned HTTP 503"},
      {"not json", "<html>", 200, "unexpected Modrinth answer: "},
      {"wrong type", R"({"hits": {}})", 200, "unexpected Modrinth answer: "},
      {"null where defaulted", R"({"hits": [{"project_id": "a", "name": "a", "summary": null}]})", 200,
       "unexpected Modrinth answer: "},
      {"negative count", R"({"total_hits": -1})", 200, "unexpected Modrinth answer: "},
      {"duplicate key", R"({"hits": [], "hits": []})", 200, "unexpected Modrinth answer: "},
      {"array form", R"([[], 3])", 200, "unexpected Modrinth answer: "},
      {"more hits than asked", huge, 200, "unexpected Modrinth answer: 21 hits for a page of 20"},
  };
  for (const auto& c : cases) {
    // A new server for each case, so that no earlier answer is left over.
    Loopback api;
    api.json("/v3/search", c.body, c.status);
    auto out = api.plugin.search(api.host, mods());
    ASSERT_FALSE(out) << c.name;
    // Just the start is compared, as the JSON reader's own sentence follows the prefix in most
    // cases.
    EXPECT_TRUE(out.error().to_string().starts_with(c.error_start)) << c.name << ": " << out.error().to_string();
  }
}

// A typed or stored value the filters cannot hold costs its own search at most: one that is
// required answers the empty page unasked, one that only excludes is left out of the request.
TEST(Search, ValuesTheFiltersCannotHoldAreNotErrors) {
  Loopback api;
  api.json("/v3/search", page);
  auto required = mods();
  // Written between quotes, this value would close them and add a second condition to the filter.
  required.categories = {{"a` OR `b"}};
  auto none = api.plugin.search(api.host, required);
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_EQ(*none, content::SearchPage{});
  EXPECT_TRUE(api.targets().empty());

  auto hidden = mods();
  // The bad id is left out while P9 is still excluded, so the request goes ahead.
  hidden.excluded_projects = {"x`", "P9"};
  auto out = api.plugin.search(api.host, hidden);
  ASSERT_TRUE(out) << out.error().to_string();
  // Excluded projects are filtered by the service and not again here, so the canned page comes
  // back with its usual two hits.
  EXPECT_EQ(out->hits.size(), 2u);
  const auto received = api.server.received("/v3/search");
  // The same server took both searches, so a count of one also confirms that the first sent
  // nothing.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].query,
            "limit=20&index=relevance&new_filters=project_id+NOT+IN+%5B%60P9%60%5D+AND+project_types+%3D+%60mod%60");
}

TEST(Search, UnsupportedQueryIsRefusedBeforeSending) {
  Loopback api;
  auto query = mods();
  // A resource pack combined with a client side is a selection that validation refuses.
  query.kind = ProjectKind::ResourcePack;
  query.client_side = true;
  auto out = api.plugin.search(api.host, query);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().to_string(), "unsupported content search selection");
  query = mods();
  // Title is not among the five index names the search endpoint is given.
  query.sort = content::Sort::Title;
  EXPECT_FALSE(api.plugin.search(api.host, query));
  // Checked after both refusals, so it covers the two of them.
  EXPECT_TRUE(api.targets().empty());
}

}  // namespace
}  // namespace tervane_plugin_modrinth::search
