/*
 * Exercises the version lists against local test servers and a mirror folder. Most tests build a
 * MirrorNetwork, some with a front server that answers before the mirror, and then spoil one part
 * of it: the front's answers, the mirror's path, a single document or the token. The assertions
 * cover the lists themselves, the fallback order, the error kinds and the exact error texts, so
 * rewording a message in the fetch or loader code can break them.
 */
#include "tervane_core/minecraft/versions.hpp"

#include <gtest/gtest.h>

#include "tervane_core/minecraft/mirror_network_test_support.hpp"

namespace tervane_core::minecraft::versions {
namespace {

using testing::MirrorNetwork;
using Versions = std::vector<LoaderVersion>;
namespace tk = tervane_testkit;

// Answers successfully with a web page instead of JSON. No HTTP error gives it away, so the source
// is passed over only because its document does not parse.
tk::HttpResponse html(const tk::HttpRequest&) {
  return tk::HttpResponse::ok("<!DOCTYPE html><html><body>Service unavailable</body></html>", "text/html");
}

TEST(LoaderVersionLists, every_loader_lists_its_versions_from_the_mirror) {
  MirrorNetwork net;
  struct Case {
    Loader loader;
    std::string game;
    Versions expected;
  };
  // The flag follows a different rule per loader: for Forge 1.21.4 it marks 54.0.12 although
  // 54.1.0 is newer, since promotions decide, while the Fabric, Quilt and NeoForge rows leave only
  // beta versions unmarked. Forge 1.7.10 expects an empty list, not an error. NeoForge 47.1.106
  // precedes 47.1.3, so the parts are ordered as numbers and not as text.
  const Case cases[] = {
      {Loader::Vanilla, "1.21.4", {}},
      {Loader::Fabric, "1.21.4", {{"0.17.0-beta.1", false}, {"0.16.9", true}, {"0.16.8", true}}},
      {Loader::Quilt, "1.12.2", {{"0.28.0-beta.3", false}, {"0.27.1", true}, {"0.26.4", true}}},
      {Loader::Forge, "1.21.4", {{"54.1.0", false}, {"54.0.12", true}, {"54.0.0", false}}},
      {Loader::Forge, "1.12.2", {{"14.23.5.2860", true}, {"14.23.5.2859", false}}},
      {Loader::Forge, "1.7.10", {}},
      {Loader::NeoForge, "1.21.4", {{"21.4.38", true}, {"21.4.10", true}, {"21.4.0-beta", false}}},
      {Loader::NeoForge, "1.20.1", {{"47.1.106", true}, {"47.1.3", true}}},
  };
  for (const Case& c : cases) {
    auto versions = loader_versions(c.game, *net.network, c.loader, net.endpoints);
    ASSERT_TRUE(versions.has_value()) << c.game << ": " << versions.error().message();
    EXPECT_EQ(*versions, c.expected) << instances::json_tag(c.loader) << " " << c.game;
  }
  // The older NeoForge list is asked for 1.20.1 only.
  EXPECT_EQ(net.mirror.server().requests("/neoforge-maven/api/maven/versions/releases/net/neoforged/forge"), 1u);
}

TEST(GameVersionLists, the_catalogue_lists_every_entry_newest_first_and_a_failing_service_is_unreachable) {
  MirrorNetwork net;
  auto versions = game_versions(*net.network, net.endpoints);
  ASSERT_TRUE(versions.has_value()) << versions.error().message();
  ASSERT_EQ(versions->size(), 2u);
  EXPECT_EQ((*versions)[0].id, "1.21.4");
  EXPECT_EQ((*versions)[0].channel(), tervane_minecraft::VersionChannel::Release);
  EXPECT_EQ((*versions)[1].id, "1.12.2");

  // Both sources are unusable: the front answers HTML, and the mirror is addressed under a path
  // where it serves nothing.
  MirrorNetwork broken({}, MirrorNetwork::Front, "/nothing-here");
  broken.front.route_prefix("GET", "/", html);
  auto failed = game_versions(*broken.network, broken.endpoints);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind(), ServiceError::Kind::Unreachable);
  EXPECT_TRUE(failed.error().message().starts_with("could not reach the service: ")) << failed.error().message();

