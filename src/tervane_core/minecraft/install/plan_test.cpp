/*
 * Builds plans from a hand-made release and checks the requests, without downloading anything.
 * Fixture holds one file of each kind that build handles; a test changes the field it is about,
 * calls build and compares ids, addresses, paths or the error text. One test replaces the
 * fixture's release and launch plan with decoded manifests, to cover how the release model and the
 * plan work together. The last one works in a temporary folder, because virtual_assets_directory
 * reads a file.
 */
#include "tervane_core/minecraft/install/plan.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::minecraft::install {
namespace {

namespace fs = std::filesystem;
using tervane_minecraft::release::DownloadDescriptor;

// Forty hex digits, the length of a SHA-1, so these pass as real checksums; the letter shows which
// file a digest came from.
const std::string sha_a(40, 'a');
const std::string sha_c(40, 'c');

struct Fixture {
  // These paths are compared as text and need not exist, since build does not touch the disk.
  tervane_minecraft::LaunchDirectories dirs{"/d/libraries", "/d/versions", "/d/assets", "/d/natives", "/d/game"};
  tervane_minecraft::release::ReleaseManifest release;
  tervane_minecraft::LaunchPlan launch;

  Fixture() {
    release.id = launch.id = "1.0";
    // One download for each branch of the kind choice: a file below versions, a plain library, and
    // an archive that is also listed in natives below. The library's checksum is malformed and its
    // size zero, so its request must carry neither.
    launch.required_downloads = {
        {dirs.versions / "1.0" / "1.0.jar", {"https://h/client.jar", sha_c, 10, {}}},
        {dirs.libraries / "a" / "b.jar", {"https://h/a/b.jar", "INVALID", 0, {}}},
        {dirs.libraries / "n" / "n.jar", {"https://h/n/n.jar", sha_a, 5, {}}},
    };
    launch.natives = {{dirs.libraries / "n" / "n.jar", {"META-INF/"}, {}}};
    // Has no checksum, so there is no key to look it up by in the cache.
    tervane_minecraft::release::LoggingConfiguration client;
    client.file.id = "conf/client.xml";
    client.file.download.url = "https://h/log.xml";
    client.file.download.size = 3;
    launch.logging.emplace();
    launch.logging->emplace("client", std::move(client));
    // The address contains the checksum, which is the condition for the plan to use it.
    launch.asset_index = tervane_minecraft::release::AssetCatalog{"17", "https://h/" + sha_a + "/17.json", sha_a, 0, 0};
  }

