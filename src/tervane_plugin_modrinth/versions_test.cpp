/*
 * Checks how Modrinth version answers become `content::Version` values and which requests are sent
 * to get them. Some tests hand JSON or raw records straight to `decode_version_map` and
 * `version_from_raw`. The others go through `Loopback`, where the plug-in reads from a local HTTP
 * server with scripted answers and `targets()` tells which request targets arrived. Several tests
 * share the record `full`, which mixes usable and unusable files on purpose.
 */
#include "tervane_plugin_modrinth/versions.hpp"

#include <gtest/gtest.h>

#include "tervane_plugin_modrinth/query.hpp"
#include "tervane_plugin_modrinth/testing/loopback.hpp"

namespace tervane_plugin_modrinth::versions {
namespace {

using content::DependencyKind;
using content::ReleaseChannel;
using testing::Loopback;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Only the second file has both a URL and a name: the first has no filename and the third has an
// empty URL. The primary flag sits on the first one, so the tests can see what happens when the
// primary file is dropped.
constexpr const char* full = R"({"id": "V1", "project_id": "P1", "name": "Release 1", "version_number": "1.0",
  "version_type": "beta", "game_versions": ["1.20.1"], "loaders": ["fabric"], "date_published": "2024-01-02T03:04:05Z",
  "downloads": 7, "changelog": "notes",
  "files": [{"url": "https://cdn.example/a.jar", "primary": true},
            {"url": "https://cdn.example/b.jar", "filename": "b.jar", "size": 10, "hashes": {"sha512": "x", "sha1": "ABC"}},
            {"url": "", "filename": "c.jar"}],
  "dependencies": [{"project_id": "P2", "dependency_type": "required"}, {"dependency_type": "Required"},
                   {"version_id": "V9", "dependency_type": "embedded"}]})";

TEST(Versions, RecordBecomesVersionWithUsableFilesOnly) {
  // The decoder expects an object from file hashes to versions, so the record is wrapped under the
  // key "h".
  auto out = decode_version_map(bytes(std::string(R"({"h": )") + full + "}"));
  ASSERT_TRUE(out) << out.error().to_string();
  const auto& v = out->at("h");
  EXPECT_EQ(v.id, "V1");
  EXPECT_EQ(v.project_id, "P1");
  EXPECT_EQ(v.channel, ReleaseChannel::Beta);
  EXPECT_EQ(v.published, "2024-01-02T03:04:05Z");
  EXPECT_EQ(v.changelog, "notes");
  // One of the three files is left. The primary flag of a.jar goes away with that file and is not
  // passed on to b.jar.
  ASSERT_EQ(v.files.size(), 1u);
  EXPECT_EQ(v.files[0].filename, "b.jar");
  EXPECT_FALSE(v.files[0].primary);
  EXPECT_EQ(v.files[0].sha1, "ABC");
  EXPECT_EQ(v.files[0].size, 10u);
  // Dependencies are not filtered as files are: the second one names neither a project nor a
  // version and still counts.
  ASSERT_EQ(v.dependencies.size(), 3u);
  EXPECT_EQ(v.dependencies[0].kind, DependencyKind::Required);
  // Dependency types match by exact case, so "Required" is not `Required` but `Other`.
  EXPECT_EQ(v.dependencies[1].kind, DependencyKind::Other);
  EXPECT_FALSE(v.dependencies[1].project_id);
  EXPECT_EQ(v.dependencies[2].kind, DependencyKind::Embedded);
}

