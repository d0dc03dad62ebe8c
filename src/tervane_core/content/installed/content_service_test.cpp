/*
 * Tests source lookup, hashing, recognition and translation of the content service against
 * in-memory catalogues. The usual path is to write files into a temporary game folder, list them
 * with hashed_content(), then pass them to recognize() and compare both its answer and the calls
 * the catalogue counted. A catalogue must be filled before recognition, because answers, also
 * negative ones, are stored in the recognition cache. Expiry is driven by a manual clock, so no
 * test waits.
 */
#include "tervane_core/content/installed/content_service.hpp"

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include "tervane_core/content/installed/fake_source_test_support.hpp"
#include "tervane_core/content/installed/fingerprint.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::content::installed {
namespace {

namespace fs = std::filesystem;
using plugins::PluginHost;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::Plugin;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::PluginResult;

// A catalogue that knows some files by SHA-1 (or by fingerprint) and counts what it is asked.
class Catalogue final : public testing::FakeSource {
 public:
  // The flag decides which key the source declares it needs: Murmur2 fingerprints instead of
  // SHA-1. The maps below must then be keyed the same way.
  Catalogue(const std::string& id, api::Catalog catalog, bool by_fingerprint = false)
      : testing::FakeSource(id, id, catalog, by_fingerprint ? api::FingerprintKind::Murmur2 : api::FingerprintKind::Sha1) {}

  PluginResult<api::VersionsByKey> identify(HostContext&, const std::vector<api::FileIdentity>& files) const override {
    std::lock_guard lock(mutex);
    ++identify_calls;
    // Cleared on each call, so `asked` holds the keys of the latest call alone, while
    // identify_calls keeps adding up.
    asked.clear();
    for (const auto& file : files) asked.push_back(file.key);
    // Tested before `failing`, so when both flags are set the invalid answer wins over the network
    // failure.
    if (refusing) return std::unexpected(PluginError::invalid("bad answer"));
    if (failing) return std::unexpected(PluginError::network_failure("HTTP 503"));
    // A file the catalogue does not know is left out of the map; it is not an error. That gap is
    // what lets the service go on to the next source.
    api::VersionsByKey out;
    for (const auto& file : files)
      if (auto found = known.find(file.key); found != known.end()) out[file.key] = found->second;
    return out;
  }
  PluginResult<api::VersionsByKey> latest_for(HostContext&, const std::vector<api::FileIdentity>& files,
                                              const std::string& game,
                                              const std::optional<std::string>& loader) const override {
    std::lock_guard lock(mutex);
    ++latest_calls;
    latest_asked.clear();
    for (const auto& file : files) latest_asked.push_back(file.key);
    // Joins the target into one text for easy comparison, for example "1.20.1/fabric", or
    // "1.20.1/none" when no loader is given.
    last_target = game + "/" + loader.value_or("none");
    if (failing) return std::unexpected(PluginError::network_failure("HTTP 503"));
    api::VersionsByKey out;
    for (const auto& file : files)
      if (auto found = newer.find(file.key); found != newer.end()) out[file.key] = found->second;
    return out;
  }
  PluginResult<std::vector<api::ProjectSummary>> project_summaries(HostContext&,
                                                                   const std::vector<std::string>& ids) const override {
    std::lock_guard lock(mutex);
    ++summary_calls;
    if (failing) return std::unexpected(PluginError::network_failure("HTTP 503"));
    std::vector<api::ProjectSummary> out;
    // Any id gets a summary, so a summary missing from a result was never asked for or came from a
    // failed call.
    for (const auto& id : ids) {
      api::ProjectSummary summary;
      summary.id = id;
      summary.title = "Title of " + id;
      out.push_back(summary);
    }
    return out;
  }

  static api::Version version(const std::string& project, const std::string& id,
                              std::optional<std::string> file_sha1 = {}) {
    api::Version out;
    out.id = id;
    out.project_id = project;
    // Without a SHA-1 the version carries no files at all, so it cannot be matched to an installed
    // file by hash.
    if (file_sha1)
      out.files.push_back({.url = "https://x/f.jar", .filename = "f.jar", .sha1 = file_sha1, .download_page = {}});
    return out;
  }

