// Dependency reports and project detail against a fake content source.
#include <set>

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

// Answers from plain containers that each test fills. Failures are switched on by key: a bare
// project id in `broken` fails its version list, "project:" plus the id fails its description, and
// `no_titles` fails the summaries. The fixture and the plugin host share one source object, so a
// test can change the answers between two calls on the same service.
class DependencySource final : public testing::FakeSource {
 public:
  PluginResult<std::vector<api::Version>> versions(HostContext&, const std::string& project, bool) const override {
    // Recorded before the failure check, so a request that fails is counted too.
    asked.push_back(project);
    if (broken.contains(project)) return std::unexpected(PluginError::network_failure("HTTP 500"));
    const auto found = projects.find(project);
    // An unknown project gives an empty list, not an error; a test that wants a failure has to
    // name the project in `broken`.
    return found == projects.end() ? std::vector<api::Version>{} : found->second;
  }
  PluginResult<api::Project> project(HostContext&, const std::string& id) const override {
    if (broken.contains("project:" + id)) return std::unexpected(PluginError::network_failure("HTTP 404"));
    api::Project out;
    out.id = id;
    out.title = "Title " + id;
    return out;
  }
  PluginResult<std::string> changelog(HostContext&, const std::string&, const std::string& version) const override {
    return "notes for " + version;
  }
  // Keys that are not in `known` are left out of the answer, so a file the test did not register
  // is unidentified rather than an error.
  PluginResult<api::VersionsByKey> identify(HostContext&, const std::vector<api::FileIdentity>& files) const override {
    api::VersionsByKey out;
    for (const auto& file : files)
      if (auto found = known.find(file.key); found != known.end()) out[file.key] = found->second;
    return out;
  }
  PluginResult<std::vector<api::ProjectSummary>> project_summaries(HostContext&,
                                                                   const std::vector<std::string>& ids) const override {
    if (no_titles) return std::unexpected(PluginError::network_failure("HTTP 503"));
    std::vector<api::ProjectSummary> out;
    for (const auto& id : ids) {
      api::ProjectSummary summary;
      summary.id = id;
      summary.title = "Title " + id;
      out.push_back(summary);
    }
    return out;
  }

  // A version of `project` that fits 1.20.1 with Fabric unless `game` says otherwise.
  api::Version& add(const std::string& project, const std::string& id,
                    std::vector<std::pair<std::string, api::DependencyKind>> needs = {},
                    const std::string& game = "1.20.1") {
    api::Version out;
    out.id = id;
    out.project_id = project;
    out.game_versions = {game};
    out.loaders = {"fabric"};
    // Versions share this time by default; a test that depends on age overwrites it through the
    // returned reference.
    out.published = "2024-01-01T00:00:00Z";
    for (auto& [need, kind] : needs) {
      api::Dependency dependency;
      dependency.project_id = need;
      dependency.kind = kind;
      out.dependencies.push_back(dependency);
    }
    // The reference returned below points into this project's vector. Another `add` for the same
    // project may reallocate it, so finish editing a version before adding its sibling; adding to
    // other projects leaves it valid.
    projects[project].push_back(out);
    return projects[project].back();
  }

  std::map<std::string, std::vector<api::Version>> projects;
  // Looked up by file key; `installed` registers the SHA-1 of the file it wrote.
  std::map<std::string, api::Version> known;
  std::set<std::string> broken;
  bool no_titles = false;
  // Mutable because the overridden methods that record into it are const.
  mutable std::vector<std::string> asked;
};

constexpr auto Req = api::DependencyKind::Required;
constexpr auto Opt = api::DependencyKind::Optional;
constexpr auto Inc = api::DependencyKind::Incompatible;

class Dependencies : public testing::OneSourceGame<DependencySource> {
 protected:
  // Installs a file that the source knows as a version of `project`.
  void installed(const std::string& name, const std::string& project) {
    const fs::path path = layout.game(record.id) / "mods" / name;
    // The file's name is also its content, so files with different names get different SHA-1
    // values and cannot be taken for each other.
    dir.write(path, name);
    // The version enters both the project's list and `known`. For "on" it has the id
    // "on-installed", and it carries no needs of its own.
    source->known[items::sha1_hex(path).value()] = source->add(project, project + "-installed");
  }