  std::expected<InstallationPlan, InstallError> build(std::optional<fs::path> cache = std::nullopt) const {
    auto chain = tervane_transfer::SourceChain::create({std::make_shared<tervane_transfer::OfficialSource>()});
    // The asset base lacks its final slash, so the object address checked below also shows that
    // build adds it.
    return InstallationPlan::build(release, launch, dirs, *chain, std::move(cache), "https://assets.test");
  }
};

TEST(InstallationPlan, orders_kinds_ids_and_checks_as_the_release_gives_them) {
  Fixture f;
  auto plan = f.build("/cache");
  ASSERT_TRUE(plan.has_value()) << plan.error().message();
  std::vector<std::pair<std::string, ArtifactKind>> ids;
  for (const auto& artifact : plan->artifacts) ids.emplace_back(artifact.request.id, artifact.kind);
  // The numbers count across kinds, while the catalogue is named after its own id, 17.
  EXPECT_EQ(ids, (std::vector<std::pair<std::string, ArtifactKind>>{{"client:0", ArtifactKind::Client},
                                                                    {"library:1", ArtifactKind::Library},
                                                                    {"native:2", ArtifactKind::Native},
                                                                    {"logging:3", ArtifactKind::Logging},
                                                                    {"catalog:17", ArtifactKind::AssetCatalog}}));
  const auto& a = plan->artifacts;
  // The client is cached by checksum and the library by its path, which is why the library has a
  // candidate despite its unusable checksum.
  EXPECT_EQ(a[0].request.cache_candidates, std::vector<fs::path>{fs::path("/cache/content") / sha_c});
  EXPECT_EQ(a[1].request.cache_candidates, std::vector<fs::path>{"/cache/libraries/a/b.jar"});
  EXPECT_FALSE(a[1].request.expected_size.has_value());
  EXPECT_FALSE(a[1].request.expected_digest.has_value());
  EXPECT_TRUE(a[3].request.cache_candidates.empty());
  EXPECT_EQ(a[3].request.destination, fs::path("/d/assets/log_configs/conf/client.xml"));
  EXPECT_EQ(a[4].request.destination, fs::path("/d/assets/indexes/17.json"));
  EXPECT_FALSE(a[4].request.reuse_existing);
  EXPECT_EQ(a[4].request.expected_digest->hex, sha_a);  // the address holds it
  EXPECT_TRUE(a[4].request.cache_candidates.empty());
  EXPECT_EQ(plan->manifest_path, fs::path("/d/versions/1.0/1.0.json"));
  ASSERT_EQ(plan->native_bundles.size(), 1u);
  EXPECT_EQ(plan->native_bundles[0].exclusions, std::vector<std::string>{"META-INF/"});
  EXPECT_EQ(plan->asset_index_id, "17");

  // Two names share one hash, so a single download must come out. The size of zero must survive as
  // an expected size, unlike the library's zero above, which means unknown.
  auto index = AssetIndex::decode_json(R"({"objects": {"a": {"hash": ")" + sha_c + R"(", "size": 0},
                                           "b": {"hash": ")" +
                                       sha_c + R"(", "size": 0}}})");
  auto objects = plan->asset_artifacts(*index);
  ASSERT_EQ(objects->size(), 1u);
  EXPECT_EQ((*objects)[0].request.id, "asset:" + sha_c);
  EXPECT_EQ((*objects)[0].request.sources, std::vector<std::string>{"https://assets.test/cc/" + sha_c});
  EXPECT_EQ((*objects)[0].request.expected_size, 0u);
  EXPECT_EQ((*objects)[0].request.cache_candidates,
            std::vector<fs::path>{fs::path("/cache/assets/objects/cc") / sha_c});
}

TEST(InstallationPlan, a_plain_http_address_without_checksum_is_asked_for_over_https) {
  Fixture f;
  // Entry 1 has no usable checksum, so its address must change to https. Entry 2 has one, so plain
  // http stays as it is.
  f.launch.required_downloads[1].download.url = "http://files.test/old/lib.jar";
  f.launch.required_downloads[2].download.url = "http://files.test/n.jar";  // checked by its SHA-1
  auto plan = f.build();
  ASSERT_TRUE(plan.has_value()) << plan.error().message();
  EXPECT_EQ(plan->artifacts[1].request.sources, std::vector<std::string>{"https://files.test/old/lib.jar"});
  EXPECT_EQ(plan->artifacts[2].request.sources, std::vector<std::string>{"http://files.test/n.jar"});
  // A scheme that is neither https nor http has no https form to fall back on, so the build fails.
  f.launch.required_downloads[1].download.url = "file:///etc/passwd";
  EXPECT_EQ(f.build().error().message(),
            "invalid installation plan: download library:1 has an address that is neither https nor checked http: "
            "file:///etc/passwd");
}

