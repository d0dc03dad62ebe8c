// The content tab's list, file changes, imports and Discover filters against a fake source.
#include <atomic>

#include <gtest/gtest.h>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/installed/fake_source_test_support.hpp"
#include "tervane_core/instances/history.hpp"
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

// A source that answers from maps the test fills in. `failing` affects only filter_choices and
// identify; the newest versions and project summaries are still answered while it is set.
class Source final : public testing::FakeSource {
 public:
  // The counter goes up before the failure check, so failed requests are counted too.
  PluginResult<api::FilterChoices> filter_choices(HostContext&) const override {
    ++filter_calls;
    if (failing) return std::unexpected(PluginError::network_failure("HTTP 503"));
    api::FilterChoices out;
    out.loaders = {api::LoaderTag{.name = "fabric"}};
    return out;
  }
  // Files that are not in `known` are left out of the answer instead of causing an error, which is
  // how a test gets an unrecognised row.
  PluginResult<api::VersionsByKey> identify(HostContext&, const std::vector<api::FileIdentity>& files) const override {
    if (failing) return std::unexpected(PluginError::network_failure("HTTP 503"));
    api::VersionsByKey out;
    for (const auto& file : files)
      if (auto found = known.find(file.key); found != known.end()) out[file.key] = found->second;
    return out;
  }
  // Looks up by the installed file's key and ignores the game version and loader, so a test
  // decides alone what counts as newest.
  PluginResult<api::VersionsByKey> latest_for(HostContext&, const std::vector<api::FileIdentity>& files,
                                              const std::string&, const std::optional<std::string>&) const override {
    api::VersionsByKey out;
    for (const auto& file : files)
      if (auto found = newer.find(file.key); found != newer.end()) out[file.key] = found->second;
    return out;
  }
  // Leaves out the id "nameless", so a recognised project can be tested without its summary.
  // `icon_url` is never filled in.
  PluginResult<std::vector<api::ProjectSummary>> project_summaries(HostContext&,
                                                                   const std::vector<std::string>& ids) const override {
    std::vector<api::ProjectSummary> out;
    for (const auto& id : ids) {
      if (id == "nameless") continue;
      api::ProjectSummary summary;
      summary.id = id;
      summary.slug = id + "-slug";
      summary.title = "About " + id;
      summary.page_url = "https://example.invalid/" + id;
      summary.author = "someone";
      out.push_back(summary);
    }
    return out;
  }

  // Makes a version with a single file: id "a1" gets the number "a1.0". Without `file_sha1` that
  // file has no hash and so cannot match an installed one.
  static api::Version version(const std::string& project, const std::string& id,
                              std::optional<std::string> file_sha1 = {}) {
    api::Version out;
    out.id = id;
    out.number = id + ".0";
    out.project_id = project;
    api::VersionFile file;
    file.filename = "f.jar";
    file.sha1 = std::move(file_sha1);
    out.files.push_back(file);
    return out;
  }

  // Both maps are keyed by the hash of the installed file, the value the tests get back from
  // mod().
  std::map<std::string, api::Version> known;
  std::map<std::string, api::Version> newer;
  std::atomic<bool> failing = false;
  // Mutable because filter_choices is const yet has to count its calls.
  mutable std::atomic<int> filter_calls = 0;
};

class ContentTab : public testing::OneSourceGame<Source> {
 protected:
  // Reads the instance's log back as pairs of kind and subject in the order read, passing over
  // events that are not a ChangeEvent.
  std::vector<std::pair<instances::ChangeKind, std::string>> history() const {
    std::vector<std::pair<instances::ChangeKind, std::string>> out;
    auto read = instances::HistoryLog::for_instance(layout.root(), record.id).read();
    for (const auto& event : read->events)
      if (const auto* change = std::get_if<instances::ChangeEvent>(&event))
        out.emplace_back(change->kind, change->subject);
    return out;
  }
};

