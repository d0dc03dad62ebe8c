/*
 * Tests project details and summaries, mostly by running the plug-in against a loopback server
 * with canned answers, so that requests, decoding and conversion are covered together. Detail
 * tests register a project path and, where the author matters, its members path; summary tests
 * register the project list and the team list. Several tests also check which requests were sent,
 * because a refused project must not lead to a members request and an empty ID list must send
 * nothing.
 */
#include "tervane_plugin_modrinth/project.hpp"

#include <gtest/gtest.h>

#include "tervane_plugin_modrinth/testing/loopback.hpp"

namespace tervane_plugin_modrinth::project {
namespace {

using content::ProjectKind;
using testing::Loopback;

// Packs several edge cases into one answer: a capitalised side word, an empty licence name, a link
// with spaces around it, a blank link, a null link, an empty icon address, and a gallery that is
// out of order and ends with a blank address. Changing a value here affects the other tests that
// reuse it.
constexpr const char* sodium = R"({"id": "AA", "slug": "sodium", "title": "Sodium", "description": "fast",
  "body": "# Body", "project_type": "mod", "categories": ["optimization"], "downloads": 10, "followers": 3,
  "client_side": "Required", "license": {"id": "MIT", "name": ""}, "source_url": "  https://git.example/s  ",
  "issues_url": "   ", "icon_url": "", "wiki_url": null, "loaders": ["fabric", "quilt"],
  "game_versions": ["1.20.1", "1.19.4"], "published": "2021-01-01T00:00:00Z", "updated": "2024-05-01T10:00:00Z",
  "gallery": [{"url": "https://img/a", "ordering": 1},
              {"url": "https://img/b", "featured": true, "ordering": 5, "title": "B", "raw_url": "https://img/B-full",
               "created": "2023-02-03T04:05:06Z"},
              {"url": "https://img/c", "ordering": -1, "raw_url": ""},
              {"url": " ", "featured": true}]})";

TEST(Project, DescriptionGalleryLinksAndOwner) {
  Loopback api;
  api.json("/v2/project/AA", sodium);
  // The owner is second and written in capitals, so neither taking the first member nor comparing
  // case exactly would give "jelly".
  api.json("/v2/project/AA/members", R"([{"role": "Member", "user": {"username": "first"}},
                                        {"role": "OWNER", "user": {"username": "jelly"}}])");
  auto out = api.plugin.project(api.host, "AA");
  ASSERT_TRUE(out) << out.error().to_string();
  EXPECT_EQ(out->slug, "sodium");
  EXPECT_EQ(out->page_url, "https://modrinth.example/mod/sodium");
  EXPECT_EQ(out->summary, "fast");
  EXPECT_EQ(out->body, "# Body");
  EXPECT_EQ(out->followers, 3u);
  EXPECT_EQ(out->icon_url, "");
  EXPECT_EQ(out->author, "jelly");
  // One link of four is left: issues is blank, wiki is null and discord is missing. The spaces
  // around the source address are kept.
  EXPECT_EQ(out->links, (std::vector<content::ProjectLink>{{"source", "  https://git.example/s  "}}));
  EXPECT_EQ(out->loaders, (std::vector<std::string>{"fabric", "quilt"}));
  EXPECT_EQ(out->game_versions, (std::vector<std::string>{"1.20.1", "1.19.4"}));
  EXPECT_EQ(out->published, "2021-01-01T00:00:00Z");
  EXPECT_EQ(out->updated, "2024-05-01T10:00:00Z");
  EXPECT_FALSE(out->website_only);
  // Of four entries the one with the blank address is dropped, although it is featured. The rest
  // are ordered b (featured), c (-1), a (1).
  ASSERT_EQ(out->gallery.size(), 3u);
  EXPECT_EQ(out->gallery[0].url, "https://img/b");
  EXPECT_EQ(out->gallery[0].raw_url, "https://img/B-full");
  EXPECT_EQ(out->gallery[0].created, "2023-02-03T04:05:06Z");
  EXPECT_EQ(out->gallery[0].ordering, 5);
  EXPECT_EQ(out->gallery[0].title, "B");
  EXPECT_EQ(out->gallery[1].url, "https://img/c");
  EXPECT_EQ(out->gallery[1].raw_url, "https://img/c");  // an empty full-size address
  EXPECT_EQ(out->gallery[2].url, "https://img/a");
  EXPECT_EQ(out->gallery[2].raw_url, "https://img/a");  // none at all
}