  // Mutable because the overrides are const yet must lock and count. The two flags are atomic
  // since tests flip them without taking this lock.
  mutable std::mutex mutex;
  std::map<std::string, api::Version> known;  // by the key the source is given
  std::map<std::string, api::Version> newer;
  std::atomic<bool> failing = false;
  std::atomic<bool> refusing = false;  // an error that stops the plug-in
  mutable int identify_calls = 0;
  mutable int latest_calls = 0;
  mutable int summary_calls = 0;
  mutable std::vector<std::string> asked;
  mutable std::vector<std::string> latest_asked;
  mutable std::string last_target;
};

// Gives each test its own data folder, registry, settings and clock. A Content made here keeps
// references to the registry and the clock, so it must not outlive the fixture.
class ContentService : public ::testing::Test {
 protected:
  // Declared first and so destroyed last, after the members that were opened on paths inside it.
  tervane_testkit::TempDir dir;
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 8});
  std::shared_ptr<Catalogue> first = std::make_shared<Catalogue>("test.first", api::Catalog::Modrinth);
  std::shared_ptr<Catalogue> second = std::make_shared<Catalogue>("test.second", api::Catalog::CurseForge);
  std::shared_ptr<settings::SharedSettings> settings =
      std::make_shared<settings::SharedSettings>(*settings::SettingsStore::open(dir.path() / "data"));
  // Stands still until a test calls advance(), so answers stored in one test stay fresh unless the
  // test moves time itself.
  ManualClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000))};
  std::unique_ptr<instances::Instances> registry =
      std::make_unique<instances::Instances>(*instances::InstanceStore::open(storage::Layout(dir.path() / "data")));

  // A plug-in without an entry in `states` counts as enabled. Calling this twice in one test
  // replaces `host`, but the earlier Content keeps its own shared pointer; both use the same data
  // folder and therefore the same cache path.
  Content make(std::vector<std::shared_ptr<const Plugin>> plugins,
               std::map<std::string, tervane_plugin_api::plugin::PluginState> states = {}) {
    host = PluginHost::make(std::move(plugins), std::move(states), pool);
    host->set_locale("en");
    return Content(
        {.plugins = host, .root = dir.path() / "data", .instances = *registry, .settings = settings, .clock = clock});
  }

  // Fixed to the instance id "g", which tests must pass to the service to see files written by
  // mod().
  fs::path game() const { return dir.path() / "data" / "profiles" / "g" / "game"; }

  // A mod file and its SHA-1.
  std::string mod(const std::string& name, const std::string& bytes) {
    // An existing file of that name is written first and hashed afterwards from disk, so the
    // returned key is that of the bytes the service will read.
    dir.write(game() / "mods" / name, bytes);
    return items::sha1_hex(game() / "mods" / name).value();
  }

  // The pointers refer into `files`, so that vector must outlive them and must not grow or be
  // reassigned meanwhile.
  static std::vector<const HashedFile*> pointers(const std::vector<HashedFile>& files) {
    std::vector<const HashedFile*> out;
    for (const auto& file : files) out.push_back(&file);
    return out;
  }

  // The record that supplies the target for newest versions; its loader reaches the catalogue as
  // the text "fabric".
  static instances::InstanceRecord fabric_game() {
    instances::InstanceRecord record;
    record.id = "g";
    record.game_version = "1.20.1";
    record.loader = instances::Loader::Fabric;
    return record;
  }

  std::shared_ptr<PluginHost> host;
};

