/*
 * Drives load_release against a local mirror server and an empty temporary versions folder, then
 * checks the merged release, what is left on disk and what was asked of the network. The fixture
 * hands each test its own server, source chain and folder, and can plant a document where an
 * installation would have stored it. The Forge tests go on to spoil the kept jar or the digest the
 * mirror publishes. A second fixture places a front server ahead of the mirror, so that a bad
 * first answer has to be passed over for the next source.
 */
#include "tervane_core/launching/launcher/release.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/minecraft/catalog.hpp"
#include "tervane_core/minecraft/forge_install.hpp"
#include "tervane_core/minecraft/loader.hpp"
#include "tervane_core/minecraft/mirror_network_test_support.hpp"
#include "tervane_testkit/file_contents.hpp"

namespace tervane_core::launching::launcher {
namespace {

namespace fs = std::filesystem;
namespace tk = tervane_testkit;
using instances::InstanceRecord;
using instances::Loader;
using minecraft::testing::MirrorNetwork;

// The constructor creates no versions folder, and the first test relies on that to show that
// loading writes nothing.
class ReleaseLoading : public ::testing::Test {
 protected:
  explicit ReleaseLoading(MirrorNetwork::Mode mode = MirrorNetwork::Direct) : net({}, mode) {
    auto read = net.network->chain();
    EXPECT_TRUE(read.has_value());
    chain.emplace(std::move(*read));
  }

  fs::path versions() const { return dir.path() / "meta/versions"; }
  std::string game() const { return net.mirror.content().modern_release; }
  InstanceRecord record(Loader loader = Loader::Vanilla, std::optional<std::string> version = {}) const {
    InstanceRecord r;
    r.id = "g";
    r.game_version = game();
    r.loader = loader;
    r.loader_version = std::move(version);
    return r;
  }
  // Asks for the catalogue on each call, so tests that compare request counts take their first
  // count after the last use of it.
  tervane_minecraft::CatalogEntry entry() const {
    auto catalog = minecraft::catalog::fetch_catalog(net.network->fetcher(), *chain, net.endpoints);
    EXPECT_TRUE(catalog.has_value());
    return *catalog->get(game());
  }
  // Counts at the server, so an unchanged number before and after a load shows that the base
  // document came from disk.
  std::size_t document_requests() {
    return net.mirror.server().requests("/" + net.mirror.content().modern_document.path);
  }
  auto load(const InstanceRecord& r, const ReleaseSources& sources) {
    return load_release(net.network->fetcher(), *chain, r, sources);
  }
  // Writes to the path load_release looks up and does not check the text, so damaged documents can
  // be planted too. The stream is a temporary: it is flushed and closed at the end of the
  // statement, before a load can read the file.
  void store(const std::string& id, const std::string& text) const {
    fs::create_directories(versions() / id);
    std::ofstream(release_document_path(versions(), id)) << text;
  }

  // Declared before the chain because the constructor draws the chain from it; members are
  // destroyed in reverse, so it also outlives the chain.
  MirrorNetwork net;
  std::optional<tervane_transfer::SourceChain> chain;
  tk::TempDir dir;
};

TEST_F(ReleaseLoading, VanillaIsFetchedFromTheCatalogueAddressThenReadFromDisk) {
  auto release = load(record(), {versions(), entry()});
  ASSERT_TRUE(release) << release.error().message();
  EXPECT_EQ(release->id, game());
  EXPECT_EQ(release->main_class, "TinyGame");
  EXPECT_FALSE(fs::exists(versions()));  // fetched text is not written here

  store(game(), tk::file_contents(net.mirror.root() / net.mirror.content().modern_document.path));
  const std::size_t before = document_requests();
  // No catalogue entry is given, so a load that missed the stored file would fail for want of an
  // address instead of quietly fetching again.
  auto again = load(record(), {versions()});
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(again->main_class, "TinyGame");
  EXPECT_EQ(document_requests(), before);
}

TEST_F(ReleaseLoading, MissingWithoutAddressAndDamagedStoredDocumentFail) {
  auto missing = load(record(), {versions()});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "release manifest unavailable: " + game() + " is not installed and no download address is known");

  // This is well-formed JSON whose id has the wrong type. The entry is supplied as well, so the
  // failure shows that a damaged stored document is reported and not replaced by a fetched one.
  store(game(), "{\"id\": 5}");
  auto damaged = load(record(), {versions(), entry()});
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().kind(), LaunchServiceError::Kind::Release);
}

