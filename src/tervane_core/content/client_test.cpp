/*
 * Drives ContentClient through a real PluginHost against an in-memory catalogue, checking which
 * calls reach the source, how requests and answers are converted, and which failures stop the
 * plug-in. Each test builds a catalogue and host with make(), gets a client, and then reads back
 * what the catalogue recorded. The call counter matters as much as the results: an unchanged count
 * shows that the client or host answered without the source. A stopped plug-in stays stopped for
 * the rest of its test, so steps that provoke a stop come after those needing a running source.
 */
#include "tervane_core/content/client.hpp"

#include <atomic>

#include <gtest/gtest.h>

#include "tervane_core/plugins/plugin_host.hpp"

namespace tervane_core::content {
namespace {

using plugins::PluginHost;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::Manifest;
using tervane_plugin_api::plugin::Plugin;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::PluginResult;
using tervane_plugin_api::plugin::PluginState;
using tervane_plugin_api::plugin::Words;

// A catalogue whose next answer the test chooses.
class Catalogue final : public Plugin, public api::ContentSource {
 public:
  // Steers versions() alone; search(), identify() and latest_for() answer whatever is set here.
  enum class Next { Answer, NetworkFailure, Refusal };
  explicit Catalogue(api::Capabilities capabilities, bool role = true)
      : capabilities_(std::move(capabilities)), role_(role) {}

  Manifest manifest() const override {
    Manifest out;
    out.id = "test.catalogue";
    out.name = Words{"目录", "Catalogue"};
    // No test switches the plug-in on, so it has to start enabled or content_client() would find
    // no source.
    out.enabled_by_default = true;
    return out;
  }
  // Without the role the plug-in is still registered with the host but offers no content source,
  // which is the case the last test needs.
  const api::ContentSource* content_source() const override { return role_ ? this : nullptr; }
  api::Capabilities capabilities() const override { return capabilities_; }
  PluginResult<api::SearchPage> search(HostContext&, const api::SearchQuery& query) const override {
    ++calls;
    last_query = query;
    api::SearchPage page;
    // The hit is a shader whatever kind was asked for, so a test can tell a converted hit kind
    // from one copied out of the request.
    page.hits = {api::SearchHit{.id = "p", .kind = api::ProjectKind::Shader}};
    page.total = 1;
    return page;
  }
  PluginResult<std::vector<api::Version>> versions(HostContext&, const std::string& project,
                                                   bool changelog) const override {
    ++calls;
    if (auto failure = fail()) return std::unexpected(*failure);
    api::Version version;
    version.id = "v";
    version.project_id = project;
    // The text appears only when the changelog flag arrives, which lets a test see that
    // versions_with_changelog() passed it on.
    version.changelog = changelog ? "notes" : "";
    return std::vector<api::Version>{version};
  }
  PluginResult<api::VersionsByKey> identify(HostContext&, const std::vector<api::FileIdentity>& files) const override {
    ++calls;
    identified = files;
    api::VersionsByKey out;
    // One entry goes back per file received, so the size of the client's result also shows how
    // many files were sent.
    for (const auto& file : files) out[file.key].id = "for-" + file.key;
    return out;
  }
  PluginResult<api::VersionsByKey> latest_for(HostContext&, const std::vector<api::FileIdentity>& files,
                                              const std::string& game,
                                              const std::optional<std::string>& loader) const override {
    ++calls;
    api::VersionsByKey out;
    // The id echoes both arguments, for example "1.20.1/neoforge", and "none" stands for an absent
    // loader.
    for (const auto& file : files) out[file.key].id = game + "/" + loader.value_or("none");
    return out;
  }

  // The operations are const, so what they record is mutable. They run on the host's pool while
  // the test thread reads, hence the atomics; last_query and identified are plain and should be
  // read only after the client call has returned.
  mutable std::atomic<int> calls = 0;
  mutable api::SearchQuery last_query;
  mutable std::vector<api::FileIdentity> identified;
  std::atomic<Next> next = Next::Answer;