TEST(Versions, ChannelsAndUnusableRecords) {
  struct Case {
    const char* type;
    ReleaseChannel channel;
  };
  // Channel names match by exact case as well. "Alpha" and an empty type both end up as `Release`,
  // the same as "release".
  for (auto [type, channel] : {Case{"alpha", ReleaseChannel::Alpha}, Case{"Alpha", ReleaseChannel::Release},
                               Case{"", ReleaseChannel::Release}, Case{"release", ReleaseChannel::Release}}) {
    RawVersion raw;
    raw.id = "v";
    raw.version_type = type;
    // An id and one file with URL and name make the record usable, so the result below can be
    // dereferenced without a check.
    raw.files.push_back(RawFile{"https://x/a", "a", false, 0, {}});
    EXPECT_EQ(version_from_raw(std::move(raw))->channel, channel) << type;
  }
  // Unusable versions leave the map; a map that is not an object fails as a whole.
  auto map = decode_version_map(bytes(R"({"a": {"id": null, "files": [{"url": "u", "filename": "f"}]},
                                          "b": {"id": "B", "files": [{"url": "", "filename": "f"}]},
                                          "c": {"id": "C", "project_id": null, "changelog": null,
                                                "files": [{"url": "u", "filename": "f"}]}})"));
  ASSERT_TRUE(map);
  // "a" goes because its id is null, "b" because its only file has an empty URL. "c" stays, and
  // its null project id becomes an empty string.
  ASSERT_EQ(map->size(), 1u);
  EXPECT_EQ(map->at("c").project_id, "");
  EXPECT_FALSE(decode_version_map(bytes(R"([])")));
  // Null is accepted for optional fields such as `id`, but not for the plain string `name`, and
  // `downloads` takes no fraction. Such an entry fails the whole map instead of being left out,
  // even though this one has no files and would have been unusable anyway.
  EXPECT_FALSE(decode_version_map(bytes(R"({"c": {"id": "C", "name": null}})")));
  EXPECT_FALSE(decode_version_map(bytes(R"({"c": {"id": "C", "downloads": 1.5}})")));
}

TEST(Versions, ListsAProjectsVersionsInAnswerOrder) {
  Loopback api;
  api.json("/v2/project/P1/version",
           std::string("[") + full +
               R"(, {"id": "V0", "files": []}, {"id": "V2", "files": [{"url": "u", "filename": "f"}]}])");
  auto out = api.plugin.versions(api.host, "P1", false);
  ASSERT_TRUE(out) << out.error().to_string();
  // The answer holds V1, V0 and V2. V0 has no files and is dropped, and the other two keep their
  // order.
  ASSERT_EQ(out->size(), 2u);
  EXPECT_EQ((*out)[0].id, "V1");
  EXPECT_EQ((*out)[1].id, "V2");
  EXPECT_EQ(api.targets(), std::vector<std::string>{"/v2/project/P1/version?include_changelog=false"});

  api.json("/v2/project/P1/version", "[]");
  EXPECT_TRUE(api.plugin.versions(api.host, "P1", true)->empty());
  EXPECT_EQ(api.targets().back(), "/v2/project/P1/version?include_changelog=true");
}

TEST(Versions, HostileIdsNeverChangeThePath) {
  Loopback api;
  // This route answers any path with an empty list, so a wrongly built path would still succeed.
  // Only the recorded targets can show the difference.
  api.server.route_prefix("*", "/", [](const tervane_testkit::HttpRequest&) {
    return tervane_testkit::HttpResponse::ok("[]", "application/json");
  });
  for (const char* refused : {"", ".", ".."}) {
    auto out = api.plugin.versions(api.host, refused, false);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().to_string(), "invalid Modrinth ID");
  }
  // The three ids were refused before a request went out, not by the server's answer.
  EXPECT_TRUE(api.targets().empty());
  // Slashes, the question mark, the equals sign and the hash are percent-encoded, so the whole id
  // stays one path segment: "../../v3" becomes "..%2F..%2Fv3". The dots can stay because the
  // segment is no longer just "..".
  ASSERT_TRUE(api.plugin.versions(api.host, "../../v3/search?x=1#", false));
  EXPECT_EQ(api.targets(),
            std::vector<std::string>{"/v2/project/..%2F..%2Fv3%2Fsearch%3Fx%3D1%23/version?include_changelog=false"});
}

TEST(Versions, EveryDependencyProjectReadCanBeAskedAbout) {
  Loopback api;
  // The same list answers each project read, so the follow-up reads in the loop below can only
  // fail because the plug-in refuses an id.
  api.server.route_prefix("GET", "/v2/project/", [](const tervane_testkit::HttpRequest&) {
    return tervane_testkit::HttpResponse::ok(
        R"([{"id": "V1", "files": [{"url": "u", "filename": "f"}], "dependencies": [
          {"project_id": "", "dependency_type": "required"}, {"project_id": ".", "dependency_type": "optional"},
          {"project_id": "..", "version_id": "V9", "dependency_type": "required"},
          {"project_id": "P2", "dependency_type": "required"}]}])",
        "application/json");
  });
  auto listed = api.plugin.versions(api.host, "P1", false);
  ASSERT_TRUE(listed) << listed.error().to_string();
  const auto& dependencies = listed->at(0).dependencies;
  // All four dependencies stay, including the three with an unusable project id. Only that id is
  // cleared, so the third keeps its version id "V9".
  ASSERT_EQ(dependencies.size(), 4u);
  EXPECT_EQ(dependencies[2].version_id, "V9");
  EXPECT_EQ(dependencies[3].project_id, "P2");
  // An id the plug-in refused would stop the source for the rest of the run.
  for (const auto& dependency : dependencies) {
    if (!dependency.project_id) continue;
    auto asked = api.plugin.versions(api.host, *dependency.project_id, false);
    EXPECT_TRUE(asked) << '"' << *dependency.project_id << "\": " << asked.error().to_string();
  }
}

