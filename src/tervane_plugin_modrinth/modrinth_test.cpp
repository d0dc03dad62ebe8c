/*
 * Tests the Modrinth plug-in at two levels. The first tests call the protocol helpers and the
 * plug-in object directly: status judging, path segments, JSON decoding, the manifest and the
 * network grant. The later ones put the plug-in under the real plug-in host through hosted() and
 * check that a failed call leaves its status Enabled. Tests that need a server build their own
 * Loopback, register canned answers by path and read back the targets it received, so an empty
 * target list proves that nothing was sent.
 */
#include "tervane_plugin_modrinth/modrinth.hpp"

#include <gtest/gtest.h>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_plugin_modrinth/protocol.hpp"
#include "tervane_plugin_modrinth/testing/loopback.hpp"

namespace tervane_plugin_modrinth::modrinth {
namespace {

using testing::Loopback;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The accepted range is 200 to 299, tested on both sides of each end (199 and 200, 299 and 300),
// with 0 as the lowest value. The body is not JSON on purpose: response() judges the status alone
// and leaves parsing to decode().
TEST(Frame, JudgesStatusesAsUnsignedRange) {
  struct Case {
    std::uint16_t status;
    bool passes;
  };
  for (auto [status, passes] : {Case{200, true}, Case{299, true}, Case{199, false}, Case{300, false}, Case{304, false},
                                Case{404, false}, Case{0, false}}) {
    auto body = response(FetchResponse{status, bytes("not json")});
    EXPECT_EQ(body.has_value(), passes) << status;
    if (!passes) {
      EXPECT_EQ(body.error().to_string(), "Modrinth returned HTTP " + std::to_string(status));
      // A refused status is transient for the host, like a failed connection.
      EXPECT_TRUE(body.error().is(PluginError::Kind::NetworkFailure));
    }
  }
}

// The result goes into a URL path, so an ID must stay one segment. An empty ID, "." and ".." are
// refused because a path gives them a meaning of their own, while "..." and ".a" are plain names.
// A slash is encoded, which turns "../etc" into the single segment "..%2Fetc", and "é" becomes two
// escapes because its UTF-8 form has two bytes.
TEST(Frame, SegmentRefusesDotsAndEncodesEveryOtherByte) {
  for (const char* refused : {"", ".", ".."}) {
    auto out = segment(refused);
    ASSERT_FALSE(out) << refused;
    EXPECT_EQ(out.error().to_string(), "invalid Modrinth ID");
    EXPECT_TRUE(out.error().is(PluginError::Kind::NetworkFailure));
  }
  struct Case {
    const char* id;
    const char* encoded;
  };
  for (auto [id, encoded] :
       {Case{"...", "..."}, Case{".a", ".a"}, Case{"AZaz09-._~", "AZaz09-._~"}, Case{"a b", "a%20b"},
        Case{"50%", "50%25"}, Case{"../etc", "..%2Fetc"}, Case{"é", "%C3%A9"}, Case{"a?b#c", "a%3Fb%23c"}})
    EXPECT_EQ(segment(id).value(), encoded) << id;
}

// A complete value followed by more text must fail as a whole, or a damaged answer would pass on
// the strength of its first part.
TEST(Frame, DecodeAllowsOnlyWhiteSpaceAfterTheValue) {
  EXPECT_TRUE(protocol::decode<std::vector<std::string>>(bytes("[\"a\"] \n\t ")));
  auto trailing = protocol::decode<std::vector<std::string>>(bytes("[\"a\"] x"));
  ASSERT_FALSE(trailing);
  EXPECT_TRUE(trailing.error().to_string().starts_with("unexpected Modrinth answer: ")) << trailing.error().to_string();
  EXPECT_TRUE(trailing.error().is(PluginError::Kind::NetworkFailure));
}

TEST(Plugin, ManifestAndCapabilities) {
  const Modrinth plugin;
  const auto manifest = plugin.manifest();
  EXPECT_EQ(manifest.id, "tervane.modrinth");
  EXPECT_EQ(manifest.version, "0.2.4");
  EXPECT_TRUE(manifest.enabled_by_default);
  EXPECT_TRUE(manifest.settings.empty());
  ASSERT_EQ(manifest.permissions.size(), 1u);
  EXPECT_EQ(std::get<tervane_plugin_api::plugin::Permission::Network>(manifest.permissions[0].value).hosts,
            std::vector<std::string>{"api.modrinth.com"});
  // The plug-in object is its own content source, so the pointer is valid only as long as the
  // plug-in is.
  EXPECT_EQ(plugin.content_source(), &plugin);
  EXPECT_EQ(plugin.analyzer(), nullptr);

  const auto caps = plugin.capabilities();
  ASSERT_EQ(caps.kinds.size(), 4u);
  using content::ProjectKind;
  const ProjectKind order[] = {ProjectKind::Mod, ProjectKind::Modpack, ProjectKind::ResourcePack, ProjectKind::Shader};
  // The index carries meaning here: environment is expected for the first two kinds, Mod and
  // Modpack, and loaders for all but ResourcePack. Reordering the kinds means changing the i < 2
  // check too.
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& kind = caps.kinds[i];
    EXPECT_EQ(kind.kind, order[i]);
    EXPECT_EQ(kind.sorts.size(), 5u);
    EXPECT_EQ(kind.loaders.has_value(), order[i] != ProjectKind::ResourcePack);
    EXPECT_EQ(kind.environment, i < 2);
  }
  EXPECT_EQ(caps.kinds[2].web_base, "https://modrinth.com/resourcepacks");
  EXPECT_EQ(caps.fingerprints, std::vector{content::FingerprintKind::Sha1});
  EXPECT_EQ(caps.catalog, content::Catalog::Modrinth);
}

TEST(Plugin, GrantFollowsTheApiOriginAndRefusesOtherHosts) {
  Loopback api;
  EXPECT_EQ(std::get<tervane_plugin_api::plugin::Permission::Network>(api.plugin.manifest().permissions[0].value).hosts,
            std::vector<std::string>{"127.0.0.1"});
  // A plug-in aimed elsewhere than its grant is stopped by the host, with the host's own error.
  Modrinth elsewhere(Origins{"http://localhost:" + std::to_string(api.server.port()), "https://modrinth.example"});
  auto project = elsewhere.project(api.host, "abc");
  ASSERT_FALSE(project);
  EXPECT_TRUE(project.error().is(PluginError::Kind::PermissionDenied));
  EXPECT_TRUE(api.targets().empty());
}

// Answers with success and an empty result, not an error, even though a file was asked for.
TEST(Plugin, ResolveFilesSendsNothing) {
  Loopback api;
  auto files = api.plugin.resolve_files(api.host, {{"a", "b"}});
  ASSERT_TRUE(files);
  EXPECT_TRUE(files->empty());
  EXPECT_TRUE(api.targets().empty());
}

using tervane_core::plugins::PluginStatus;

// The plug-in under the real host, aimed at the loopback fake.
std::shared_ptr<tervane_core::plugins::PluginHost> hosted(const Loopback& api) {
  auto pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 4});
  // Only the server's URL is handed over, so the Loopback must stay alive while the returned host
  // is in use.
  auto host = tervane_core::plugins::PluginHost::make(
      {std::make_shared<Modrinth>(Origins{api.server.base_url(), "https://m.example"})}, {}, pool);
  host->with_network_config(testing::shared_transport(), testing::official_only());
  return host;
}