TEST_F(ContentService, ReachesOnlyTheNamedEnabledSource) {
  auto content = make({first, second});
  const auto sources = content.content_sources();
  ASSERT_EQ(sources.size(), 2U);
  EXPECT_EQ(sources[0], (ContentSourceInfo{"test.first", "test.first", Catalog::Modrinth}));
  EXPECT_EQ(sources[1].catalog, Catalog::CurseForge);
  EXPECT_EQ(content.content_client("test.second")->id(), "test.second");
  // An unknown id fails even though two other sources are enabled: there is no fallback.
  EXPECT_EQ(content.content_client("nobody").error().message(), "no content source is available");

  // Switching a source off gives the same message as an unknown id, and it also vanishes from the
  // list.
  auto switched_off = make({first, second}, {{"test.second", {.enabled = false, .values = {}}}});
  EXPECT_EQ(switched_off.content_client("test.second").error().message(), "no content source is available");
  EXPECT_EQ(switched_off.content_sources().size(), 1U);
}

TEST_F(ContentService, NamesASourceTheHostStopped) {
  auto content = make({first});
  const std::string a = mod("a.jar", "a");
  first->refusing = true;
  auto files = content.hashed_content("g", ProjectKind::mod).value();
  const auto seen = content.recognize(pointers(files), std::nullopt, CachePolicy::Fresh);
  // The first recognition is what triggers the stop: the invalid answer is reported once here, and
  // the lookups below then find the source stopped.
  ASSERT_EQ(seen.failures.size(), 1U);
  EXPECT_EQ(content.content_client("test.first").error().message(),
            "could not reach the service: test.first stopped: bad answer");
  // With its only source stopped, recognition reports the bare reason, without the "could not
  // reach the service" prefix that content_client() adds.
  const auto later = content.recognize(pointers(files), std::nullopt, CachePolicy::Fresh);
  EXPECT_EQ(later.failures, std::vector<std::string>{"test.first stopped: bad answer"});
  EXPECT_TRUE(later.recognized.empty());
}

TEST_F(ContentService, ReadsTheTranslationPreferencesAndDropsTranslationsWhileOff) {
  auto content = make({first});
  EXPECT_EQ(content.translation_preferences(), settings->snapshot().preferences.translation);
  // Off by default: nothing is asked and nothing reaches the caller.
  ASSERT_FALSE(content.translation_preferences().enabled);
  // make() supplies neither translations nor a network, so both calls end at the check for those
  // parts and yield an empty map and Disabled.
  EXPECT_TRUE(content.translate_summaries("test.first", {{"p", "A mod"}}).empty());
  EXPECT_EQ(content.translate_body("test.first", "p", "text", TextFormat::Markdown).error(),
            translation::TranslationError::disabled());
}

TEST_F(ContentService, HashesTheFolderInListingOrder) {
  auto content = make({first});
  const std::string a = mod("a.jar", "a");
  // A resource pack may be a plain folder. It is listed as one item, but there is no single file
  // to hash, so its SHA-1 stays empty.
  dir.write(game() / "resourcepacks" / "Folder" / "pack.mcmeta", "{}");
  auto files = content.hashed_content("g", ProjectKind::mod);
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 1U);
  EXPECT_EQ((*files)[0].sha1, a);
  EXPECT_EQ((*files)[0].path, game() / "mods" / "a.jar");
  auto packs = content.hashed_content("g", ProjectKind::resource_pack);
  ASSERT_EQ(packs->size(), 1U);
  EXPECT_FALSE((*packs)[0].sha1);
  // A game folder that does not exist is an empty listing, not an error.
  EXPECT_TRUE(content.hashed_content("missing", ProjectKind::shader)->empty());
  EXPECT_EQ(content.hashed_content("g", ProjectKind::modpack).error().message(), "modpacks are installed as instances");
  // The id ".." is refused as no instance instead of being joined into a path that leads out of
  // the profiles folder.
  EXPECT_TRUE(content.hashed_content("..", ProjectKind::mod).error().is(ServiceError::Kind::NoInstance));
}

