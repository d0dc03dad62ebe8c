// Installing versions from a content source against a loopback file server.
#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/installed/fake_source_test_support.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/http_transport.hpp"

namespace tervane_core::content::installed {
namespace {

namespace fs = std::filesystem;
namespace tt = tervane_transfer;
using plugins::PluginHost;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginResult;

// Stands in for a content source whose answers a test sets by assigning `listed` and `known`. The
// fixture registers two of them: installs name the first, and the second matters only through
// `identify`.
class InstallSource final : public testing::FakeSource {
 public:
  InstallSource(const std::string& id, api::Catalog catalog) : testing::FakeSource(id, id, catalog) {}
  // The project id and the flag are ignored, so a test gets the same list back whatever project it
  // asks for.
  PluginResult<std::vector<api::Version>> versions(HostContext&, const std::string&, bool) const override {
    return listed;
  }
  PluginResult<api::VersionsByKey> identify(HostContext&, const std::vector<api::FileIdentity>& files) const override {
    // A file whose key is not in `known` is left out of the answer, which differs from an error:
    // the caller sees a successful answer lacking that key.
    api::VersionsByKey out;
    for (const auto& file : files)
      if (auto found = known.find(file.key); found != known.end()) out[file.key] = found->second;
    return out;
  }

  std::vector<api::Version> listed;
  std::map<std::string, api::Version> known;
};

// Builds a Fabric version of "proj" with a single primary file. The default game version equals
// that of the fixture's game, so a test passes another one, such as "1.19.2", to get a version
// that does not fit. Passing no SHA-1 leaves the download to be checked by size alone.
api::Version version(const std::string& id, api::ReleaseChannel channel, const std::string& published,
                     const std::string& url, const std::string& filename, std::optional<std::string> sha1,
                     const std::string& game = "1.20.1") {
  api::Version out;
  out.id = id;
  out.project_id = "proj";
  out.channel = channel;
  out.game_versions = {game};
  out.loaders = {"fabric"};
  out.published = published;
  api::VersionFile file;
  file.url = url;
  file.filename = filename;
  file.primary = true;
  // Without a digest the size is what the download is checked by: that of `release_bytes`.
  if (!sha1) file.size = 11;
  file.sha1 = std::move(sha1);
  out.files = {file};
  return out;
}

// Wires the content service to a real HTTP transport, a loopback server and one Fabric 1.20.1 game
// in a temporary folder. The member order matters: initializers use members declared above them,
// and destruction runs in reverse, so `content` goes before the host, registry, tasks and network
// it was built from.
class Install : public ::testing::Test {
 protected:
  // Setup is checked with EXPECT because the fatal ASSERT macros of GoogleTest return from the
  // function and cannot be used in a constructor.
  Install() {
    auto store = settings::SettingsStore::open(layout);
    EXPECT_TRUE(store);
    shared = std::make_shared<settings::SharedSettings>(std::move(*store));
    auto transport = tt::HttpTransport::create();
    EXPECT_TRUE(transport);
    // Held in an optional because it needs the transport and the settings, which exist only once
    // the constructor body has run this far. Partial downloads go beside the data folder, not into
    // it.
    network.emplace(std::make_shared<tt::HttpTransport>(std::move(*transport)), shared, dir.path() / "partial");
    auto library = instances::InstanceStore::open(layout);
    EXPECT_TRUE(library);
    registry = std::make_unique<instances::Instances>(std::move(*library));
    // The id given to the new game is kept, as `mods`, `history` and the install calls address the
    // game by it.
    id = registry->lock()
             ->create({.name = "Game",
                       .game_version = "1.20.1",
                       .loader_version = std::nullopt,
                       .loader = instances::Loader::Fabric},
                      100)
             ->id;
    host = PluginHost::make({curse, modrinth}, {}, pool);
    host->set_locale("en");
    content = std::make_unique<Content>(ContentParts{.plugins = host,
                                                     .root = layout.root(),
                                                     .network = *network,
                                                     .tasks = tasks,
                                                     .instances = *registry,
                                                     .settings = shared,
                                                     .translations = nullptr});
    // Just these two paths are served. A test that wants a failing download points at another one,
    // such as "/missing.jar".
    server.serve("/release.jar", release_bytes);
    server.serve("/beta.jar", "beta");
  }
  // The body of a destructor runs before any member is destroyed, so the network is shut down
  // while the server, the tasks and the content service still exist.
  ~Install() override { network->shutdown(); }