// A version the plug-in could not be asked about again (its changelog) is left out of every
// list, and a project that could not be asked about or left out of a search (an installed
// file's project is) is none, so that one bad record in an answer cannot stop the source.
TEST(Versions, EveryVersionAndProjectReadCanBeAskedAbout) {
  Loopback api;
  api.server.route_prefix("GET", "/v2/", [](const tervane_testkit::HttpRequest&) {
    return tervane_testkit::HttpResponse::ok(R"([{"id": ".", "files": [{"url": "u", "filename": "f"}]},
        {"id": "..", "files": [{"url": "u", "filename": "f"}]},
        {"id": "V1", "project_id": "P1", "files": [{"url": "u", "filename": "f"}]},
        {"id": "V2", "project_id": "..", "files": [{"url": "u", "filename": "f"}]},
        {"id": "V3", "project_id": "a` OR `b", "files": [{"url": "u", "filename": "f"}]}])",
                                             "application/json");
  });
  auto listed = api.plugin.versions(api.host, "P1", false);
  ASSERT_TRUE(listed) << listed.error().to_string();
  std::vector<std::pair<std::string, std::string>> read;
  for (const auto& version : *listed) read.emplace_back(version.id, version.project_id);
  // An unusable version id removes the whole version, while an unusable project id is only
  // blanked: V2 (from "..") and V3 (from the id with backticks) stay in the list.
  EXPECT_EQ(read, (std::vector<std::pair<std::string, std::string>>{{"V1", "P1"}, {"V2", ""}, {"V3", ""}}));
  for (const auto& version : *listed) {
    EXPECT_TRUE(segment(version.id)) << version.id;
    if (version.project_id.empty()) continue;
    EXPECT_TRUE(segment(version.project_id)) << version.project_id;
    content::SearchQuery query;
    query.excluded_projects = {version.project_id};
    // A missing expression becomes an empty string, which lacks the exclusion and so fails the
    // check too.
    EXPECT_NE(query::expression(query).value_or("").find("project_id NOT IN"), std::string::npos) << version.project_id;
  }
  auto map = decode_version_map(bytes(R"({"a": {"id": ".", "files": [{"url": "u", "filename": "f"}]},
                                          "b": {"id": "..", "files": [{"url": "u", "filename": "f"}]}})"));
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->empty());
}

TEST(Versions, ChangelogChecksTheVersionItGot) {
  Loopback api;
  api.json("/v2/version/V1", full);
  EXPECT_EQ(api.plugin.changelog(api.host, "P1", "V1").value(), "notes");
  // An empty project id turns off the project comparison; the version id is still compared.
  EXPECT_EQ(api.plugin.changelog(api.host, "", "V1").value(), "notes");
  struct Case {
    const char* project;
    const char* version;
    const char* error;
  };
  // The record served is V1 of P1 in each case. Asking for project P2 fails on the project, "v1"
  // fails because ids are compared by exact case, and ".." is refused as an id.
  for (auto [project, version, error] :
       {Case{"P2", "V1", "Modrinth returned a different version or project"},
        Case{"", "v1", "Modrinth returned a different version or project"}, Case{"", "..", "invalid Modrinth ID"}}) {
    api.json(std::string("/v2/version/") + version, full);
    auto out = api.plugin.changelog(api.host, project, version);
    ASSERT_FALSE(out) << version;
    EXPECT_EQ(out.error().to_string(), error);
  }
  // The changelog is present, but the only file has an empty URL, so the version counts as
  // unusable and its changelog is not given either.
  api.json("/v2/version/V3", R"({"id": "V3", "changelog": "x", "files": [{"url": "", "filename": "a"}]})");
  EXPECT_EQ(api.plugin.changelog(api.host, "", "V3").error().to_string(), "Modrinth version has no installable files");
  EXPECT_EQ(api.plugin.changelog(api.host, "", "missing").error().to_string(), "Modrinth returned HTTP 404");
}

}  // namespace
}  // namespace tervane_plugin_modrinth::versions
