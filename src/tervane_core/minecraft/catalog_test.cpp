#include "tervane_core/minecraft/catalog.hpp"

#include <gtest/gtest.h>

#include "tervane_core/minecraft/mirror_network_test.hpp"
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

  for (const std::string id : {"1.21.4", "1.12.2"}) {
    auto release = fetch_release(net.network->fetcher(), *chain, *catalog->get(id));
    ASSERT_TRUE(release.has_value()) << release.error().message();
    EXPECT_EQ(release->manifest.id, id);
    const auto& published = id == "1.21.4" ? net.mirror.content().modern_document : net.mirror.content().old_document;
    EXPECT_EQ(release->text, tk::file_contents(net.mirror.root() / published.path));
  }
}

TEST(CatalogFetch, a_release_copy_with_another_sha1_is_passed_over) {
  MirrorNetwork net({}, MirrorNetwork::Front);
  const auto& published = net.mirror.content().modern_document;
  // The first source serves a well-formed release that is not the published one.
  std::string altered = tk::file_contents(net.mirror.root() / published.path);
  altered.replace(altered.find("TinyGame"), 8, "Tampered");
  net.front.route_prefix("GET", "/", [&](const tk::HttpRequest&) { return tk::HttpResponse::ok(altered); });
  auto chain = net.network->chain();
  ASSERT_TRUE(chain.has_value());

  tervane_minecraft::CatalogEntry entry{"1.21.4", "", net.front.base_url() + "/version-meta" +
                                                          published.url.substr(net.mirror.content().origins.version_meta.size()),
                                        published.sha1, tervane_minecraft::CatalogEntry::Kind::Release};
  auto release = fetch_release(net.network->fetcher(), *chain, entry);
  ASSERT_TRUE(release.has_value()) << release.error().message();
  EXPECT_EQ(release->manifest.main_class, "TinyGame");

  // A checksum no copy has fails every candidate, each with the mismatch.
  entry.sha1 = std::string(40, 'A');
  auto refused = fetch_release(net.network->fetcher(), *chain, entry);
  ASSERT_FALSE(refused.has_value());
  const auto& failures = refused.error().failures();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].source, entry.url);
  EXPECT_TRUE(failures[0].message.starts_with("SHA-1 mismatch: expected " + std::string(40, 'a') + ", got "))
      << failures[0].message;
  EXPECT_EQ(failures[1].message, "SHA-1 mismatch: expected " + std::string(40, 'a') + ", got " + published.sha1);

  // Without a checksum in the catalogue the first copy that reads as a release is taken.
  entry.sha1.reset();
  EXPECT_EQ(fetch_release(net.network->fetcher(), *chain, entry)->manifest.main_class, "Tampered");
}

TEST(CatalogFetch, a_catalogue_that_is_not_text_or_not_a_catalogue_fails_its_candidate) {
  MirrorNetwork net({}, MirrorNetwork::Front);
  net.front.route("GET", "/version-meta/mc/game/version_manifest_v2.json",
                  tk::HttpResponse::ok(std::string("{\"versions\": [\"\xff\"]}")));
  auto chain = net.network->chain();
  ASSERT_TRUE(chain.has_value());
  auto catalog = fetch_catalog(net.network->fetcher(), *chain, net.endpoints);
  ASSERT_TRUE(catalog.has_value()) << catalog.error().message();
  EXPECT_EQ(catalog->entries.size(), 2u);

  net.mirror.server().route("GET", "/version-meta/mc/game/version_manifest_v2.json", tk::HttpResponse::ok("{}"));
  auto failed = fetch_catalog(net.network->fetcher(), *chain, net.endpoints);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "every source failed; " + catalog_url(net.endpoints) +
                                          ": invalid utf-8 sequence from index 15; " + net.mirror.base_url() +
                                          "/version-meta/mc/game/version_manifest_v2.json: invalid version catalog: "
                                          "missing versions list");
}

}  // namespace
}  // namespace tervane_core::minecraft::catalog