  // Goes through the first source and "proj". Without a wanted id the service chooses the version
  // itself; with an id it takes that version or fails. On success the result is the name of the
  // installed file.
  Result<std::string> install(std::optional<std::string> wanted, ProjectKind kind = ProjectKind::mod,
                              tt::CancellationToken token = {}) {
    return content->install_from(id, "test.curse", "proj", std::move(wanted), kind, token);
  }

  fs::path mods() const { return layout.game(id) / "mods"; }

  // Reads the log from disk again on each call and keeps only the subjects of change events, in
  // log order. Events of other kinds are skipped, so they cannot upset the exact comparisons in
  // the tests.
  std::vector<std::string> history() const {
    std::vector<std::string> out;
    auto read = instances::HistoryLog::for_instance(layout.root(), id).read();
    for (const auto& event : read->events)
      if (const auto* change = std::get_if<instances::ChangeEvent>(&event)) out.push_back(change->subject);
    return out;
  }

  std::vector<activity::FinishedTask> finished() const { return tasks.view(20, {}).finished; }

  // Declared first because the layout and the activity log take their paths from it, and so that
  // the folder outlives whatever works in it.
  tervane_testkit::TempDir dir;
  storage::Layout layout{dir.path() / "data"};
  tervane_testkit::HttpServer server;
  // The digest below follows these bytes by itself, but the size of 11 in `version` does not:
  // other bytes of another length need that number changed too.
  std::string release_bytes = "release-jar";
  std::string release_sha1 = tervane_io::digest_hex(tervane_io::DigestKind::Sha1, std::string_view(release_bytes));
  // One settings object, handed to both the network and the content service.
  std::shared_ptr<settings::SharedSettings> shared;
  std::optional<network::Network> network;
  activity::Tasks tasks{activity::ActivityLog::open(dir.path())};
  std::unique_ptr<instances::Instances> registry;
  std::string id;
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 8});
  // The tests keep these pointers after the host is made, so they can change what a source answers
  // between two installs.
  std::shared_ptr<InstallSource> curse = std::make_shared<InstallSource>("test.curse", api::Catalog::CurseForge);
  std::shared_ptr<InstallSource> modrinth = std::make_shared<InstallSource>("test.modrinth", api::Catalog::Modrinth);
  std::shared_ptr<PluginHost> host;
  std::unique_ptr<Content> content;
};

// The beta was published in June and the release in January, yet with no version named the release
// is taken: the channel outweighs the date.
TEST_F(Install, InstallsTheBestFittingReleaseOnceAndNotesIt) {
  curse->listed = {version("r", api::ReleaseChannel::Release, "2024-01-01T00:00:00Z", server.url("/release.jar"),
                           "release.jar", release_sha1),
                   version("b", api::ReleaseChannel::Beta, "2024-06-01T00:00:00Z", server.url("/beta.jar"), "beta.jar",
                           std::nullopt)};
  auto installed = install(std::nullopt);
  ASSERT_TRUE(installed) << installed.error().message();
  EXPECT_EQ(*installed, "release.jar");
  EXPECT_EQ(tervane_io::digest_hex(tervane_io::DigestKind::Sha1, std::string_view(release_bytes)),
            items::sha1_hex(mods() / "release.jar").value());
  // The same file already in place: nothing is fetched again, the install still counts.
  ASSERT_TRUE(install("r"));
  EXPECT_EQ(server.requests("/release.jar"), 1U);
  // Two entries against one request: the history records installs, not downloads.
  EXPECT_EQ(history(), (std::vector<std::string>{"release.jar", "release.jar"}));
  ASSERT_EQ(finished().size(), 2U);
}