TEST_F(ContentService, AsksEachSourceOnlyAboutWhatTheOnesBeforeDidNotKnow) {
  auto content = make({first, second});
  const std::string a = mod("a.jar", "a");
  const std::string b = mod("b.jar", "b");
  // The two names share one SHA-1, so four files make only three distinct keys.
  const std::string twin = mod("b.jar.disabled", "b");  // same bytes as b.jar
  const std::string c = mod("c.jar", "c");
  ASSERT_EQ(twin, b);
  first->known[a] = Catalogue::version("pa", "va");
  first->newer[a] = Catalogue::version("pa", "va2");
  second->known[b] = Catalogue::version("pb", "vb");
  auto files = content.hashed_content("g", ProjectKind::mod).value();
  const auto seen = content.recognize(pointers(files), fabric_game(), CachePolicy::Fresh);
  EXPECT_TRUE(seen.failures.empty());
  ASSERT_EQ(seen.recognized.size(), 2U);
  EXPECT_EQ(seen.recognized.at(a).source, "test.first");
  EXPECT_EQ(seen.recognized.at(b).source, "test.second");
  EXPECT_EQ(seen.recognized.at(b).version.id, "vb");
  // The first source knew `a`, which leaves `b` and `c`. The twin adds no second key, and the keys
  // arrive in SHA-1 order rather than listing order, hence min and max.
  EXPECT_EQ(second->asked, (std::vector<std::string>{std::min(b, c), std::max(b, c)}));
  EXPECT_EQ(seen.newest.at(a).id, "va2");
  EXPECT_EQ(first->last_target, "1.20.1/fabric");
  EXPECT_EQ(seen.summaries.at({"test.first", "pa"}).title, "Title of pa");
  EXPECT_EQ(seen.summaries.at({"test.second", "pb"}).title, "Title of pb");

  // Within the day nobody is asked again, not even about the file nobody knows.
  const auto again = content.recognize(pointers(files), fabric_game(), CachePolicy::Fresh);
  // The counts stay at one because the clock has not moved: `c` is answered from its stored
  // "unknown" entry, which lasts 86,400 seconds.
  EXPECT_EQ(first->identify_calls, 1);
  EXPECT_EQ(second->identify_calls, 1);
  EXPECT_EQ(first->summary_calls, 1);
  EXPECT_EQ(again.recognized, seen.recognized);
  EXPECT_EQ(again.newest.at(a).id, "va2");

  // Refresh passes over stored answers even while they are fresh, so the count rises to two.
  content.recognize(pointers(files), fabric_game(), CachePolicy::Refresh);
  EXPECT_EQ(first->identify_calls, 2);
}

TEST_F(ContentService, AFailingSourceIsAnsweredFromStoredAnswersAndReported) {
  auto content = make({first});
  const std::string a = mod("a.jar", "a");
  first->known[a] = Catalogue::version("pa", "va");
  auto files = content.hashed_content("g", ProjectKind::mod).value();
  content.recognize(pointers(files), fabric_game(), CachePolicy::Fresh);
  // 31 days are 2,678,400 seconds, past the longest lifetime of 2,592,000, so Fresh would not
  // accept any of these answers.
  clock.advance(std::chrono::hours(24 * 31));  // every answer expired, still kept
  first->failing = true;
  const auto seen = content.recognize(pointers(files), fabric_game(), CachePolicy::Refresh);
  // One text is expected for the source, although its newest-version and summary queries would
  // fail as well.
  ASSERT_EQ(seen.failures.size(), 1U);
  EXPECT_TRUE(seen.failures[0].starts_with("test.first: ")) << seen.failures[0];
  EXPECT_EQ(seen.recognized.at(a).version.id, "va");
  EXPECT_EQ(seen.summaries.size(), 1U);
}

// The hash ignores the file name, so a disabled file is identified like any other. It is the only
// file here, so the newest-version query is skipped altogether: latest_calls stays at zero
// although the catalogue has a newer version.
TEST_F(ContentService, ADisabledFileIsRecognisedButNotOfferedAnUpdate) {
  auto content = make({first});
  const std::string off = mod("d.jar.disabled", "d");
  first->known[off] = Catalogue::version("pd", "vd");
  first->newer[off] = Catalogue::version("pd", "vd2");
  auto files = content.hashed_content("g", ProjectKind::mod).value();
  const auto seen = content.recognize(pointers(files), fabric_game(), CachePolicy::Fresh);
  EXPECT_EQ(seen.recognized.at(off).version.id, "vd");
  EXPECT_TRUE(seen.newest.empty());
  EXPECT_EQ(first->latest_calls, 0);
}