 private:
  // Gives the error versions() should return, or nothing when it should go on and answer.
  std::optional<PluginError> fail() const {
    switch (next.load()) {
      case Next::NetworkFailure: return PluginError::network_failure("HTTP 503 from the catalogue");
      case Next::Refusal: return PluginError::invalid("bad request");
      case Next::Answer: break;
    }
    return std::nullopt;
  }
  api::Capabilities capabilities_;
  bool role_;
};

// Describes two kinds: mods with deliberate limits and shaders with defaults alone. Resource packs
// and modpacks are left out, so a search for them has no support to match.
api::Capabilities modrinth_like() {
  api::Capabilities capabilities;
  api::KindSupport mods;
  mods.kind = api::ProjectKind::Mod;
  // Newest is missing, to force a fallback, and Author is present although the discovery model has
  // no index for it.
  mods.sorts = {api::Sort::Relevance, api::Sort::Downloads, api::Sort::Author};
  mods.max_game_versions = 0;
  mods.loaders = api::PickSupport{1, true, false, false};
  mods.exclude_kinds = true;
  mods.web_base = "https://catalogue/mods";
  api::KindSupport shaders;
  shaders.kind = api::ProjectKind::Shader;
  capabilities.kinds = {mods, shaders};
  capabilities.fingerprints = {api::FingerprintKind::Sha1};
  capabilities.catalog = api::Catalog::Modrinth;
  return capabilities;
}

// Gives every test its own worker pool, catalogue and host, so a plug-in stopped in one test
// cannot affect another.
class Client : public ::testing::Test {
 protected:
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 8});

  // Returns the catalogue next to the host that runs it, so a test can change its next answer or
  // read its records between calls.
  std::pair<std::shared_ptr<Catalogue>, std::shared_ptr<PluginHost>> make(api::Capabilities capabilities,
                                                                          bool role = true) {
    auto catalogue = std::make_shared<Catalogue>(std::move(capabilities), role);
    auto host = PluginHost::make({catalogue}, {}, pool);
    // The expected messages begin with "Catalogue", the second of the manifest's two names, so the
    // locale is fixed to English.
    host->set_locale("en");
    return {catalogue, host};
  }
};

TEST_F(Client, SearchesOnlyKindsTheSourceServesAndConvertsTheAnswer) {
  auto [catalogue, host] = make(modrinth_like());
  auto client = content_client(*host, "test.catalogue");
  ASSERT_TRUE(client);
  EXPECT_EQ(client->catalog(), Catalog::Modrinth);

  SearchRequest request;
  request.kind = ProjectKind::resource_pack;
  // Resource packs are not among the served kinds, so an empty page comes back and the counter
  // stays at 0.
  EXPECT_EQ(client->search(request), SearchPage{});
  EXPECT_EQ(catalogue->calls, 0);

  request.kind = ProjectKind::mod;
  // Index 3 is newest, which the mods support does not list, so the query arrives with the first
  // listed sort, Relevance. Of the two loaders, the limit of one lets a single pick through.
  request.sort = 3;
  request.loaders = {{"fabric"}, {"quilt"}};
  auto page = client->search(request);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->hits.front().kind, ProjectKind::shader);
  EXPECT_EQ(catalogue->last_query.sort, api::Sort::Relevance);
  EXPECT_EQ(catalogue->last_query.loaders.size(), 1u);

  auto abilities = client->abilities();
  ASSERT_EQ(abilities.size(), 2u);
  // Relevance and Downloads become 0 and 1; Author has no index and is dropped.
  EXPECT_EQ(abilities[0].sorts, (std::vector<SortIndex>{0, 1}));
  EXPECT_EQ(abilities[0].browse_url, "https://catalogue/mods");
  EXPECT_TRUE(abilities[0].loaders && abilities[0].exclusions && abilities[0].advanced);
  // Mods allow 0 game versions and set no category rule, so both filters are reported as absent.
  EXPECT_FALSE(abilities[0].game_versions || abilities[0].categories);
  EXPECT_EQ(abilities[1].kind, ProjectKind::shader);
}

// With a source that takes Murmur2 alone, a file without that fingerprint is left out, and a
// request with no usable file makes no call.
TEST_F(Client, IdentifiesOnlyByHashesTheSourceTakes) {
  auto capabilities = modrinth_like();
  capabilities.fingerprints = {api::FingerprintKind::Murmur2};
  capabilities.flavour = 1;
  auto [catalogue, host] = make(capabilities);
  auto client = content_client(*host, "test.catalogue");
  ASSERT_TRUE(client);
  EXPECT_TRUE(client->wants_murmur2());

  auto none = client->identify({FileHashes{"aa", std::nullopt}});
  EXPECT_TRUE(none && none->empty());
  EXPECT_EQ(catalogue->calls, 0);

  // "aa" has no fingerprint, so just "bb" is sent and found. Its changelog format is Html because
  // the flavour is 1.
  auto found = client->identify({FileHashes{"bb", 7}, FileHashes{"aa", std::nullopt}});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 1u);
  EXPECT_EQ(found->at("bb").changelog_format, TextFormat::Html);
  ASSERT_EQ(catalogue->identified.size(), 1u);
  // The SHA-1 serves as the key of the answer but is not among the hashes sent.
  EXPECT_EQ(catalogue->identified[0].hashes, (std::vector<api::FileHash>{{api::FingerprintKind::Murmur2, "", 7}}));

  auto latest = client->latest_for({FileHashes{"bb", 7}}, "1.20.1", instances::Loader::NeoForge);
  EXPECT_EQ(latest->at("bb").id, "1.20.1/neoforge");
  // Vanilla has no loader name to send, so the source receives an empty optional.
  latest = client->latest_for({FileHashes{"bb", 7}}, "1.20.1", instances::Loader::Vanilla);
  EXPECT_EQ(latest->at("bb").id, "1.20.1/none");
}

