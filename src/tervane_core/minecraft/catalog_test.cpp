/*
 * Runs the two fetch functions over HTTP against a mirror that `MirrorNetwork` provides. Some
 * tests add a front server that the source chain asks before the mirror; they make it serve
 * altered or broken answers and look at whether the mirror's copy is used instead. Where every
 * source fails, the recorded failures are compared in the order in which the sources were asked.
 * The cancelled fetch is judged by the mirror's request count.
 */
#include "tervane_core/minecraft/catalog.hpp"

#include <gtest/gtest.h>

#include "tervane_core/minecraft/mirror_network_test_support.hpp"
#include "tervane_testkit/file_contents.hpp"

namespace tervane_core::minecraft::catalog {
namespace {

using testing::MirrorNetwork;
namespace tk = tervane_testkit;

TEST(CatalogFetch, reads_the_catalogue_and_a_release_checked_against_its_sha1) {
  MirrorNetwork net;
  auto chain = net.network->chain();
  ASSERT_TRUE(chain.has_value());
  auto catalog = fetch_catalog(net.network->fetcher(), *chain, net.endpoints);
  ASSERT_TRUE(catalog.has_value()) << catalog.error().message();
  ASSERT_EQ(catalog->entries.size(), 2u);
  ASSERT_NE(catalog->latest_release_entry(), nullptr);
  EXPECT_EQ(catalog->latest_release_entry()->id, "1.21.4");

  // The mirror's releases plan for this host: the modern one puts its natives on the class path,
  // the old one unpacks its natives jar.
  const tervane_minecraft::LaunchDirectories folders{"/l", "/v", "/a", "/n", "/g"};
  // For each release, the number of required downloads and the number of natives archives to
  // unpack: 5 and 0 for the modern one, 3 and 1 for the old one.
  const std::pair<std::string, std::pair<std::size_t, std::size_t>> releases[] = {{"1.21.4", {5, 0}},
                                                                                  {"1.12.2", {3, 1}}};
  for (const auto& [id, counts] : releases) {
    auto release = fetch_release(net.network->fetcher(), *chain, *catalog->get(id));
    ASSERT_TRUE(release.has_value()) << release.error().message();
    EXPECT_EQ(release->manifest.id, id);
    const auto& published = id == "1.21.4" ? net.mirror.content().modern_document : net.mirror.content().old_document;
    // Compared with the file the mirror serves, which shows that the text is kept as published and
    // not written anew from the manifest.
    EXPECT_EQ(release->text, tk::file_contents(net.mirror.root() / published.path));

    auto context = tervane_minecraft::LaunchContext(tervane_minecraft::HostProfile::current(), folders)
                       .with_value("auth_player_name", "Steve")
                       .with_value("auth_uuid", "0")
                       .with_value("auth_access_token", "0")
                       .with_value("user_type", "msa")
                       .with_value("version_type", "release");
    auto plan = release->manifest.build_launch_plan(context);
    ASSERT_TRUE(plan.has_value()) << id << ": " << plan.error().message();
    EXPECT_EQ(plan->required_downloads.size(), counts.first) << id;
    EXPECT_EQ(plan->natives.size(), counts.second) << id;
    // Each download of the plan has to carry a SHA-1.
    for (const auto& required : plan->required_downloads) EXPECT_TRUE(required.download.expected_sha1().has_value());
    EXPECT_TRUE(plan->asset_index.has_value());
  }
}

TEST(CatalogFetch, a_cancelled_token_stops_before_any_source) {
  MirrorNetwork net;
  auto chain = net.network->chain();
  ASSERT_TRUE(chain.has_value());
  tervane_transfer::CancellationToken token;
  token.cancel();
  auto catalog = fetch_catalog(net.network->fetcher(), *chain, net.endpoints, token);
  ASSERT_FALSE(catalog.has_value());
  EXPECT_EQ(catalog.error().kind(), network::FetchError::Kind::Cancelled);
  // A count of 0 shows that the token was looked at before the first request, not after an answer
  // came in.
  EXPECT_EQ(net.mirror.server().requests("/version-meta/mc/game/version_manifest_v2.json"), 0u);
}

TEST(CatalogFetch, a_release_copy_with_another_sha1_is_passed_over) {
  MirrorNetwork net({}, MirrorNetwork::Front);
  const auto& published = net.mirror.content().modern_document;
  // The first source serves a well-formed release that is not the published one.
  std::string altered = tk::file_contents(net.mirror.root() / published.path);
  // Both words have 8 characters and the document still reads as a release, so the SHA-1 is what
  // tells the copies apart. `replace` throws if the word is not found, so the test cannot go on
  // with an unaltered copy.
  altered.replace(altered.find("TinyGame"), 8, "Tampered");
  // The handler answers any GET path with the altered text. It holds `altered` by reference, so
  // the string has to live as long as requests can arrive.
  net.front.route_prefix("GET", "/", [&](const tk::HttpRequest&) { return tk::HttpResponse::ok(altered); });
  auto chain = net.network->chain();
  ASSERT_TRUE(chain.has_value());

  // The entry's address is the front server's: the origin at the start of the published address is
  // cut off and the front's own base takes its place, with the rest of the path unchanged.
  tervane_minecraft::CatalogEntry entry{
      "1.21.4", "",
      net.front.base_url() + "/version-meta" + published.url.substr(net.mirror.content().origins.version_meta.size()),
      published.sha1, tervane_minecraft::CatalogEntry::Kind::Release};
  auto release = fetch_release(net.network->fetcher(), *chain, entry);
  ASSERT_TRUE(release.has_value()) << release.error().message();
  // The front's copy would give "Tampered", so this name shows that the mirror's copy was taken.
  EXPECT_EQ(release->manifest.main_class, "TinyGame");

  // A checksum no copy has fails every candidate, each with the mismatch.
  entry.sha1 = std::string(40, 'A');
  auto refused = fetch_release(net.network->fetcher(), *chain, entry);
  ASSERT_FALSE(refused.has_value());
  const auto& failures = refused.error().failures();
  // One failure for the front and one for the mirror, in the order they were asked.
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].source, entry.url);
  EXPECT_TRUE(failures[0].message.starts_with("SHA-1 mismatch: expected " + std::string(40, 'a') + ", got "))
      << failures[0].message;
  // The mirror's copy is the published one, so its digest is known and the whole message can be
  // compared; for the altered copy above just the start is.
  EXPECT_EQ(failures[1].message, "SHA-1 mismatch: expected " + std::string(40, 'a') + ", got " + published.sha1);