  // Asks about project "main", which each test using this helper for a real report has to add.
  // Leaving `version` out lets the service choose one.
  Result<DependencyReport> report(std::optional<std::string> version = std::nullopt,
                                  ProjectKind kind = ProjectKind::mod) {
    return content->dependency_report(record.id, "test.source", "main", std::move(version), kind);
  }

  static std::vector<std::string> ids(const std::vector<DependencyNeed>& needs) {
    std::vector<std::string> out;
    for (const auto& need : needs) out.push_back(need.project_id);
    return out;
  }
};

// The empty `asked` list shows that the service stops on the kind itself; an empty report alone
// could also come from a source that knows nothing about "main".
TEST_F(Dependencies, OtherKindsGetAnEmptyReportWithoutAsking) {
  for (auto kind : {ProjectKind::resource_pack, ProjectKind::shader, ProjectKind::modpack}) {
    auto empty = report(std::nullopt, kind);
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, DependencyReport{});
  }
  EXPECT_TRUE(source->asked.empty());
}

// Level one is b and lib, level two c, level three d and level four e. The needs that lead back to
// main, lib or b add nothing, which also keeps the cycle between b and lib from running on. The
// version list of e is still read because its own version must be chosen, but its need f is not
// followed.
TEST_F(Dependencies, RequiredNeedsAreFollowedBreadthFirstFourLevelsDeepWithoutRepeats) {
  source->add("main", "m1", {{"b", Req}, {"lib", Req}, {"main", Req}});
  source->add("b", "b1", {{"c", Req}, {"lib", Req}});
  source->add("lib", "l1", {{"b", Req}});
  source->add("c", "c1", {{"d", Req}});
  source->add("d", "d1", {{"e", Req}});
  source->add("e", "e1", {{"f", Req}});
  source->add("f", "f1");
  auto found = report();
  ASSERT_TRUE(found) << found.error().message();
  EXPECT_EQ(ids(found->required), (std::vector<std::string>{"b", "lib", "c", "d", "e"}));
  EXPECT_EQ(found->required[0].title, "Title b");
  EXPECT_EQ(found->required[0].version->id, "b1");
  // Each project is asked once; f is beyond the fourth level.
  EXPECT_EQ(source->asked, (std::vector<std::string>{"main", "b", "lib", "c", "d", "e"}));
}

// "on" is enabled, so it drops out of both the required and the optional needs. "off" is on disk
// but disabled, so it is still needed. "gone" is incompatible but not installed and goes
// unreported, while "clash" is installed and is reported by title.
TEST_F(Dependencies, OnlyEnabledInstalledModsCountAsPresent) {
  source->add("main", "m1", {{"on", Req}, {"off", Req}, {"gone", Inc}, {"clash", Inc}, {"on", Opt}});
  installed("on.jar", "on");
  // Registered with the source just like the enabled files, so only the suffix can make it count
  // as absent.
  installed("off.jar.disabled", "off");
  installed("clash.jar", "clash");
  auto found = report("m1");
  ASSERT_TRUE(found) << found.error().message();
  EXPECT_EQ(ids(found->required), (std::vector<std::string>{"off"}));
  EXPECT_TRUE(found->optional.empty());
  EXPECT_EQ(found->incompatible, (std::vector<std::string>{"Title clash"}));
}

// A pinned version that fits wins over a newer one: "n-old" stays although "n-new" is a year
// younger. A pin that does not fit is replaced, so "x-old" for 1.19.2 gives way to "x-ok". When
// nothing fits, as with "none", the need stays in the report without a version.
TEST_F(Dependencies, VersionsAreChosenToFitTheGame) {
  auto& main = source->add("main", "m1", {{"named", Req}, {"misfit", Req}, {"none", Req}, {"named", Opt}, {"o", Opt}});
  // Indexes follow the order of the needs given above. The reference stays valid here because the
  // later calls add to other projects.
  main.dependencies[0].version_id = "n-old";
  main.dependencies[1].version_id = "x-old";
  source->add("named", "n-old");
  source->add("named", "n-new").published = "2025-01-01T00:00:00Z";
  source->add("misfit", "x-old", {}, "1.19.2");
  source->add("misfit", "x-ok");
  source->add("none", "z", {}, "1.19.2");
  source->add("o", "o1");
  auto found = report();
  ASSERT_TRUE(found) << found.error().message();
  ASSERT_EQ(found->required.size(), 3U);
  EXPECT_EQ(found->required[0].version->id, "n-old");
  EXPECT_EQ(found->required[1].version->id, "x-ok");
  EXPECT_EQ(found->required[2].version, std::nullopt);
  // The optional "named" is already required.
  EXPECT_EQ(ids(found->optional), (std::vector<std::string>{"o"}));
  EXPECT_EQ(found->optional[0].version->id, "o1");
}