TEST(Project, SidesAndLicenceReadOnlyTheWordsTheApiWrites) {
  using enum content::SideSupport;
  struct Case {
    std::string fields;
    content::SideSupport client;
    content::SideSupport server;
    std::optional<std::string> license;
  };
  // The licence column separates the fallbacks: an empty name yields the ID, a null name without
  // an ID yields nothing, and an empty ID alone yields an empty string.
  const std::vector<Case> cases = {
      {R"("client_side": "required", "server_side": "optional", "license": {"id": "LGPL-3.0-only", "name": "GNU LGPL"})",
       Required, Optional, "GNU LGPL"},
      {R"("client_side": "Required", "license": {"id": "MIT", "name": ""})", Unknown, Unknown, "MIT"},
      {R"("client_side": "unsupported", "server_side": "unknown", "license": {"name": null})", Unsupported, Unknown,
       std::nullopt},
      {R"("client_side": null, "server_side": "required", "license": {"id": ""})", Unknown, Required, ""},
      {R"("server_side": "unsupported")", Unknown, Unsupported, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string body = R"({"id": "AA", "project_type": "mod", )" + c.fields + "}";
    // The origins affect nothing but the page link, which is not checked here, so default ones are
    // enough.
    auto out = decode_project(Origins{}, Bytes(body.begin(), body.end()));
    ASSERT_TRUE(out) << c.fields;
    EXPECT_EQ(out->client_side, c.client) << c.fields;
    EXPECT_EQ(out->server_side, c.server) << c.fields;
    EXPECT_EQ(out->license, c.license) << c.fields;
    EXPECT_EQ(out->followers, 0u) << "always counted";
  }
}

TEST(Project, MembersAreOptional) {
  // Three ways to end up without an author: the request is refused, the body does not decode, or
  // the team is empty. The project itself must succeed in all of them.
  for (const auto& [members, status] :
       std::vector<std::pair<std::string, int>>{{"[]", 404}, {"not json", 200}, {"[]", 200}}) {
    Loopback api;
    api.json("/v2/project/AA", sodium);
    api.json("/v2/project/AA/members", members, status);
    auto out = api.plugin.project(api.host, "AA");
    ASSERT_TRUE(out) << members;
    EXPECT_EQ(out->author, "") << members;
  }
}

TEST(Project, TheAuthorIsTheMemberMarkedAsOwnerElseTheFirst) {
  struct Case {
    std::string members;
    std::string author;
  };
  // Real answers: free-text roles and no owner role at all, an owner flag, the role "Owner".
  const std::vector<Case> cases = {
      {R"([{"role": "Project Lead", "user": {"username": "lead"}}, {"role": "Original Author", "user": {"username": "orig"}}])",
       "lead"},
      {R"([{"role": "Developer", "is_owner": false, "user": {"username": "dev"}},
           {"role": "Project Lead", "is_owner": true, "user": {"username": "lead"}}])",
       "lead"},
      {R"([{"role": null, "is_owner": null, "user": {"username": "first"}}, {"role": "Owner", "user": {"username": "o"}}])",
       "o"},
  };
  // Each case runs through both routes, the members of one project and the teams of a list, so the
  // two cannot come to choose different authors.
  for (const Case& c : cases) {
    Loopback api;
    api.json("/v2/project/AA", sodium);
    api.json("/v2/project/AA/members", c.members);
    auto page = api.plugin.project(api.host, "AA");
    ASSERT_TRUE(page) << c.members;
    EXPECT_EQ(page->author, c.author) << c.members;

    // The list view chooses the same member from the team.
    std::string team = c.members;
    // Puts the team ID on the first member only. In the last two cases the author is the second
    // member, so the ID and the name have to come from different members.
    team.insert(team.find('{') + 1, R"("team_id": "T", )");
    api.json("/v2/projects", R"([{"id": "AA", "project_type": "mod", "team": "T"}])");
    // The added brackets make a list of teams that holds this one team.
    api.json("/v2/teams", "[" + team + "]");
    auto rows = api.plugin.project_summaries(api.host, {"AA"});
    ASSERT_TRUE(rows) << team;
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].author, c.author) << team;
  }
}