// The HTML arrives with a good status, so it fails in decoding. The same path is then given a
// valid answer, and the second call must succeed on the same host without the plug-in being
// enabled again.
TEST(Plugin, ABadAnswerThroughTheHostDoesNotStopTheSource) {
  Loopback api;
  api.json("/v2/project/AA", "<html>captive portal</html>");
  auto host = hosted(api);
  auto ask = [&] {
    return host->call_content(plugin_id, [](const content::ContentSource& source, HostContext& context) {
      return source.project(context, "AA");
    });
  };
  EXPECT_FALSE(ask());
  EXPECT_EQ(host->plugin_by_id(plugin_id)->status.kind, PluginStatus::Kind::Enabled);
  api.json("/v2/project/AA", R"({"id": "AA", "project_type": "mod"})");
  auto answer = ask();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->id, "AA");
}

// What the player typed into a search, or a stored search read back, is no fault of the source:
// a value the filters cannot hold answers that one search, and the source keeps serving.
// An installed item's record can hold an id no Modrinth project has (an empty one, or "..");
// asking about it answers as an unknown project does and the source keeps running.
TEST(Plugin, AnIdThatCannotBeModrinthsDoesNotStopTheSource) {
  Loopback api;
  auto host = hosted(api);
  auto project = [&](const std::string& id) {
    // The ID is captured by value, so the callback does not depend on the caller's string, here a
    // temporary made from a literal.
    return host->call_content(plugin_id, [id](const content::ContentSource& source, HostContext& context) {
      return source.project(context, id);
    });
  };
  for (const char* refused : {"", ".", ".."}) {
    EXPECT_FALSE(project(refused)) << refused;
    EXPECT_EQ(host->plugin_by_id(plugin_id)->status.kind, PluginStatus::Kind::Enabled) << refused;
  }
  // The three refused IDs never became requests, because project() encodes the ID before it asks
  // for anything.
  EXPECT_TRUE(api.targets().empty());
  api.json("/v2/project/AA", R"({"id": "AA", "project_type": "mod"})");
  const auto found = project("AA");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, "AA");
}

TEST(Plugin, ASearchValueTheFiltersCannotHoldDoesNotStopTheSource) {
  Loopback api;
  api.json("/v3/search", R"({"total_hits": 1, "hits": [{"project_id": "AA", "name": "A", "project_types": ["mod"]}]})");
  auto host = hosted(api);
  auto search = [&](const content::SearchQuery& query) {
    return host->call_content(plugin_id, [query](const content::ContentSource& source, HostContext& context) {
      return source.search(context, query);
    });
  };
  content::SearchQuery typed;
  // A game version that the filter cannot hold can match nothing, so the search succeeds with a
  // total of 0. The fake would have reported 1 hit, so the 0 does not come from its answer.
  typed.game_versions = {"1.21`"};
  auto none = search(typed);
  EXPECT_EQ(host->plugin_by_id(plugin_id)->status.kind, PluginStatus::Kind::Enabled);
  EXPECT_EQ(none.value().total, 0u);
  content::SearchQuery hidden;
  // The opposite case: an exclusion that the filter cannot hold excludes nothing, so the search
  // still goes out and finds AA.
  hidden.excluded_projects = {"`"};
  const auto found = search(hidden).value();
  ASSERT_EQ(found.hits.size(), 1u);
  EXPECT_EQ(found.hits[0].id, "AA");
}

}  // namespace
}  // namespace tervane_plugin_modrinth::modrinth