TEST_F(ReleaseLoading, NamesThatAreNotOnePathComponentNeverReachTheDisk) {
  store("1.21.4", "{}");
  // In the first four rows the game version is at fault. In the last it is a plain name with a
  // stored document, so the refusal has to come from the loader version that becomes part of the
  // release id.
  for (const auto& [version, loader] : std::vector<std::pair<std::string, std::optional<std::string>>>{
           {"../1.21.4", {}}, {"..", {}}, {"a/b", {}}, {"", {}}, {"1.21.4", "0.16/../../x"}}) {
    InstanceRecord r = record(loader ? Loader::Fabric : Loader::Vanilla, loader);
    r.game_version = version;
    auto release = load(r, {versions(), entry()});
    ASSERT_FALSE(release) << version;
    // Only the ending is compared, because the message starts with either the game version or the
    // release id, depending on which one was refused.
    EXPECT_TRUE(release.error().message().ends_with("cannot be used as a folder name")) << release.error().message();
    EXPECT_FALSE(release_present(versions(), r));
  }
  // A loader without a version gives no release id at all, which is reported in its own words and
  // not as a bad folder name.
  auto no_version = load(record(Loader::Fabric), {versions()});
  ASSERT_FALSE(no_version);
  EXPECT_EQ(no_version.error().message(), "the instance has no loader version");
}

TEST_F(ReleaseLoading, FabricProfileIsMergedOverTheBaseRelease) {
  const std::string version = net.mirror.content().fabric_versions[1];
  const InstanceRecord r = record(Loader::Fabric, version);
  const std::string id = *r.release_id();
  auto url = minecraft::loader::profile_url(Loader::Fabric, game(), version, net.endpoints);
  ASSERT_TRUE(url);

  // Having the base release's address is not enough for a loader game. The error names the merged
  // id, not the game version, so the reader learns which part is lacking.
  auto no_address = load(r, {versions(), entry()});
  ASSERT_FALSE(no_address);
  EXPECT_EQ(no_address.error().message(),
            "release manifest unavailable: " + id + " is not installed and no loader address is known");

  auto release = load(r, {versions(), entry(), *url});
  ASSERT_TRUE(release) << release.error().message();
  EXPECT_EQ(release->id, id);
  EXPECT_EQ(release->main_class, "TinyGame");
  EXPECT_GT(release->libraries.size(), 2u);  // the loader's two and the base release's
  // A successful load stores nothing, so the game still counts as absent until an installation has
  // written the merged document.
  EXPECT_FALSE(release_present(versions(), r));

  // Installed: only the merged document is stored, and it is enough without any address.
  store(id, tk::file_contents(net.mirror.root() / net.mirror.content().modern_document.path));
  // The base document's text stands in for a merged one here: the point is that a document under
  // the merged id is found, not what it holds.
  EXPECT_TRUE(release_present(versions(), r));
  EXPECT_FALSE(fs::exists(release_document_path(versions(), game())));
  const std::size_t before = document_requests();
  auto stored = load(r, {versions()});
  ASSERT_TRUE(stored) << stored.error().message();
  EXPECT_EQ(document_requests(), before);
}

TEST_F(ReleaseLoading, ForgeInstallerIsFetchedVerifiedAndItsDocumentMerged) {
  const InstanceRecord r = record(Loader::Forge, "54.0.12");
  const std::string id = *r.release_id();
  auto url = minecraft::forge_install::installer_url(Loader::Forge, game(), "54.0.12", net.endpoints);
  ASSERT_TRUE(url);

  // The base entry is passed to every load in this test because no merged document is ever stored,
  // so the base is needed each time. Only the loader address is withheld, and the explicit nullopt
  // keeps the endpoints in their place.
  auto no_address = load(r, {versions(), entry(), std::nullopt, net.endpoints});
  ASSERT_FALSE(no_address);
  EXPECT_EQ(no_address.error().message(),
            "release manifest unavailable: " + id + " is not installed and no loader address is known");

  auto release = load(r, {versions(), entry(), *url, net.endpoints});
  ASSERT_TRUE(release) << release.error().message();
  EXPECT_EQ(release->id, id);
  EXPECT_EQ(release->main_class, "TinyGame");
  const fs::path jar = minecraft::forge_install::installer_path(versions(), id);
  EXPECT_TRUE(fs::is_regular_file(jar));
  EXPECT_TRUE(minecraft::forge_install::check_installer(jar));

  // The kept jar serves the next launch without its address.
  auto again = load(r, {versions(), entry(), std::nullopt, net.endpoints});
  ASSERT_TRUE(again) << again.error().message();

  // A jar changed on disk after it was verified is checked against its repository again and
  // removed when it does not match.
  std::ofstream(jar, std::ios::binary | std::ios::trunc) << "not the installer";
  auto tampered = load(r, {versions(), entry(), std::nullopt, net.endpoints});
  ASSERT_FALSE(tampered);
  // The jar was present, so this is the Forge kind of error from checking it, not the missing
  // loader address reported at the start of the test.
  EXPECT_EQ(tampered.error().kind(), LaunchServiceError::Kind::Forge);
  EXPECT_FALSE(fs::exists(jar));
}