// Covers each way a row can turn out: recognised with an update, disabled, recognised without a
// summary, and not recognised. After that it checks a failing source and the refused requests.
TEST_F(ContentTab, RowsCarryTheirProjectAndOnlyRealUpdates) {
  EXPECT_TRUE(content->content_details(record.id, ProjectKind::mod, CachePolicy::Fresh)->entries.empty());
  EXPECT_TRUE(content->content(record.id, ProjectKind::mod)->empty());
  const std::string a = mod("a.jar", "a");
  const std::string b = mod("b.jar.disabled", "b");
  const std::string c = mod("c.jar", "c");
  mod("d.jar", "d");
  // The hash of d.jar is left out on purpose, so the fourth row stays without a source.
  source->known = {
      {a, Source::version("pa", "a1")}, {b, Source::version("pb", "b1")}, {c, Source::version("nameless", "c1")}};
  // The versions for a and b carry the hash "other", which differs from the installed files. The
  // one for c has the new id "c2" but lists c's own hash, so it must not be offered.
  source->newer = {{a, Source::version("pa", "a2", "other")},
                   {b, Source::version("pb", "b2", "other")},
                   {c, Source::version("nameless", "c2", c)}};
  auto list = content->content_details(record.id, ProjectKind::mod, CachePolicy::Fresh);
  ASSERT_TRUE(list) << list.error().message();
  EXPECT_FALSE(list->partial);
  ASSERT_EQ(list->entries.size(), 4U);
  // Refers into `list`, so it must not be used once `list` is assigned again below.
  const auto& rows = list->entries;
  EXPECT_EQ(rows[0].source, (sources::ContentSource{"test.source", "Source", "pa", "pa-slug", "About pa", "a1", "a1.0",
                                                    "https://example.invalid/pa", "someone", std::nullopt}));
  EXPECT_EQ(rows[0].update->id, "a2");
  EXPECT_EQ(rows[1].update, std::nullopt);  // disabled
  // No summary came back for "nameless", so the slug is the project id, while the title and page
  // address are empty.
  EXPECT_EQ(rows[2].source, (sources::ContentSource{"test.source", "Source", "nameless", "nameless", "", "c1", "c1.0",
                                                    "", std::nullopt, std::nullopt}));
  EXPECT_EQ(rows[2].update, std::nullopt);  // already the newest file
  EXPECT_EQ(rows[3].source, std::nullopt);
  // An unrecognised file still carries its hash.
  EXPECT_EQ(rows[3].sha1, items::sha1_hex(mods() / "d.jar").value());

  source->failing = true;
  // With identify failing the call itself still succeeds; the trouble shows only in `partial` and
  // `failures`.
  list = content->content_details(record.id, ProjectKind::mod, CachePolicy::Refresh);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->partial);
  EXPECT_TRUE(list->failures.has_value());

  // The refusal reaches the caller as the same text from both the plain and the detailed list.
  EXPECT_EQ(content->content(record.id, ProjectKind::modpack).error().message(), "modpacks are installed as instances");
  EXPECT_EQ(content->content_details(record.id, ProjectKind::modpack, CachePolicy::Fresh).error().message(),
            "modpacks are installed as instances");
  EXPECT_TRUE(content->content("nobody", ProjectKind::mod).error().is(ServiceError::Kind::NoInstance));
}

