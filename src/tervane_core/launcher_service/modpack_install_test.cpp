// Installing a catalogue modpack as a new game from a fake source, the pack served over TLS on
// loopback.
#include "tervane_core/launcher_service/modpack_install.hpp"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/launcher_service/activity_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/retry_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/fake_content_source.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/http_transport.hpp"

namespace tervane_core::launcher_service {
namespace modpack_install_test {

namespace fs = std::filesystem;
namespace api = tervane_plugin_api::content;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginResult;

// A source whose whole catalogue is `listed`: the project asked for and the flag are ignored, so
// the same list answers for any project. Tests fill it through the fixture's pointer after the
// service has opened, and an install sees what it holds at the time of the call.
class PackSource final : public tervane_testkit::FakeContentSource {
 public:
  explicit PackSource(const std::string& id) : FakeContentSource(id, id) {}
  PluginResult<std::vector<api::Version>> versions(HostContext&, const std::string&, bool) const override {
    return listed;
  }
  std::vector<api::Version> listed;
};

// A CurseForge-like catalogue whose first file resolution waits until the test releases it, so
// that an install can be held half-way through its import.
class HeldResolution final : public tervane_testkit::FakeContentSource {
 public:
  HeldResolution() : FakeContentSource("test.cf", "test.cf", api::Catalog::CurseForge) {}
  PluginResult<std::vector<api::Version>> versions(HostContext&, const std::string&, bool) const override {
    return listed;
  }
  PluginResult<std::vector<api::ResolvedFile>> resolve_files(HostContext&,
                                                             const std::vector<api::VersionRef>&) const override {
    // The lock guards the counter and the flag, and the wait below gives it up while it sleeps.
    // That lets a second install come through here while the first is still held.
    std::unique_lock lock(mutex_);
    // Only the first call waits. It wakes `wait_held` and then sleeps with no time limit until
    // `release`; the second finds the counter at 1 and goes straight on.
    if (calls_++ == 0) {
      changed_.notify_all();
      changed_.wait(lock, [&] { return released_; });
    }
    // An empty answer resolves none of the pack's files, which is why the test below expects its
    // one file to be counted as manual.
    return std::vector<api::ResolvedFile>{};
  }
  // Tells whether a resolution has begun. The counter is tested as well as the signal, so a call
  // that came in before this wait is noticed too; after 30 seconds without one the answer is
  // false.
  bool wait_held() const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return calls_ > 0; });
  }
  void release() {
    // The flag changes under the lock, so the waiter cannot miss it between testing the flag and
    // going to sleep. A release that comes before the first resolution also works, as the flag
    // stays set.
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::vector<api::Version> listed;

 private:
  // Mutable because `resolve_files` and `wait_held` are const, yet they lock, count and signal.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable int calls_ = 0;
  bool released_ = false;
};

// Opens a real service on a temporary folder with three fake sources, and a loopback TLS server
// that hands out packs. A test sets the listed versions, serves the files it wants found, and
// calls `install_modpack`; a file left unserved makes the download fail.
class ModpackInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // The index lists no files, so the pack itself is the one thing to fetch from the catalogue;
    // its content is the single override.
    const auto bytes = tervane_archive::testing::zip_bytes(
        dir.path() / "scratch.zip",
        {{"modrinth.index.json",
          R"({"formatVersion":1,"game":"minecraft","name":"Tiny Pack","dependencies":{"minecraft":"1.21.1",
              "fabric-loader":"0.16"},"files":[]})"},
         {"overrides/options.txt", "fov:1"}});
    pack.assign(bytes.begin(), bytes.end());
    LauncherServiceOptions options;
    options.root = dir.path() / "data";
    tervane_transfer::HttpTransportOptions transport;
    // The file server's certificate comes from the same test authority. Without its CA file the
    // transport would refuse the TLS connection to loopback.
    transport.ca_file = authority.ca_file();
    auto https = tervane_transfer::HttpTransport::create(transport);
    ASSERT_TRUE(https);
    options.transport = std::make_shared<tervane_transfer::HttpTransport>(std::move(*https));
    options.workers = {.workers = 1, .max_blocking_threads = 4};
    // The fixture keeps its own pointers to the sources, so a test can change their lists while
    // the service runs.
    options.plugins = {modrinth, other, curseforge};
    auto opened = LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service = std::move(*opened);
  }

  // Builds a listed version with one primary file. Size and SHA-1 are those of `pack` whatever the
  // file is called, so a test serving other bytes must replace both. Nothing is served here: the
  // URL works only once the test serves that name.
  api::Version version(const std::string& id, const std::string& published, const std::string& file,
                       const std::string& project = "pack") const {
    api::Version out;
    out.id = id;
    out.project_id = project;
    out.published = published;
    out.files = {api::VersionFile{.url = files.url("/" + file),
                                  .filename = file,
                                  .primary = true,
                                  .size = pack.size(),
                                  .sha1 = tervane_io::digest_hex(tervane_io::DigestKind::Sha1, std::string_view(pack)),
                                  .download_page = std::nullopt}};
    return out;
  }

  fs::path downloads() const { return dir.path() / "data" / "downloads"; }
  // A folder that was never made counts as empty, so the check also holds for installs that
  // stopped early.
  bool downloads_empty() const { return !fs::exists(downloads()) || fs::is_empty(downloads()); }

  tervane_testkit::TempDir dir;
  tervane_testkit::TestAuthority authority;
  // Declared after the authority because it is built from it; members are made in the order they
  // stand.
  tervane_testkit::HttpServer files{authority};
  std::string pack;
  std::shared_ptr<PackSource> modrinth = std::make_shared<PackSource>("tervane.modrinth");
  std::shared_ptr<PackSource> other = std::make_shared<PackSource>("test.other");
  std::shared_ptr<HeldResolution> curseforge = std::make_shared<HeldResolution>();
  std::shared_ptr<LauncherService> service;
};