// An installer whose digest cannot be checked never stands at the installer's path, where a
// later launch would take it for one that was verified once.
TEST_F(ReleaseLoading, AnInstallerIsPublishedOnlyOnceItsDigestMatched) {
  const InstanceRecord r = record(Loader::Forge, "54.0.12");
  const std::string id = *r.release_id();
  auto url = minecraft::forge_install::installer_url(Loader::Forge, game(), "54.0.12", net.endpoints);
  ASSERT_TRUE(url);
  // Turns the installer's address into the digest file under the mirror's root. The extra 1 skips
  // the slash after the base: with a base of 20 characters the relative path starts at index 21. A
  // leading slash would make the right side absolute and discard the root.
  const fs::path digest = net.mirror.root() / (url->substr(net.mirror.base_url().size() + 1) + ".sha1");
  const std::string published = tk::file_contents(digest);
  const fs::path jar = minecraft::forge_install::installer_path(versions(), id);

  // The first round publishes a digest that does not match the jar, the second removes the digest
  // file. The order matters, since the message check after the loop needs the digest to be still
  // missing.
  for (const std::string& damaged : {std::string("0000000000000000000000000000000000000000\n"), std::string()}) {
    if (damaged.empty())
      fs::remove(digest);  // answered 404: no digest of any kind is offered
    else
      std::ofstream(digest, std::ios::trunc) << damaged;
    auto refused = load(r, {versions(), entry(), *url, net.endpoints});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), LaunchServiceError::Kind::Forge) << refused.error().message();
    EXPECT_FALSE(fs::exists(jar));
    // Nothing downloaded is left beside it either.
    EXPECT_TRUE(fs::is_empty(jar.parent_path())) << fs::directory_iterator(jar.parent_path())->path();
  }
  EXPECT_EQ(load(r, {versions(), entry(), *url, net.endpoints}).error().message(),
            "installer not verified: the repository publishes no digest for " + *url);

  // The same request succeeds once the digest is back, so the earlier refusals left nothing behind
  // that blocks a later launch.
  std::ofstream(digest, std::ios::trunc) << published;
  auto release = load(r, {versions(), entry(), *url, net.endpoints});
  ASSERT_TRUE(release) << release.error().message();
  EXPECT_TRUE(minecraft::forge_install::check_installer(jar));
}

class FrontedReleaseLoading : public ReleaseLoading {
 protected:
  FrontedReleaseLoading() : ReleaseLoading(MirrorNetwork::Front) {}
};

TEST_F(FrontedReleaseLoading, ACopyWithoutTheCataloguesSha1IsPassedOver) {
  const auto& published = net.mirror.content().modern_document;
  std::string altered = tk::file_contents(net.mirror.root() / published.path);
  // Both words have eight letters, so the altered copy keeps its length and stays valid JSON; the
  // SHA-1 is what gives it away.
  altered.replace(altered.find("TinyGame"), 8, "Tampered");
  const std::string document_path =
      "/version-meta" + published.url.substr(net.mirror.content().origins.version_meta.size());
  net.front.route("GET", document_path, tk::HttpResponse::ok(altered));
  tervane_minecraft::CatalogEntry e = entry();
  auto release = load(record(), {versions(), e});
  ASSERT_TRUE(release) << release.error().message();
  EXPECT_EQ(release->main_class, "TinyGame");

  // Forty hex digits have the form of a SHA-1 but match neither the front's copy nor the mirror's,
  // so both sources are refused and the error has to report them together.
  e.sha1 = std::string(40, 'a');
  auto refused = load(record(), {versions(), e});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message().starts_with("release manifest unavailable: every source failed; "));
  EXPECT_NE(refused.error().message().find("SHA-1 mismatch"), std::string::npos);
}

TEST_F(FrontedReleaseLoading, LoaderProfilesWithoutMainClassOrNotObjectsArePassedOver) {
  const std::string version = net.mirror.content().fabric_versions[1];
  const InstanceRecord r = record(Loader::Fabric, version);
  auto url = minecraft::loader::profile_url(Loader::Fabric, game(), version, net.endpoints);
  ASSERT_TRUE(url);
  // Nothing is added to the length here, unlike for the digest file above, because a route's path
  // keeps its leading slash.
  const std::string path = url->substr(net.front.base_url().size());
  // Each body is valid JSON, so it is refused for what it says as a profile and not for its
  // syntax. A main class of blanks counts as none.
  for (const auto& [body, reason] : std::vector<std::pair<std::string, std::string>>{
           {R"({"id":"x","mainClass":"  "})", "loader profile has no main class"},
           {R"({"id":"x"})", "loader profile has no main class"},
           {"[1]", "profile is not an object"}}) {
    net.front.route("GET", path, tk::HttpResponse::ok(body));
    auto release = load(r, {versions(), entry(), *url});
    ASSERT_TRUE(release) << release.error().message();  // the mirror's copy is the second candidate
    EXPECT_EQ(release->id, *r.release_id());
  }
  // With no second source the refusal is what the user reads.
  net.front.route("GET", "/other", tk::HttpResponse::ok(R"({"mainClass":""})"));
  auto only = load(r, {versions(), entry(), net.front.base_url() + "/other"});
  ASSERT_FALSE(only);
  EXPECT_NE(only.error().message().find(": unexpected loader answer: loader profile has no main class"),
            std::string::npos)
      << only.error().message();
}

}  // namespace
}  // namespace tervane_core::launching::launcher