TEST_F(ContentService, CachedOnlyAsksNobody) {
  auto content = make({first});
  const std::string a = mod("a.jar", "a");
  first->known[a] = Catalogue::version("pa", "va");
  auto files = content.hashed_content("g", ProjectKind::mod).value();
  // The cache is still empty, so the file stays unrecognised and is not passed on to the source,
  // even though the source knows it.
  EXPECT_TRUE(content.recognize(pointers(files), fabric_game(), CachePolicy::CachedOnly).recognized.empty());
  EXPECT_EQ(first->identify_calls, 0);
  content.recognize(pointers(files), fabric_game(), CachePolicy::Fresh);
  clock.advance(std::chrono::hours(24 * 31));
  // The answer has expired after 31 days, but CachedOnly accepts it; the single identify call
  // comes from the Fresh request before.
  EXPECT_EQ(content.recognize(pointers(files), fabric_game(), CachePolicy::CachedOnly).recognized.size(), 1U);
  EXPECT_EQ(first->identify_calls, 1);
}

TEST_F(ContentService, ReportsWhyNoSourceIsAvailable) {
  auto none = make({});
  // The missing source is reported even when there are no files to recognise; with a source
  // enabled, the same empty list gives no failure.
  const auto seen = none.recognize({}, std::nullopt, CachePolicy::Fresh);
  EXPECT_EQ(seen.failures, std::vector<std::string>{"no content source is available"});
  auto content = make({first});
  EXPECT_TRUE(content.recognize({}, std::nullopt, CachePolicy::Fresh).failures.empty());
}

TEST_F(ContentService, GivesAFingerprintOnlySourceItsFingerprints) {
  auto by_print = std::make_shared<Catalogue>("test.prints", api::Catalog::CurseForge, true);
  auto content = make({by_print});
  const std::string a = mod("a.jar", "a b");
  auto hashes = content.file_hashes({{a, game() / "mods" / "a.jar"}}, content.content_client("test.prints").value());
  ASSERT_EQ(hashes.size(), 1U);
  // The expected value is computed from the same file on disk, so this checks that the fingerprint
  // is passed on, not how it is calculated.
  EXPECT_EQ(hashes[0].murmur2, fingerprint::of_file(game() / "mods" / "a.jar").value());
  auto sha1_only = make({first});
  // For a SHA-1 source the path need not exist: the entry still comes back, just without a
  // fingerprint.
  EXPECT_FALSE(
      sha1_only.file_hashes({{a, game() / "nowhere"}}, sha1_only.content_client("test.first").value())[0].murmur2);
}

TEST_F(ContentService, SplitsKeysByPolicy) {
  const std::map<std::string, Stored<int>> stored = {{"fresh", {1, true}}, {"stale", {2, false}}};
  const std::vector<std::string> keys = {"fresh", "stale", "none"};
  const auto cached = recognize::split(keys, stored, CachePolicy::CachedOnly);
  // Both stored values are hits, the stale one too. "none" is neither hit nor miss, because a miss
  // would mean asking a source.
  EXPECT_EQ(cached.hits.size(), 2U);
  EXPECT_TRUE(cached.misses.empty());
  const auto fresh = recognize::split(keys, stored, CachePolicy::Fresh);
  // A hit pairs the key's index with the stored value: index 0, value 1. The stale key at index 1
  // joins the absent one at index 2 as a miss.
  EXPECT_EQ(fresh.hits, (std::vector<std::pair<std::size_t, int>>{{0, 1}}));
  EXPECT_EQ(fresh.misses, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(recognize::split(keys, stored, CachePolicy::Refresh).misses, (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace tervane_core::content::installed