  // Without a checksum in the catalogue the first copy that reads as a release is taken.
  entry.sha1.reset();
  // The front's altered copy reads as a release and nothing is left to contradict it, so it wins
  // by being first.
  EXPECT_EQ(fetch_release(net.network->fetcher(), *chain, entry)->manifest.main_class, "Tampered");
}

TEST(CatalogFetch, a_catalogue_that_is_not_text_or_not_a_catalogue_fails_its_candidate) {
  MirrorNetwork net({}, MirrorNetwork::Front);
  // The byte 0xff cannot occur in UTF-8. The front's answer fails and the mirror's catalogue, with
  // its two entries, is used.
  net.front.route("GET", "/version-meta/mc/game/version_manifest_v2.json",
                  tk::HttpResponse::ok(std::string("{\"versions\": [\"\xff\"]}")));
  auto chain = net.network->chain();
  ASSERT_TRUE(chain.has_value());
  auto catalog = fetch_catalog(net.network->fetcher(), *chain, net.endpoints);
  ASSERT_TRUE(catalog.has_value()) << catalog.error().message();
  EXPECT_EQ(catalog->entries.size(), 2u);

  // From here the mirror fails as well, but for another reason: `{}` is valid text and no
  // catalogue.
  net.mirror.server().route("GET", "/version-meta/mc/game/version_manifest_v2.json", tk::HttpResponse::ok("{}"));
  auto failed = fetch_catalog(net.network->fetcher(), *chain, net.endpoints);
  ASSERT_FALSE(failed.has_value());
  // The message lists each source with its own reason, separated by "; ". The bad byte lies at
  // index 15, after the 15 characters of `{"versions": ["`.
  EXPECT_EQ(failed.error().message(), "every source failed; " + catalog_url(net.endpoints) +
                                          ": invalid utf-8 sequence from index 15; " + net.mirror.base_url() +
                                          "/version-meta/mc/game/version_manifest_v2.json: invalid version catalog: "
                                          "missing versions list");
}

}  // namespace
}  // namespace tervane_core::minecraft::catalog
