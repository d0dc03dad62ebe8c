// Installed projects, newest versions and summaries at one source.
#include <gtest/gtest.h>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/installed/fake_source_test_support.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::content::installed {
namespace {

namespace fs = std::filesystem;
using plugins::PluginHost;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::PluginResult;

// Answers from maps the test fills: `known` for `identify`, `newer` for `latest_for` and `renamed`
// for the summaries. The overrides are const, so the counters and records of what was asked are
// mutable.
class InstalledSource final : public testing::FakeSource {
 public:
  PluginResult<api::VersionsByKey> identify(HostContext&, const std::vector<api::FileIdentity>& files) const override {
    if (failing) return std::unexpected(PluginError::network_failure("HTTP 503"));
    api::VersionsByKey out;
    for (const auto& file : files)
      if (auto found = known.find(file.key); found != known.end()) out[file.key] = found->second;
    return out;
  }
  PluginResult<api::VersionsByKey> latest_for(HostContext&, const std::vector<api::FileIdentity>& files,
                                              const std::string&,
                                              const std::optional<std::string>& loader) const override {
    // Counted and recorded before `failing` is looked at, so a call that fails still shows up in
    // the numbers the tests compare.
    ++latest_calls;
    loaders.push_back(loader);
    // Holds the keys of the last call only, whereas `loaders` grows by one with each call.
    latest_asked.clear();
    for (const auto& file : files) latest_asked.push_back(file.key);
    if (failing) return std::unexpected(PluginError::network_failure("HTTP 503"));
    api::VersionsByKey out;
    for (const auto& file : files)
      if (auto found = newer.find(file.key); found != newer.end()) out[file.key] = found->second;
    return out;
  }
  PluginResult<std::vector<api::ProjectSummary>> project_summaries(HostContext&,
                                                                   const std::vector<std::string>& ids) const override {
    ++summary_calls;
    if (failing) return std::unexpected(PluginError::network_failure("HTTP 503"));
    std::vector<api::ProjectSummary> out;
    for (const auto& id : ids) {
      api::ProjectSummary summary;
      // A renamed project comes back under its new id while the title keeps the id that was asked
      // for, as when a source answers an old id with the current one.
      summary.id = renamed.contains(id) ? renamed.at(id) : id;
      summary.title = "About " + id;
      out.push_back(summary);
    }
    return out;
  }

  // Without a SHA-1 the version lists no files. With one, the hash can be compared with that of an
  // installed file to tell whether the two are the same.
  static api::Version version(const std::string& project, const std::string& id,
                              std::optional<std::string> file_sha1 = {}) {
    api::Version out;
    out.id = id;
    out.project_id = project;
    if (file_sha1) {
      api::VersionFile file;
      file.filename = "f.jar";
      file.sha1 = file_sha1;
      out.files.push_back(file);
    }
    return out;
  }