TEST_F(Install, RefusesWhatDoesNotFitOrWouldReplaceAnotherFile) {
  // This version has the right digest and a working address, so its game version, 1.19.2 against
  // the game's 1.20.1, is the only reason to refuse it.
  curse->listed = {version("old", api::ReleaseChannel::Release, "2023-01-01T00:00:00Z", server.url("/release.jar"),
                           "old.jar", release_sha1, "1.19.2"),
                   version("r", api::ReleaseChannel::Release, "2024-01-01T00:00:00Z", server.url("/release.jar"),
                           "release.jar", release_sha1),
                   version("b", api::ReleaseChannel::Beta, "2024-06-01T00:00:00Z", server.url("/beta.jar"), "beta.jar",
                           std::nullopt)};
  EXPECT_EQ(install("old").error().message(), "no version fits this instance");
  // An id the source does not list gives the same message as a version that does not fit.
  EXPECT_EQ(install("gone").error().message(), "no version fits this instance");

  dir.write(mods() / "release.jar", "someone else's");
  // The bytes in place do not hash to the expected SHA-1, so the file counts as someone else's and
  // is kept, where a matching one would have counted as installed.
  EXPECT_EQ(install("r").error().message(), "\"release.jar\" already exists");
  EXPECT_EQ(tervane_archive::testing::read_bytes(mods() / "release.jar"), "someone else's");
  // Without an expected SHA-1 even equal bytes are not taken over.
  dir.write(mods() / "beta.jar", "beta");
  EXPECT_EQ(install("b").error().message(), "\"beta.jar\" already exists");
  // The sum of zero shows that each refusal came before any download began.
  EXPECT_EQ(server.requests("/release.jar") + server.requests("/beta.jar"), 0U);
  EXPECT_TRUE(history().empty());
}

TEST_F(Install, FallsBackToTheModrinthAddressOfTheSameFile) {
  // The second source knows the same bytes by their SHA-1 and has an address for them, which the
  // first source's version lacks.
  api::Version elsewhere = version("m", api::ReleaseChannel::Release, "2024-01-01T00:00:00Z",
                                   server.url("/release.jar"), "release.jar", release_sha1);
  modrinth->known = {{release_sha1, elsewhere}};
  auto hidden = version("r", api::ReleaseChannel::Release, "2024-01-01T00:00:00Z", "", "hidden.jar", release_sha1);
  // The page is what the user is sent to when no address can be found; the error at the end of
  // this test must carry it.
  hidden.files[0].download_page = "https://example.invalid/files/1";
  curse->listed = {hidden};
  auto installed = install("r");
  ASSERT_TRUE(installed) << installed.error().message();
  // The bytes come from the other source's address, but the file keeps the name given by the
  // version that was asked for.
  EXPECT_EQ(*installed, "hidden.jar");

  // Both steps are needed for the second attempt to fail: with the entry the fallback would work
  // again, and with the file in place its matching SHA-1 would make the install succeed without a
  // download.
  modrinth->known.clear();
  fs::remove(mods() / "hidden.jar");
  auto manual = install("r");
  ASSERT_FALSE(manual);
  EXPECT_TRUE(manual.error().is(ServiceError::Kind::ManualDownload));
  EXPECT_EQ(manual.error().page(), "https://example.invalid/files/1");
}