// "o" is optional and its version list fails, so it is dropped without an error. The failed title
// lookup costs nothing but the titles, and the project ids stand in for them. The same version
// failure on the required "r" ends the whole report.
TEST_F(Dependencies, FailuresOfRequiredNeedsEndTheReportAndOthersOnlyShrinkIt) {
  source->add("main", "m1", {{"r", Req}, {"o", Opt}, {"p", Opt}});
  source->add("r", "r1");
  source->add("p", "p1");
  source->broken = {"o"};
  source->no_titles = true;
  auto found = report();
  ASSERT_TRUE(found) << found.error().message();
  // The version is compared with itself, so this line checks the id, the title that fell back to
  // the id, and the number of needs.
  EXPECT_EQ(found->required, (std::vector<DependencyNeed>{{"r", "r", found->required[0].version}}));
  EXPECT_EQ(ids(found->optional), (std::vector<std::string>{"p"}));
  EXPECT_EQ(found->optional[0].title, "p");

  // Assigning replaces the whole set, so "o" answers again and "r" is the only project that fails.
  source->broken = {"r"};
  auto failed = report();
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message().starts_with("could not reach the service: ")) << failed.error().message();
}

// Naming "m1" does not get round the check: it is for 1.19.2 and the game runs 1.20.1, so the
// explicit request fails like the open one. An unknown game and an unknown source are errors as
// well, not empty reports.
TEST_F(Dependencies, TheProjectItselfMustHaveAFittingVersionInAKnownGame) {
  source->add("main", "m1", {}, "1.19.2");
  EXPECT_TRUE(report().error().is(ServiceError::Kind::NoFittingVersion));
  EXPECT_EQ(report("m1").error().message(), "no version fits this instance");
  EXPECT_TRUE(content->dependency_report("nobody", "test.source", "main", std::nullopt, ProjectKind::mod)
                  .error()
                  .is(ServiceError::Kind::NoInstance));
  EXPECT_FALSE(content->dependency_report(record.id, "missing.source", "main", std::nullopt, ProjectKind::mod));
}

using Detail = Dependencies;

// The versions are added neither newest first nor with distinct times, so both the sort and its
// stability are needed to reach the expected order.
TEST_F(Detail, VersionsAreNewestFirstAndKeepTheSourceOrderOnTies) {
  source->add("main", "old").published = "2023-01-01T00:00:00Z";
  source->add("main", "tie-1").published = "2024-01-01T00:00:00Z";
  source->add("main", "tie-2").published = "2024-01-01T00:00:00Z";
  source->add("main", "new").published = "2025-01-01T00:00:00Z";
  const auto ids_of = [](const std::vector<Version>& versions) {
    std::vector<std::string> out;
    for (const auto& version : versions) out.push_back(version.id);
    return out;
  };
  const std::vector<std::string> order{"new", "tie-1", "tie-2", "old"};
  auto detail = content->project_detail("test.source", "main");
  ASSERT_TRUE(detail) << detail.error().message();
  EXPECT_EQ(detail->project.title, "Title main");
  EXPECT_EQ(detail->source_name, "Source");
  EXPECT_EQ(ids_of(detail->versions), order);
  EXPECT_EQ(ids_of(content->project_versions("test.source", "main").value()), order);
  EXPECT_EQ(content->version_changelog("test.source", "main", "new").value(), "notes for new");

  // Only the description fails now; the version list of "main" still answers, so the error must
  // come from the project lookup.
  source->broken = {"project:main"};
  EXPECT_TRUE(content->project_detail("test.source", "main").error().message().starts_with("could not reach"));
  // All three calls have to find the source first, and they give the same message when they
  // cannot.
  for (const auto& message : {content->project_detail("missing", "main").error().message(),
                              content->project_versions("missing", "main").error().message(),
                              content->version_changelog("missing", "main", "new").error().message()})
    EXPECT_EQ(message, "no content source is available");
}

}  // namespace
}  // namespace tervane_core::content::installed