  tervane_transfer::CancellationToken cancelled;
  cancelled.cancel();
  // The working network is used here, so the token alone can make the call fail.
  EXPECT_EQ(game_versions(*net.network, net.endpoints, cancelled).error().kind(), ServiceError::Kind::Cancelled);
}

// Covers both fetch routes, the loader module's for Fabric and Quilt and the checked fetch for
// Forge and NeoForge.
TEST(LoaderVersionLists, a_first_source_answering_html_falls_back_to_the_second) {
  MirrorNetwork net({}, MirrorNetwork::Front);
  net.front.route_prefix("GET", "/", html);
  for (Loader loader : {Loader::Fabric, Loader::Quilt, Loader::Forge, Loader::NeoForge}) {
    auto versions = loader_versions("1.21.4", *net.network, loader, net.endpoints);
    ASSERT_TRUE(versions.has_value()) << versions.error().message();
    // Each loader has three versions for this game version, so a shorter list would mean that the
    // fallback lost entries.
    EXPECT_EQ(versions->size(), 3u) << instances::json_tag(loader);
  }
  // Forge's promotions came from the mirror too, so the recommended version is marked.
  EXPECT_TRUE(loader_versions("1.21.4", *net.network, Loader::Forge, net.endpoints)->at(1).stable);
  // Proves that the front was really asked; without this the test would also pass if the mirror
  // came first.
  EXPECT_GE(net.front.requests("/fabric-meta/v2/versions/loader/1.21.4"), 1u);
}

TEST(LoaderVersionLists, when_every_source_fails_the_text_lists_each_in_order) {
  MirrorNetwork net({}, MirrorNetwork::Front, "/nothing-here");
  net.front.route_prefix("GET", "/", html);
  // The two addresses differ in host and prefix, which lets the text assertions tell which source
  // failed and in what order.
  const std::string first = net.front.base_url() + "/fabric-meta/v2/versions/loader/1.21.4";
  const std::string second = net.mirror.base_url() + "/nothing-here/fabric-meta/v2/versions/loader/1.21.4";

  auto fabric = loader_versions("1.21.4", *net.network, Loader::Fabric, net.endpoints);
  ASSERT_FALSE(fabric.has_value());
  EXPECT_EQ(fabric.error().kind(), ServiceError::Kind::Unreachable);
  const std::string text = fabric.error().message();
  // Fabric's text has the extra "loader metadata unavailable" layer because its fetch error
  // arrives wrapped in a loader error.
  EXPECT_TRUE(text.starts_with("could not reach the service: loader metadata unavailable: every source failed; " +
                               first + ": unexpected loader answer: "))
      << text;
  // The two sources fail for different reasons, a document that does not parse and then a 404, and
  // each reason stays next to its own address.
  EXPECT_TRUE(text.ends_with("; " + second + ": HTTP 404")) << text;

  // Forge and NeoForge show the fetch failure itself.
  auto forge = loader_versions("1.21.4", *net.network, Loader::Forge, net.endpoints);
  ASSERT_FALSE(forge.has_value());
  // Forge hands the fetch error over directly, so "every source failed" follows the service prefix
  // at once.
  EXPECT_TRUE(forge.error().message().starts_with("could not reach the service: every source failed; " +
                                                  net.front.base_url() +
                                                  "/forge-files/net/minecraftforge/forge/"
                                                  "maven-metadata.json: unexpected loader answer: "))
      << forge.error().message();
}

TEST(LoaderVersionLists, the_users_own_file_mirror_answers_after_a_broken_first_source) {
  // In this setup the source after the front is the mirror folder itself, read through file
  // addresses and not over HTTP.
  MirrorNetwork net({}, MirrorNetwork::FrontLocal);
  net.front.route_prefix("GET", "/", html);
  auto versions = loader_versions("1.21.4", *net.network, Loader::Forge, net.endpoints);
  ASSERT_TRUE(versions.has_value()) << versions.error().message();
  EXPECT_EQ(versions->size(), 3u);
  EXPECT_TRUE(versions->at(1).stable);  // the promotions came from the folder too

  // A `file` address that no local mirror gave is refused.
  auto unvouched = loader::fetch_versions(
      net.network->fetcher(),
      {"file://" + net.mirror.root().string() + "/forge-files/net/minecraftforge/forge/maven-metadata.json"});
  // The address was given as a candidate but not in the list of local ones, so the single source
  // fails and the result is AllFailed.
  ASSERT_FALSE(unvouched.has_value());
  EXPECT_EQ(unvouched.error().fetch_error()->kind(), network::FetchError::Kind::AllFailed);
}

TEST(LoaderVersionLists, a_cancelled_token_ends_the_call_as_cancelled) {
  MirrorNetwork net;
  tervane_transfer::CancellationToken token;
  // Cancelled before the call starts, so the first fetch already ends it.
  token.cancel();
  // Fabric reports cancellation through a loader error and the other two through a plain fetch
  // error, so both conversions are covered.
  for (Loader loader : {Loader::Fabric, Loader::Forge, Loader::NeoForge}) {
    auto versions = loader_versions("1.20.1", *net.network, loader, net.endpoints, token);
    ASSERT_FALSE(versions.has_value());
    EXPECT_EQ(versions.error().kind(), ServiceError::Kind::Cancelled) << versions.error().message();
  }
}

TEST(LoaderVersionLists, forge_without_promotions_marks_nothing) {
  MirrorNetwork net({.forge_promotions = false});
  auto versions = loader_versions("1.21.4", *net.network, Loader::Forge, net.endpoints);
  ASSERT_TRUE(versions.has_value()) << versions.error().message();
  // The same three versions in the same order as with promotions; the difference is that 54.0.12
  // loses its mark.
  EXPECT_EQ(*versions, (Versions{{"54.1.0", false}, {"54.0.12", false}, {"54.0.0", false}}));
}

TEST(LoaderVersionLists, neoforge_for_1_20_1_needs_the_older_list) {
  MirrorNetwork net;
  // Removing the file makes the mirror answer 404 for the older list while the main list is still
  // served.
  std::filesystem::remove(net.mirror.root() / "neoforge-maven/api/maven/versions/releases/net/neoforged/forge");
  auto versions = loader_versions("1.20.1", *net.network, Loader::NeoForge, net.endpoints);
  ASSERT_FALSE(versions.has_value());
  // The address in the text is that of the older list, which shows that the main list was fetched
  // first and was not returned on its own.
  EXPECT_EQ(versions.error().message(),
            "could not reach the service: every source failed; " + net.mirror.base_url() +
                "/neoforge-maven/api/maven/versions/releases/net/neoforged/forge: HTTP 404");
}

TEST(LoaderVersionLists, a_source_chain_failure_fails_even_vanilla) {
  tervane_testkit::TempDir dir;
  // The store opens with this mirror rule, as the assertion below confirms; the failure appears
  // only when the chain is read.
  dir.write("settings.json", R"({"schema": 1, "mirrors": [{"official_prefix": "", "mirror_prefix": "x"}]})");
  auto store = settings::SettingsStore::open(dir.path());
  ASSERT_TRUE(store.has_value());
  auto transport = tervane_transfer::HttpTransport::create();
  ASSERT_TRUE(transport.has_value());
  network::Network network(std::make_shared<tervane_transfer::HttpTransport>(std::move(*transport)),
                           std::make_shared<settings::SharedSettings>(std::move(*store)), dir.path() / "partial");
  // Default endpoints are enough, because the call ends before any address is built.
  auto versions = loader_versions("1.21.4", network, Loader::Vanilla, Endpoints{});
  ASSERT_FALSE(versions.has_value());
  EXPECT_EQ(versions.error().kind(), ServiceError::Kind::Settings);
}

TEST(LoaderVersionLists, no_candidate_is_no_source) {
  MirrorNetwork net;
  // An empty candidate list gets its own message, distinct from "every source failed", which would
  // suggest that something had been tried.
  auto versions = loader::fetch_versions(net.network->fetcher(), {});
  ASSERT_FALSE(versions.has_value());
  EXPECT_EQ(versions.error().message(), "loader metadata unavailable: no source to fetch from");
}

}  // namespace
}  // namespace tervane_core::minecraft::versions