// Follows three files through disabling, enabling and deleting, mixing requests that work with
// ones that fail, and then checks that only real changes reached the history.
TEST_F(ContentTab, EachFileIsChangedOnItsOwnAndNoted) {
  mod("a.jar", "a");
  // Takes the name a.jar would get when disabled, so that request has to fail with already_exists.
  mod("a.jar.disabled", "old a");
  mod("b.jar", "b");
  mod("c.jar", "c");
  // The failing a.jar stands in the middle, so c.jar shows that the batch goes on after an error.
  auto changed = content->set_content_state(record.id, ProjectKind::mod, {"b.jar", "a.jar", "c.jar"}, false);
  ASSERT_TRUE(changed);
  ASSERT_EQ(changed->size(), 3U);
  EXPECT_EQ((*changed)[0].outcome, ContentEffect(Toggled{"b.jar.disabled"}));
  EXPECT_EQ((*changed)[1].outcome.error(), ContentError::already_exists("a.jar.disabled"));
  EXPECT_EQ((*changed)[2].outcome, ContentEffect(Toggled{"c.jar.disabled"}));
  EXPECT_TRUE(fs::exists(mods() / "a.jar"));

  // a.jar was never disabled and is therefore Unchanged; c.jar.disabled goes back to its plain
  // name.
  changed = content->set_content_state(record.id, ProjectKind::mod, {"a.jar", "c.jar.disabled"}, true);
  ASSERT_TRUE(changed);
  EXPECT_EQ((*changed)[0].outcome, ContentEffect(Unchanged{}));
  EXPECT_TRUE((*changed)[0].recorded);
  EXPECT_EQ((*changed)[1].outcome, ContentEffect(Toggled{"c.jar"}));

  // One name with a folder in it, one that is not there and one that can be removed; the two
  // errors must not keep a.jar from being deleted.
  auto removed = content->delete_content(record.id, ProjectKind::mod, {"x/a.jar", "gone.jar", "a.jar"});
  ASSERT_TRUE(removed);
  EXPECT_EQ((*removed)[0].outcome.error().kind(), ContentError::Kind::UnsafeName);
  EXPECT_EQ((*removed)[1].outcome.error().kind(), ContentError::Kind::NotInstalled);
  EXPECT_EQ((*removed)[2].outcome, ContentEffect(Removed{}));
  EXPECT_FALSE(fs::exists(mods() / "a.jar"));

  using instances::ChangeKind;
  // Eight requests leave four entries: three failed and one changed nothing. The toggles are noted
  // without the suffix, whichever way they went.
  EXPECT_EQ(history(), (std::vector<std::pair<ChangeKind, std::string>>{{ChangeKind::ContentDisabled, "b.jar"},
                                                                        {ChangeKind::ContentDisabled, "c.jar"},
                                                                        {ChangeKind::ContentEnabled, "c.jar"},
                                                                        {ChangeKind::ContentRemoved, "a.jar"}}));
  // Kept in a variable so the instance stays reserved for the calls below, which must then fail as
  // a whole and not file by file.
  auto lease = registry->reserve(record.id);
  EXPECT_TRUE(content->delete_content(record.id, ProjectKind::mod, {"b.jar.disabled"})
                  .error()
                  .is(ServiceError::Kind::InstanceBusy));
  // Even an import of nothing is refused, since the reservation comes before the paths are looked
  // at.
  EXPECT_TRUE(content->import_content(record.id, ProjectKind::mod, {}).error().is(ServiceError::Kind::InstanceBusy));
}

// Imports the same pair of paths twice: one file that exists and one that was never written.
TEST_F(ContentTab, ImportsAreLabelledByFileNameAndNotedEachTime) {
  const fs::path chosen = dir.path() / "picked" / "new.jar";
  dir.write(chosen, "new");
  // The second round finds new.jar already imported; it must succeed again under the same name and
  // be noted again.
  for (int round = 0; round < 2; ++round) {
    auto imported = content->import_content(record.id, ProjectKind::mod, {chosen, dir.path() / "picked" / "none.jar"});
    ASSERT_TRUE(imported) << imported.error().message();
    ASSERT_EQ(imported->size(), 2U);
    EXPECT_EQ((*imported)[0].first, "new.jar");
    EXPECT_EQ((*imported)[0].second, "new.jar");
    EXPECT_EQ((*imported)[1].first, "none.jar");
    EXPECT_FALSE((*imported)[1].second);
  }
  // Two rounds with one successful import each; the failed none.jar leaves no entry.
  EXPECT_EQ(history().size(), 2U);
  EXPECT_EQ(history()[1].second, "new.jar");
}

TEST_F(ContentTab, FiltersAreAskedOncePerSourceAndFailuresAreNotKept) {
  // The first request has to fail, to show that an error is not stored as the source's answer.
  source->failing = true;
  EXPECT_FALSE(content->discover_filters("test.source"));
  source->failing = false;
  auto filters = content->discover_filters("test.source");
  ASSERT_TRUE(filters) << filters.error().message();
  EXPECT_EQ(filters->source, "test.source");
  ASSERT_EQ(filters->loaders.size(), 1U);
  EXPECT_EQ(content->discover_filters("test.source").value(), *filters);
  // One failed and one successful request. The third call to discover_filters was answered from
  // the cache and did not reach the source.
  EXPECT_EQ(source->filter_calls, 2);
  EXPECT_FALSE(content->discover_filters("missing.source"));
}

}  // namespace
}  // namespace tervane_core::content::installed