TEST(Project, UnusableAnswers) {
  struct Case {
    const char* body;
    const char* error;
  };
  // The number in the last case is 2 to the power of 64, one more than the 64-bit download count
  // can hold; it must be an error and not wrap to 0. The errors are compared as prefixes because
  // decoding errors carry further detail.
  for (auto [body, error] :
       {Case{R"({"project_type": "mod"})", "project has no id"},
        Case{R"({"id": "AA", "project_type": "Mod"})", "project has no supported type"},
        Case{R"({"id": "AA", "project_type": "mod", "description": null})", "unexpected Modrinth answer"},
        Case{R"({"id": "AA", "project_type": "mod", "downloads": 18446744073709551616})",
             "unexpected Modrinth answer"}}) {
    Loopback api;
    api.json("/v2/project/AA", body);
    auto out = api.plugin.project(api.host, "AA");
    ASSERT_FALSE(out) << body;
    EXPECT_TRUE(out.error().to_string().starts_with(error)) << out.error().to_string();
    // A project that cannot be shown must not cost a second request.
    EXPECT_EQ(api.server.requests("/v2/project/AA/members"), 0u);
  }
  // Without a slug the id names the page; a slug that cannot be a path segment is not used.
  Loopback api;
  api.json("/v2/project/AA", R"({"id": "AA", "slug": "..", "title": null, "project_type": "shader"})");
  auto out = api.plugin.project(api.host, "AA");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->page_url, "https://modrinth.example/shader/AA");
  EXPECT_EQ(out->title, "");
}

TEST(Summaries, OneRequestForProjectsOneForTheirTeams) {
  EXPECT_EQ(encoded_list({"A1", "B2"}), "%5B%22A1%22%2C%22B2%22%5D");
  // The space becomes "+", and the quote is first escaped for JSON as \" and then encoded as
  // %5C%22.
  EXPECT_EQ(encoded_list({"a b", "q\""}), "%5B%22a+b%22%2C%22q%5C%22%22%5D");

  Loopback api;
  // The answer differs from the request on purpose: B comes before A, Z is absent, "plugin" is no
  // supported type, and the last record has an empty ID.
  api.json("/v2/projects", R"([
    {"id": "B", "slug": "bee", "title": "Bee", "project_type": "mod", "team": "T1", "icon_url": ""},
    {"id": "A", "project_type": "plugin", "team": "T1"},
    {"id": "C", "project_type": "modpack", "team": "T2"},
    {"id": "", "team": "T3"}])");
  // In the first team the owner is the member without a team ID, while the second has no owner and
  // falls back on its first member.
  api.json("/v2/teams", R"([
    [{"role": "member", "team_id": "T1", "user": {"username": "m"}}, {"role": "Owner", "user": {"username": "o"}}],
    [{"role": "member", "team_id": "T2", "user": {"username": "first"}}]])");
  auto out = api.plugin.project_summaries(api.host, {"A", "B", "C", "Z"});
  ASSERT_TRUE(out) << out.error().to_string();
  ASSERT_EQ(out->size(), 3u);
  EXPECT_EQ((*out)[0].id, "B");
  EXPECT_EQ((*out)[0].page_url, "https://modrinth.example/mod/bee");
  EXPECT_EQ((*out)[0].author, "o");
  EXPECT_FALSE((*out)[0].icon_url);
  EXPECT_EQ((*out)[1].slug, "A");
  EXPECT_FALSE((*out)[1].kind);
  EXPECT_EQ((*out)[1].page_url, "https://modrinth.example/project/A");
  EXPECT_EQ((*out)[2].author, "first");
  // T1 is asked for once although two projects name it. T3 is asked for too, because team IDs are
  // collected before the record with the empty ID is dropped.
  EXPECT_EQ(api.targets(), (std::vector<std::string>{"/v2/projects?ids=%5B%22A%22%2C%22B%22%2C%22C%22%2C%22Z%22%5D",
                                                     "/v2/teams?ids=%5B%22T1%22%2C%22T2%22%2C%22T3%22%5D"}));
}

TEST(Summaries, TeamsAreOptionalProjectsAreNot) {
  Loopback api;
  // An empty list is answered at once, before any request.
  EXPECT_TRUE(api.plugin.project_summaries(api.host, {})->empty());
  EXPECT_TRUE(api.targets().empty());
  api.json("/v2/projects", R"([{"id": "A", "project_type": "mod", "team": "T"}])");
  api.json("/v2/teams", "[]", 500);
  auto out = api.plugin.project_summaries(api.host, {"A"});
  ASSERT_TRUE(out);
  EXPECT_FALSE((*out)[0].author);
  // A single object where a list is expected fails the call, unlike the refused teams request
  // above.
  api.json("/v2/projects", R"({"id": "A"})");
  EXPECT_TRUE(
      api.plugin.project_summaries(api.host, {"A"}).error().to_string().starts_with("unexpected Modrinth answer"));
}

}  // namespace
}  // namespace tervane_plugin_modrinth::project