// Only new.mrpack is served, so choosing any other version would end in a failed download. The
// first source has its newest version in the middle of the list, which shows that the date decides
// and not the position.
TEST_F(ModpackInstall, TakesTheLastPublishedVersionAndRecordsWhereTheGameCameFrom) {
  files.serve("/new.mrpack", pack);
  // Equal publication texts: the later one listed wins.
  modrinth->listed = {version("old", "2024-01-01", "old.mrpack"), version("new", "2024-05-01", "new.mrpack", ""),
                      version("older", "2023-01-01", "older.mrpack")};
  other->listed = {version("a", "2024-05-01", "missing.mrpack"), version("b", "2024-05-01", "new.mrpack")};
  // The first source records the bare project id, the other one puts its own id in front: "pack"
  // against "test.other/pack".
  const std::pair<const char*, const char*> cases[] = {{"tervane.modrinth", "pack"}, {"test.other", "test.other/pack"}};
  for (const auto& [source, origin] : cases) {
    auto installed = install_modpack(*service, source, "pack", std::nullopt, {});
    ASSERT_TRUE(installed) << source << ": " << installed.error().message();
    // Both rounds install the same pack into one library, so only the nine characters of the
    // pack's name are compared and the rest of the game's name is left open.
    EXPECT_EQ(installed->record.name.substr(0, 9), "Tiny Pack");
    EXPECT_EQ(installed->manual, 0u);
    // A version that names no project still records the one asked for.
    const auto stored = service->instance_library().instance(installed->record.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->source_project, origin);
    EXPECT_TRUE(downloads_empty());
    const auto finished = activity_view(*service, 10).finished;
    ASSERT_FALSE(finished.empty());
    // In the second round the first install is already in the list, so this also requires the
    // latest task to come first.
    EXPECT_EQ(finished[0].instance_id, installed->record.id);
    // The retry keeps the request as it was made: no version was named, so none is recorded, even
    // though a particular one was installed.
    EXPECT_EQ(finished[0].retry,
              (activity::RetryAction{activity::RetryAction::InstallModpack{source, "pack", std::nullopt}}));
  }
}