  std::map<std::string, api::Version> known;
  std::map<std::string, api::Version> newer;
  std::map<std::string, std::string> renamed;
  std::atomic<bool> failing = false;
  mutable std::atomic<int> latest_calls = 0;
  mutable std::atomic<int> summary_calls = 0;
  mutable std::vector<std::optional<std::string>> loaders;
  mutable std::vector<std::string> latest_asked;
};

class Installed : public testing::OneSourceGame<InstalledSource> {
 protected:
  // `newest` and `summaries` take this client, while `installed_projects` takes the source's id
  // and finds the source itself.
  ContentClient client() const { return content->content_client("test.source").value(); }
};

TEST_F(Installed, MarksUpdatesOnlyForEnabledFilesThatAreNotTheNewest) {
  const std::string old = mod("a-1.jar", "a1");
  const std::string newest = mod("b-2.jar", "b2");
  const std::string off = mod("c-1.jar.disabled", "c1");
  mod("unknown.jar", "u");
  // "unknown.jar" is missing from this map on purpose: a file the source cannot identify belongs
  // to no project, so four files give three projects.
  source->known = {{old, InstalledSource::version("pa", "a1")},
                   {newest, InstalledSource::version("pb", "b2")},
                   {off, InstalledSource::version("pc", "c1")}};
  // Three cases: "pa" has a newer version in another file, "pb" has its own installed file as the
  // newest, and "pc" has a newer version but is disabled. Only "pa" may report an update.
  source->newer = {{old, InstalledSource::version("pa", "a2", "other")},
                   {newest, InstalledSource::version("pb", "b2", newest)},
                   {off, InstalledSource::version("pc", "c2")}};
  auto projects = content->installed_projects(record.id, "test.source", ProjectKind::mod);
  ASSERT_TRUE(projects) << projects.error().message();
  ASSERT_EQ(projects->size(), 3U);
  EXPECT_EQ(projects->at("pa"), (InstalledProject{"a-1.jar", "a1", "a2"}));
  EXPECT_EQ(projects->at("pb"), (InstalledProject{"b-2.jar", "b2", std::nullopt}));
  EXPECT_EQ(projects->at("pc"), (InstalledProject{"c-1.jar.disabled", "c1", std::nullopt}));
  // The disabled file is not asked about.
  EXPECT_EQ(source->latest_asked.size(), 2U);
}

TEST_F(Installed, TheLastFileOfAProjectInListingOrderWins) {
  const std::string a = mod("a.jar", "1");
  const std::string b = mod("b.jar", "2");
  // Both files belong to project "p", and the result has one entry for a project, so the later
  // file replaces the earlier one.
  source->known = {{a, InstalledSource::version("p", "v1")}, {b, InstalledSource::version("p", "v2")}};
  auto projects = content->installed_projects(record.id, "test.source", ProjectKind::mod);
  ASSERT_TRUE(projects);
  EXPECT_EQ(projects->at("p").file_name, "b.jar");
}

TEST_F(Installed, FailsWithTheSourceNameWhenIdentificationFails) {
  mod("a.jar", "1");
  source->failing = true;
  auto projects = content->installed_projects(record.id, "test.source", ProjectKind::mod);
  ASSERT_FALSE(projects);
  // A failure must not pass for an empty list of projects. The message is built from the outside
  // in, ending with the source's own "HTTP 503".
  EXPECT_EQ(projects.error().message(),
            "could not reach the service: Source could not be asked which files are known: Source did not answer: "
            "HTTP 503");
  // The source is still failing here, yet the error is about the game: an unknown game is reported
  // ahead of any trouble with the source.
  EXPECT_TRUE(content->installed_projects("nobody", "test.source", ProjectKind::mod)
                  .error()
                  .is(ServiceError::Kind::NoInstance));
}

TEST_F(Installed, NewestVersionsAreKeyedByLoaderAndGameVersion) {
  const std::string a = mod("a.jar", "1");
  source->newer = {{a, InstalledSource::version("p", "v2")}};
  const std::vector<FilePair> pairs = {{a, layout.game(record.id) / "mods" / "a.jar"}};
  EXPECT_EQ(content->newest(client(), pairs, record, CachePolicy::Fresh).at(a).id, "v2");
  // Answered from the cache, so the count below stays at 1.
  EXPECT_EQ(content->newest(client(), pairs, record, CachePolicy::Fresh).at(a).id, "v2");
  EXPECT_EQ(source->latest_calls, 1);
  // Same file and game version, but another loader. The answer kept for Fabric must not serve
  // here, so the source is asked a second time, with no loader given.
  auto vanilla = record;
  vanilla.loader = instances::Loader::Vanilla;
  content->newest(client(), pairs, vanilla, CachePolicy::Fresh);
  EXPECT_EQ(source->latest_calls, 2);
  EXPECT_EQ(source->loaders.back(), std::nullopt);
  EXPECT_EQ(source->loaders.front(), "fabric");

  source->failing = true;
  // Refresh asks the source despite the cached answer, and when that fails the cached "v2" is
  // returned instead of nothing.
  EXPECT_EQ(content->newest(client(), pairs, record, CachePolicy::Refresh).at(a).id, "v2");
  EXPECT_TRUE(content->newest(client(), {}, record, CachePolicy::Refresh).empty());
  // One call each for Fabric, Vanilla and the failed refresh; the empty list of files caused none.
  EXPECT_EQ(source->latest_calls, 3);
}

TEST_F(Installed, SummariesAreCachedUnderTheIdTheSourceGave) {
  source->renamed = {{"old", "new"}};
  // The answer for "old" carries the id "new" and is kept under that, so a later request for "old"
  // finds nothing in the cache, while "a" is found.
  auto first = content->summaries(client(), {"a", "old"}, CachePolicy::Fresh);
  ASSERT_EQ(first.size(), 2U);
  EXPECT_EQ(first[1].id, "new");
  const auto again = content->summaries(client(), {"a", "old"}, CachePolicy::Fresh);
  EXPECT_EQ(source->summary_calls, 2);  // "old" is asked again
  ASSERT_EQ(again.size(), 2U);
  EXPECT_EQ(again[0].id, "a");
  // "a" is in the cache and "x" is not; with CachedOnly the missing one is left out and the source
  // is not asked.
  EXPECT_EQ(content->summaries(client(), {"a", "x"}, CachePolicy::CachedOnly).size(), 1U);
  EXPECT_EQ(source->summary_calls, 2);
  source->failing = true;
  // The refresh fails, so "a" falls back to its cached summary and "x", which has none, is dropped
  // without an error.
  EXPECT_EQ(content->summaries(client(), {"a", "x"}, CachePolicy::Refresh).size(), 1U);
}

}  // namespace
}  // namespace tervane_core::content::installed