TEST_F(Install, ABusyOrCancelledInstallWritesNothing) {
  curse->listed = {version("r", api::ReleaseChannel::Release, "2024-01-01T00:00:00Z", server.url("/release.jar"),
                           "release.jar", release_sha1)};
  {
    // The lease holds the game until the end of this block. The attempts below need it gone, or
    // they too would be reported as busy.
    auto lease = registry->reserve(id);
    ASSERT_TRUE(lease);
    EXPECT_TRUE(install("r").error().is(ServiceError::Kind::InstanceBusy));
    // An install turned away because the game is busy leaves no finished task behind.
    EXPECT_TRUE(finished().empty());
  }
  tt::CancellationToken token;
  // Cancelled before the install starts, so the outcome does not depend on timing.
  token.cancel();
  EXPECT_EQ(install("r", ProjectKind::mod, token).error().message(), "operation was cancelled");
  EXPECT_FALSE(fs::exists(mods() / "release.jar"));
  // The version itself fits; it is the modpack kind that this way of installing turns down.
  EXPECT_TRUE(install("r", ProjectKind::modpack).error().is(ServiceError::Kind::InstallFailed));
  EXPECT_TRUE(content->install_from("nobody", "test.curse", "proj", std::nullopt, ProjectKind::mod, {})
                  .error()
                  .is(ServiceError::Kind::NoInstance));
}

TEST_F(Install, SavesANamedVersionWithoutAnyGame) {
  // Made for 1.7.10, which the fixture's game does not run. Saving looks the version up by id
  // only, so this is no obstacle.
  curse->listed = {version("r", api::ReleaseChannel::Release, "2024-01-01T00:00:00Z", server.url("/release.jar"),
                           "release.jar", release_sha1, "1.7.10")};
  const fs::path target = dir.path() / "saved" / "copy.jar";
  fs::create_directories(target.parent_path());
  // The result is the file name from the version, "release.jar", even though the copy is written
  // as "copy.jar".
  EXPECT_EQ(content->save_version_as("test.curse", "proj", "r", target, {}), "release.jar");
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(content->save_version_as("test.curse", "proj", "gone", target, {}).error().message(),
            "no version fits this instance");
  EXPECT_TRUE(history().empty());
}

// Saving differs from installing here: an install refuses a name that is taken, while the
// destination of a save is overwritten. The old text is 17 bytes long and the version states 11.
TEST_F(Install, SavingWithoutADigestReplacesWhatIsAtTheDestination) {
  curse->listed = {version("r", api::ReleaseChannel::Release, "2024-01-01T00:00:00Z", server.url("/release.jar"),
                           "release.jar", std::nullopt)};
  const fs::path target = dir.path() / "saved" / "copy.jar";
  dir.write(target, "an older download");
  EXPECT_EQ(content->save_version_as("test.curse", "proj", "r", target, {}), "release.jar");
  EXPECT_EQ(tervane_archive::testing::read_bytes(target), release_bytes);
}

TEST_F(Install, SwitchingReplacesTheFileAndKeepsItDisabled) {
  curse->listed = {version("r", api::ReleaseChannel::Release, "2024-01-01T00:00:00Z", server.url("/release.jar"),
                           "release.jar", release_sha1, "1.7.10")};
  dir.write(mods() / "old.jar", "old");
  // A version that does not fit the game may still be chosen.
  auto switched = content->switch_content_version(id, ProjectKind::mod, "old.jar", "test.curse", "proj", "r", {});
  ASSERT_TRUE(switched) << switched.error().message();
  EXPECT_EQ(*switched, "release.jar");
  EXPECT_FALSE(fs::exists(mods() / "old.jar"));
  EXPECT_TRUE(fs::exists(mods() / "release.jar"));

  // Frees the name for the next switch, which also ends in "release.jar" and would be refused if a
  // different file still held it.
  fs::remove(mods() / "release.jar");
  dir.write(mods() / "off.jar.disabled", "off");
  switched = content->switch_content_version(id, ProjectKind::mod, "off.jar.disabled", "test.curse", "proj", "r", {});
  ASSERT_TRUE(switched) << switched.error().message();
  // The returned name leaves out the ".disabled" suffix, although the file on disk has it.
  EXPECT_EQ(*switched, "release.jar");
  EXPECT_FALSE(fs::exists(mods() / "off.jar.disabled"));
  EXPECT_FALSE(fs::exists(mods() / "release.jar"));
  EXPECT_TRUE(fs::exists(mods() / "release.jar.disabled"));

  // Same name, disabled: the file is replaced in place and stays disabled.
  dir.write(mods() / "release.jar.disabled", "stale");
  switched =
      content->switch_content_version(id, ProjectKind::mod, "release.jar.disabled", "test.curse", "proj", "r", {});
  ASSERT_TRUE(switched) << switched.error().message();
  EXPECT_EQ(tervane_archive::testing::read_bytes(mods() / "release.jar.disabled"), release_bytes);
  EXPECT_FALSE(fs::exists(mods() / "release.jar"));
  // One entry for each switch, each naming the new file and not the one it replaced.
  EXPECT_EQ(history(), (std::vector<std::string>{"release.jar", "release.jar", "release.jar"}));
  ASSERT_EQ(finished().size(), 3U);
  EXPECT_EQ(finished().front().category, activity::TaskCategory::Update);
}