// The release model takes the address off a plain-http file without a checksum (such a file may
// be installed already); the plan still has to place it, and asks for it over https.
TEST(InstallationPlan, a_release_library_on_plain_http_without_checksum_is_planned_over_https) {
  // Two ways to end up with an unchecked http address: a repository base, where the file path
  // follows from the name g:a:1 as g/a/1/a-1.jar, and a full address whose checksum is not usable.
  // Both must give the same request.
  const char* const documents[] = {
      R"({"id": "1.0", "mainClass": "M", "libraries": [{"name": "g:a:1", "url": "http://maven.test/"}]})",
      R"({"id": "1.0", "mainClass": "M", "libraries": [{"name": "g:a:1",
          "downloads": {"artifact": {"url": "http://maven.test/g/a/1/a-1.jar", "sha1": "invalid"}}}]})",
  };
  for (const char* document : documents) {
    Fixture f;
    auto release = tervane_minecraft::release::ReleaseManifest::decode_json(document);
    ASSERT_TRUE(release.has_value()) << document;
    // The launch plan comes from the release model itself, so this covers the address it sets
    // aside and build puts back.
    auto launch =
        release->build_launch_plan(tervane_minecraft::LaunchContext(tervane_minecraft::HostProfile::current(), f.dirs));
    ASSERT_TRUE(launch.has_value()) << launch.error().message();
    f.release = *release;
    f.launch = *launch;
    auto plan = f.build();
    ASSERT_TRUE(plan.has_value()) << document << ": " << plan.error().message();
    // The decoded documents replace the fixture's content, so there is no client, logging file or
    // catalogue, and the library gets number 0.
    ASSERT_EQ(plan->artifacts.size(), 1u);
    EXPECT_EQ(plan->artifacts[0].request.id, "library:0");
    EXPECT_EQ(plan->artifacts[0].request.sources, std::vector<std::string>{"https://maven.test/g/a/1/a-1.jar"});
    EXPECT_EQ(plan->artifacts[0].request.destination, fs::path("/d/libraries/g/a/1/a-1.jar"));
    EXPECT_FALSE(plan->artifacts[0].request.expected_digest.has_value());
  }
}

TEST(InstallationPlan, refuses_names_and_paths_that_leave_their_folder) {
  // Each change spoils one thing in an otherwise valid fixture. The messages leave out the common
  // prefix, which the loop adds.
  struct Case {
    std::function<void(Fixture&)> change;
    std::string message;
  };
  // The ../x case sets both identities, or the mismatch check would answer first. The last path
  // starts with the libraries folder as text and is caught by the dots left after that folder is
  // removed.
  const Case cases[] = {
      {[](Fixture& f) { f.launch.id = "2.0"; }, "release identity 1.0 does not match launch identity 2.0"},
      {[](Fixture& f) { f.release.id = f.launch.id = "../x"; },
       "unsafe release identity \"../x\": path must contain only normal relative components"},
      {[](Fixture& f) { f.launch.logging->at("client").file.id = "../../x"; },
       "unsafe logging file identity \"../../x\": path must contain only normal relative components"},
      {[](Fixture& f) { f.launch.asset_index->id = "a/b"; },
       "unsafe asset catalog identity \"a/b\": must contain exactly one path component"},
      {[](Fixture& f) { f.launch.required_downloads[1].download.url = ""; },
       "download library:1 has no usable source URL"},
      {[](Fixture& f) { f.launch.required_downloads[1].path = "/etc/cron.d/x"; },
       "download library:1 lies outside /d/libraries: /etc/cron.d/x"},
      {[](Fixture& f) { f.launch.required_downloads[1].path = "/d/libraries/../versions/x.jar"; },
       "unsafe path \"../versions/x.jar\" of download library:1: path must contain only normal relative components"},
  };
  for (const auto& c : cases) {
    Fixture f;
    c.change(f);
    auto plan = f.build();
    ASSERT_FALSE(plan.has_value()) << c.message;
    EXPECT_EQ(plan.error().message(), "invalid installation plan: " + c.message);
  }
}

TEST(InstallationPlan, virtual_assets_directory_follows_the_downloaded_catalogue) {
  tervane_testkit::TempDir dir;
  Fixture f;
  // Must be set before build, because the plan takes its own copy of the directories.
  f.dirs.assets = dir.path();
  auto plan = f.build();
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->virtual_assets_directory(), std::nullopt);  // missing
  fs::create_directories(dir.path() / "indexes");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next line reads it.
  std::ofstream(dir.path() / "indexes" / "17.json") << R"({"map_to_resources": true})";
  EXPECT_EQ(plan->virtual_assets_directory(), dir.path() / "virtual" / "17");
  // Opening the file again truncates it, which leaves a catalogue that exists but cannot be
  // decoded. The same plan now gives none, so the answer is read anew on each call.
  std::ofstream(dir.path() / "indexes" / "17.json") << "{broken";
  EXPECT_EQ(plan->virtual_assets_directory(), std::nullopt);
}

}  // namespace
}  // namespace tervane_core::minecraft::install