// Covers no fingerprints, both kinds, and Murmur2 alone; a source that also takes SHA-1 does not
// need the fingerprint.
TEST_F(Client, WantsMurmur2OnlyForFingerprintOnlySources) {
  for (auto [kinds, wanted] : {std::pair{std::vector<api::FingerprintKind>{}, false},
                               {std::vector{api::FingerprintKind::Sha1, api::FingerprintKind::Murmur2}, false},
                               {std::vector{api::FingerprintKind::Murmur2}, true}}) {
    auto capabilities = modrinth_like();
    capabilities.fingerprints = kinds;
    auto [catalogue, host] = make(capabilities);
    EXPECT_EQ(content_client(*host, "test.catalogue")->wants_murmur2(), wanted);
  }
}

// A network failure is reported and the next call works again, while any other error used here
// stops the plug-in and its reason is repeated afterwards.
TEST_F(Client, NetworkFailuresLeaveTheSourceRunningOtherErrorsStopIt) {
  auto [catalogue, host] = make(modrinth_like());
  auto client = *content_client(*host, "test.catalogue");

  auto versions = client.versions_with_changelog("p");
  ASSERT_TRUE(versions);
  EXPECT_EQ(versions->front().changelog, "notes");
  EXPECT_EQ(versions->front().project_id, "p");

  catalogue->next = Catalogue::Next::NetworkFailure;
  EXPECT_EQ(client.versions("p").error().message(), "Catalogue did not answer: HTTP 503 from the catalogue");
  EXPECT_EQ(ServiceError(client.versions("p").error()).message(),
            "could not reach the service: Catalogue did not answer: HTTP 503 from the catalogue");
  catalogue->next = Catalogue::Next::Answer;
  EXPECT_TRUE(client.versions("p"));

  catalogue->next = Catalogue::Next::Refusal;
  EXPECT_EQ(client.versions("p").error().message(), "Catalogue stopped: bad request");
  catalogue->next = Catalogue::Next::Answer;
  // Counted after the refusal, so the equality below proves that the stopped source was not called
  // again.
  const int before = catalogue->calls;
  EXPECT_EQ(client.versions("p").error().message(), "Catalogue stopped: bad request");
  EXPECT_EQ(catalogue->calls, before);
  EXPECT_EQ(content_client(*host, "test.catalogue").error().message(), "Catalogue stopped: bad request");
}

// Summaries and file references fall back to empty lists, but a missing project operation is an
// error that stops the source, so it is asked last.
TEST_F(Client, OperationsASourceLacksAnswerEmptyOrStopIt) {
  auto [catalogue, host] = make(modrinth_like());
  auto client = *content_client(*host, "test.catalogue");
  EXPECT_EQ(client.project_summaries({"a"}).value(), std::vector<ProjectSummary>{});
  EXPECT_EQ(client.resolve_files({{"a", "b"}}).value(), std::vector<ResolvedFile>{});
  EXPECT_EQ(client.project("a").error().message(), "Catalogue stopped: content source does not offer projects");
}

TEST_F(Client, ADisabledOrRolelessPluginGivesNoAnswer) {
  auto [catalogue, host] = make(modrinth_like());
  auto client = *content_client(*host, "test.catalogue");
  // The client was made while the plug-in was enabled; disabling it now must still take effect,
  // because the client looks the plug-in up on each call.
  host->set_state("test.catalogue", PluginState{false, {}});
  auto error = client.versions("p").error();
  EXPECT_EQ(error.kind(), DiscoverError::Kind::NoSource);
  EXPECT_TRUE(ServiceError(error).is(ServiceError::Kind::NoContentSource));
  EXPECT_EQ(content_client(*host, "test.catalogue").error(), DiscoverError::no_source());
  EXPECT_EQ(content_client(*host, "other").error(), DiscoverError::no_source());

  auto [roleless, second] = make(modrinth_like(), /*role=*/false);
  // The handle is built directly, with capabilities the plug-in does not back by a role, to reach
  // the message that carries no further detail.
  auto handle =
      ContentClient(plugins::content::ContentClient({"test.catalogue", "Catalogue", modrinth_like()}, *second));
  EXPECT_EQ(handle.versions("p").error().message(), "Catalogue did not answer");
}

}  // namespace
}  // namespace tervane_core::content