// Holds one install in the middle of its import while another of the same file runs from start to
// end. Each must get its own game, and neither may take away or leave behind the downloaded pack.
TEST_F(ModpackInstall, TwoInstallsOfOneFileAtOnceBothMakeTheirGame) {
  const auto bytes = tervane_archive::testing::zip_bytes(
      dir.path() / "cf-scratch.zip",
      {{"manifest.json", R"({"name":"CF pack","minecraft":{"version":"1.20.1","modLoaders":[{"id":"forge-47.2.0"}]},
                             "files":[{"projectID":1,"fileID":2}]})"},
       {"overrides/config/a.toml", "a=1"}});
  const std::string cf_pack(bytes.begin(), bytes.end());
  files.serve("/cf.zip", cf_pack);
  auto listed = version("v1", "2024", "cf.zip", "cf");
  // The helper described the fixture's pack; size and hash must match the bytes served here or the
  // download would not fit its listing.
  listed.files[0].size = cf_pack.size();
  listed.files[0].sha1 = tervane_io::digest_hex(tervane_io::DigestKind::Sha1, std::string_view(cf_pack));
  curseforge->listed = {listed};

  // The first install waits inside its import, its pack downloaded; the second runs through.
  auto first =
      std::async(std::launch::async, [&] { return install_modpack(*service, "test.cf", "cf", std::nullopt, {}); });
  ASSERT_TRUE(curseforge->wait_held());
  auto second = install_modpack(*service, "test.cf", "cf", std::nullopt, {});
  // The release and the `get` come before the result checks. A failed assertion returns from the
  // test, and the future of `std::async` waits for its thread on destruction, so leaving with the
  // first install still held would hang.
  curseforge->release();
  auto held = first.get();
  ASSERT_TRUE(second) << second.error().message();
  ASSERT_TRUE(held) << held.error().message();
  for (const auto* installed : {&*held, &*second}) {
    EXPECT_EQ(installed->manual, 1u);
    EXPECT_TRUE(fs::exists(service->layout().game(installed->record.id) / "config" / "a.toml"));
  }
  EXPECT_NE(held->record.id, second->record.id);
  EXPECT_TRUE(downloads_empty());
}

// Four refusals with their exact texts: a name with a slash, a name with a leading space, a
// version without files, and an id that is not listed. The last two share one message.
TEST_F(ModpackInstall, RefusesWhatItCannotInstallBeforeDownloading) {
  modrinth->listed = {version("v1", "2024", "a/b.mrpack"), version("v2", "2024", " lead.mrpack"),
                      version("v3", "2024", "fine.mrpack")};
  modrinth->listed[2].files.clear();
  const std::pair<const char*, const char*> cases[] = {
      {"v1", R"(install failed: unsafe file name "a/b.mrpack")"},
      {"v2", R"(install failed: unsafe file name " lead.mrpack")"},
      {"v3", "no version fits this instance"},
      {"gone", "no version fits this instance"},
  };
  for (const auto& [wanted, text] : cases) {
    auto installed = install_modpack(*service, "tervane.modrinth", "pack", wanted, {});
    ASSERT_FALSE(installed) << wanted;
    EXPECT_EQ(installed.error().message(), text);
  }
  // The server saw no request at all, so each refusal came from the listing alone.
  EXPECT_TRUE(files.received().empty());
  EXPECT_TRUE(service->instance_library().library().instances.empty());
}

// The file is not served at first, so the download fails and leaves a finished task with its
// retry. Once the file is there, running that retry must make the game without further input.
TEST_F(ModpackInstall, AFailedInstallRunsAgainFromItsRetry) {
  modrinth->listed = {version("v1", "2024", "late.mrpack")};
  auto failed = install_modpack(*service, "tervane.modrinth", "pack", "v1", {});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(downloads_empty());
  auto finished = activity_view(*service, 10).finished;
  ASSERT_EQ(finished.size(), 1u);
  const auto retry = finished[0].retry;
  ASSERT_TRUE(retry.has_value());
  files.serve("/late.mrpack", pack);
  ASSERT_TRUE(retry_task(*service, retry.value_or(activity::RetryAction{})));
  const auto games = service->instance_library().library().instances;
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].source_project, "pack");
  // The retry ran as a task of its own, next to the failed one.
  EXPECT_EQ(activity_view(*service, 10).finished.size(), 2u);
}

// The token is cancelled before the call, and the file is served, so cancellation is the one
// reason to fail. The attempt still shows up among the finished tasks, marked as cancelled.
TEST_F(ModpackInstall, ACancelledInstallMakesNoGame) {
  files.serve("/p.mrpack", pack);
  modrinth->listed = {version("v1", "2024", "p.mrpack")};
  tervane_transfer::CancellationToken token;
  token.cancel();
  auto installed = install_modpack(*service, "tervane.modrinth", "pack", std::nullopt, token);
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().message(), "operation was cancelled");
  EXPECT_TRUE(service->instance_library().library().instances.empty());
  EXPECT_EQ(activity_view(*service, 10).finished[0].outcome, activity::TaskOutcome::cancelled());
}

}  // namespace modpack_install_test
}  // namespace tervane_core::launcher_service