// The old content, "old version", is 11 bytes long, exactly the size the version states. A check
// by size alone would take it for the wanted file and leave it, so this holds the switch to a real
// download.
TEST_F(Install, ASwitchToAFileOfTheSameNameWithoutADigestReplacesIt) {
  curse->listed = {version("r", api::ReleaseChannel::Release, "2024-01-01T00:00:00Z", server.url("/release.jar"),
                           "release.jar", std::nullopt)};
  for (const std::string current : {"release.jar", "release.jar.disabled"}) {
    dir.write(mods() / current, "old version");
    auto switched = content->switch_content_version(id, ProjectKind::mod, current, "test.curse", "proj", "r", {});
    ASSERT_TRUE(switched) << switched.error().message();
    EXPECT_EQ(tervane_archive::testing::read_bytes(mods() / current), release_bytes) << current;
    // Clears the folder so that the disabled round does not meet the enabled file of the first
    // round.
    fs::remove(mods() / current);
  }
  // One request for each round.
  EXPECT_EQ(server.requests("/release.jar"), 2U);
}

TEST_F(Install, ASwitchThatCannotFinishKeepsTheOldFile) {
  curse->listed = {version("r", api::ReleaseChannel::Release, "2024-01-01T00:00:00Z", server.url("/release.jar"),
                           "release.jar", release_sha1),
                   version("gone", api::ReleaseChannel::Release, "2024-01-01T00:00:00Z", server.url("/missing.jar"),
                           "missing.jar", std::nullopt)};
  const auto attempt = [&](std::string_view file, std::string_view target) {
    return content->switch_content_version(id, ProjectKind::mod, file, "test.curse", "proj", target, {});
  };
  dir.write(mods() / "a.jar", "a");
  // A disabled file occupies its plain name too: "release.jar.disabled" is enough to block a
  // switch to "release.jar".
  dir.write(mods() / "release.jar.disabled", "mine");
  EXPECT_EQ(attempt("a.jar", "r").error().message(), "\"release.jar\" already exists");
  fs::remove(mods() / "release.jar.disabled");
  EXPECT_EQ(attempt("a.jar", "nothing").error().message(), "no version fits this instance");
  // The file to replace has to exist, and its name may not lead out of the content folder; the two
  // cases give different kinds of error.
  EXPECT_TRUE(attempt("absent.jar", "r").error().is(ServiceError::Kind::Io));
  EXPECT_TRUE(attempt("../a.jar", "r").error().is(ServiceError::Kind::Content));
  // The four attempts above failed before anything was fetched.
  EXPECT_EQ(server.requests("/release.jar"), 0U);
  // This one gets as far as the download, whose address is not served. The old file must still be
  // there afterwards, so it may be given up only once the new one has arrived.
  auto failed = attempt("a.jar", "gone");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message().starts_with("install failed: ")) << failed.error().message();
  EXPECT_EQ(tervane_archive::testing::read_bytes(mods() / "a.jar"), "a");
  EXPECT_TRUE(history().empty());
  {
    auto lease = registry->reserve(id);
    EXPECT_TRUE(attempt("a.jar", "r").error().is(ServiceError::Kind::InstanceBusy));
  }
}

}  // namespace
}  // namespace tervane_core::content::installed
