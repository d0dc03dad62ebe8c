/*
 * Checks how the host lists content sources, looks them up and reports the ones that stopped.
 * `Source` is a scripted plug-in that offers a catalogue, offers none, or throws when asked for
 * its capabilities. The tests build small hosts on the fixture's pool and follow a source through
 * listing, language change, switching off and failure.
 */
#include "tervane_core/plugins/content.hpp"

#include <stdexcept>

#include <gtest/gtest.h>

#include "tervane_core/plugins/plugin_host.hpp"

namespace tervane_core::plugins {
namespace {

using namespace std::chrono_literals;
using content::Capabilities;
using content::Catalog;
using content::PluginContentSource;
using tervane_plugin_api::content::ContentSource;
using tervane_plugin_api::content::SearchPage;
using tervane_plugin_api::content::SearchQuery;

// `catalog` and `throws` together pick the case: a catalogue makes a working source, neither makes
// a plug-in without the content role, and `throws` makes a source that breaks when asked.
class Source final : public Plugin, public ContentSource {
 public:
  Source(std::string id, Words name, std::optional<Catalog> catalog, bool throws = false)
      : id_(std::move(id)), name_(std::move(name)), catalog_(catalog), throws_(throws) {}
  Manifest manifest() const override {
    Manifest out;
    out.id = id_;
    out.name = name_;
    out.enabled_by_default = true;
    return out;
  }
  // A throwing source must offer the role even without a catalogue, or the host would not reach
  // `capabilities()` and there would be no failure to test.
  const ContentSource* content_source() const override { return catalog_ || throws_ ? this : nullptr; }
  Capabilities capabilities() const override {
    if (throws_) throw std::runtime_error("broken");
    Capabilities out;
    out.catalog = catalog_;
    return out;
  }
  // The interface requires it; these tests examine listings and do not search.
  PluginResult<SearchPage> search(HostContext&, const SearchQuery&) const override { return SearchPage{}; }

 private:
  std::string id_;
  Words name_;
  std::optional<Catalog> catalog_;
  bool throws_;
};

// Joins id and display name, so one comparison checks order and language together, as in
// "tervane.modrinth=Modrinth".
std::vector<std::string> ids(const std::vector<PluginContentSource>& sources) {
  std::vector<std::string> out;
  for (const auto& source : sources) out.push_back(source.id + "=" + source.name);
  return out;
}

class Content : public ::testing::Test {
 protected:
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 8});
};

TEST_F(Content, SourcesComeInRegistrationOrderWithNamesInTheHostsLanguage) {
  // As the built-in list: a plug-in without the role, then Modrinth, then CurseForge.
  auto host =
      PluginHost::make({std::make_shared<Source>("tervane.crash", Words{"崩溃", "Crash"}, std::nullopt),
                        std::make_shared<Source>("tervane.modrinth", Words{"魔", "Modrinth"}, Catalog::Modrinth),
                        std::make_shared<Source>("tervane.curseforge", Words{"诅", ""}, Catalog::CurseForge)},
                       {}, pool);
  host->set_locale("en");
  // The crash plug-in has no content role and is missing. CurseForge has an empty English name, so
  // its Chinese one is shown even under "en".
  EXPECT_EQ(ids(host->content_sources()),
            (std::vector<std::string>{"tervane.modrinth=Modrinth", "tervane.curseforge=诅"}));
  host->set_locale("zh-CN");
  EXPECT_EQ(ids(host->content_sources()), (std::vector<std::string>{"tervane.modrinth=魔", "tervane.curseforge=诅"}));

  EXPECT_EQ(host->catalog_client(Catalog::CurseForge)->id(), "tervane.curseforge");
  EXPECT_EQ(host->content_client_for("tervane.modrinth")->name(), "魔");
  // Differs from the registered id by one capital letter, which is enough to find nothing.
  EXPECT_FALSE(host->content_client_for("tervane.Modrinth"));

  host->set_state("tervane.modrinth", PluginState{false, {}});
  EXPECT_EQ(ids(host->content_sources()), (std::vector<std::string>{"tervane.curseforge=诅"}));
  EXPECT_FALSE(host->catalog_client(Catalog::Modrinth));
  EXPECT_FALSE(host->stopped_content_source());  // switched off is not stopped
  // Switching it back on returns Modrinth to the front, since its place comes from registration
  // and not from when it was enabled.
  host->set_state("tervane.modrinth", PluginState{true, {}});
  EXPECT_EQ(host->content_clients().front().id(), "tervane.modrinth");
}

// The ids are chosen so that the two orders disagree: by id "a.mirror" would lead, by registration
// "z.mirror" does.
TEST_F(Content, TwoSourcesOfOneCatalogueGiveTheFirstRegistered) {
  auto host = PluginHost::make({std::make_shared<Source>("z.mirror", Words{"z", "z"}, Catalog::Modrinth),
                                std::make_shared<Source>("a.mirror", Words{"a", "a"}, Catalog::Modrinth),
                                std::make_shared<Source>("b.none", Words{"b", "b"}, std::nullopt)},
                               {}, pool);
  EXPECT_EQ(host->catalog_client(Catalog::Modrinth)->id(), "z.mirror");
  EXPECT_FALSE(host->catalog_client(Catalog::CurseForge));
  // A host without plug-ins gives an empty list of clients and no error.
  EXPECT_TRUE(PluginHost::make({}, {}, pool)->content_clients().empty());
}

// Follows two failures: one source breaks on its first capabilities call, the other answers once
// and fails later. `failed_source` names the first by id, while `stopped_content_source` skips it
// and reports the second.
TEST_F(Content, ASourceThatFailsAfterAnsweringIsNamedAsStopped) {
  auto flaky = std::make_shared<Source>("tervane.flaky", Words{"不稳", "Flaky"}, Catalog::Modrinth);
  auto host = PluginHost::make({flaky, std::make_shared<Source>("tervane.broken", Words{"坏", "Broken"}, std::nullopt,
                                                                /*throws=*/true)},
                               {}, pool);
  host->set_locale("en");
  // This listing does two things the later checks rely on: it records "tervane.flaky" as seen, and
  // it makes "tervane.broken" throw and so fail.
  EXPECT_EQ(ids(host->content_sources()), (std::vector<std::string>{"tervane.flaky=Flaky"}));
  // Never answered as a source: failed, but not a stopped content source.
  EXPECT_EQ(host->failed_source("tervane.broken"), (content::StoppedSource{"Broken", "plugin panicked"}));
  EXPECT_FALSE(host->stopped_content_source());

  // The flaky source now fails a call; it was seen, so it is named.
  (void)host->call("tervane.flaky", [](const Plugin&, Context&) -> PluginResult<int> {
    // Fails the plug-in through a plain host call, not a content one; the message given here comes
    // back as the failure text.
    return std::unexpected(PluginError::invalid("bad answer"));
  });
  EXPECT_EQ(host->stopped_content_source(), (content::StoppedSource{"Flaky", "bad answer"}));
  // Both plug-ins have failed by now, so neither is listed, although the flaky one would still
  // answer `capabilities()`.
  EXPECT_TRUE(host->content_sources().empty());
}

}  // namespace
}  // namespace tervane_core::plugins
