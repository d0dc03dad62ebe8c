// A game page's content writes through the real launcher service: how each batch words its
// outcome, which files it leaves changed, and what it writes to the history and the pending list.
#include "tervane_core/game_page/content_write.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/installed/fake_source_test_support.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/http_transport.hpp"

namespace tervane_core::game_page {
namespace content_write_test {
namespace {

namespace fs = std::filesystem;
namespace rq = write_request;
namespace api = tervane_plugin_api::content;
using launcher_service::LauncherService;

// A source whose answer is whatever the test puts in `listed`. It ignores the project and the flag
// it is asked with, so every project has the same versions.
class ListedSource final : public content::installed::testing::FakeSource {
 public:
  ListedSource() : FakeContentSource("test.source", "Source", api::Catalog::CurseForge) {}
  tervane_plugin_api::plugin::PluginResult<std::vector<api::Version>> versions(tervane_plugin_api::plugin::HostContext&,
                                                                               const std::string&,
                                                                               bool) const override {
    return listed;
  }
  // Public so that a test can fill it through `source_` after the service has opened.
  std::vector<api::Version> listed;
};

// Builds a version that fits the game made in `SetUp`: 1.20.1 with Fabric. An empty `url` stands
// for a file that must be downloaded by hand, with `page` as the place to get it.
api::Version version(const std::string& id, const std::string& url, const std::string& page = {}) {
  api::Version out;
  out.id = id;
  out.project_id = "proj";
  out.channel = api::ReleaseChannel::Release;
  out.game_versions = {"1.20.1"};
  out.loaders = {"fabric"};
  out.published = "2024-01-01T00:00:00Z";
  api::VersionFile file;
  file.url = url;
  file.filename = id + ".jar";
  file.primary = true;
  // The file must bring something to check it by: each served body is its version's id.
  file.size = id.size();
  // Left unset for an empty `page`, so that the case of a manual download without a known page can
  // be tested too.
  if (!page.empty()) file.download_page = page;
  out.files = {file};
  return out;
}

// Gives each test its own folder, local HTTP server, open launcher service and one Fabric game. A
// failed assertion in `SetUp` keeps the test body from running.
class ContentWrite : public testing::Test {
 protected:
  void SetUp() override {
    dir_.write("data/settings.json", R"({"schema": 1})");
    launcher_service::LauncherServiceOptions options;
    options.root = dir_.path() / "data";
    auto transport = tervane_transfer::HttpTransport::create();
    ASSERT_TRUE(transport);
    options.transport = std::make_shared<tervane_transfer::HttpTransport>(std::move(*transport));
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    // The service shares this object with the fixture, which is why a later change to
    // `source_->listed` reaches it.
    options.plugins = {source_};
    auto opened = LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service_ = std::move(*opened);
    auto made = service_->instances().lock()->create(
        {.name = "Pack", .game_version = "1.20.1", .loader_version = std::nullopt, .loader = instances::Loader::Fabric},
        1);
    ASSERT_TRUE(made) << made.error().message();
    // Taken from the created record, so the tests don't depend on how an id is formed from the
    // name.
    id_ = made->id;
  }

  fs::path game() const { return service_->layout().game(id_); }
  void mod(const std::string& name, const std::string& bytes = "jar") { dir_.write(game() / "mods" / name, bytes); }

  // Each run gets a fresh token, so no test here covers cancelling.
  std::expected<Written, WriteFailure> run(ContentRequest request) {
    return content_write(*service_, id_, std::move(request), tervane_transfer::CancellationToken{});
  }

  // Collects the subjects of the change events and skips other kinds of event. A log that cannot
  // be read gives an empty list, just like one without changes.
  std::vector<std::string> history() {
    std::vector<std::string> out;
    auto read = instances::HistoryLog::for_instance(service_->layout().root(), id_).read();
    if (!read) return out;
    for (const auto& event : read->events) {
      if (const auto* change = std::get_if<instances::ChangeEvent>(&event)) out.push_back(change->subject);
    }
    return out;
  }

  // Call it only on a failed result that holds a `WordedFailure`; `std::get` throws for a plain
  // service error. The reference points into `result`, so callers keep that in a named variable.
  static const WordedFailure& worded(const std::expected<Written, WriteFailure>& result) {
    return std::get<WordedFailure>(result.error());
  }

  // Members are destroyed in reverse order, so the fixture lets go of the service before the
  // server and the folder it works with.
  tervane_testkit::TempDir dir_;
  tervane_testkit::HttpServer server_;
  std::shared_ptr<ListedSource> source_ = std::make_shared<ListedSource>();
  std::shared_ptr<LauncherService> service_;
  std::string id_;
};

TEST_F(ContentWrite, EnableDisableAndDeleteWordWhatChanged) {
  mod("a.jar.disabled");
  mod("b.jar.disabled");
  // Both files are already disabled, so the count stays 0 and no line is made: a success with its
  // own message.
  auto unchanged = run(rq::SetContentEnabled{.files = {"a.jar.disabled", "b.jar.disabled"}, .enable = false, .kind = 1});
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->message, "instance-content-unchanged");
  EXPECT_EQ(unchanged->sections, std::vector<Reload>{Reload::Mods});
  EXPECT_TRUE(history().empty());

  // Files are asked for by their current name on disk, suffix included. Enabling takes the suffix
  // off, so the delete below asks for "a.jar".
  auto enabled = run(rq::SetContentEnabled{.files = {"a.jar.disabled"}, .enable = true, .kind = 1});
  ASSERT_TRUE(enabled);
  EXPECT_EQ(enabled->message, "instance-content-changed-enabled");
  EXPECT_EQ(enabled->arguments, (WriteArguments{{"count", std::int64_t{1}}}));
  EXPECT_TRUE(fs::exists(game() / "mods" / "a.jar"));

  // One of three cannot be deleted: a single line names it, the other two go and are recorded.
  auto deleted = run(rq::DeleteContent{.files = {"a.jar", "gone.jar", "b.jar.disabled"}, .kind = 1});
  ASSERT_FALSE(deleted);
  const auto& failure = worded(deleted);
  // Two files were deleted and one line was made, so the count of 2 makes the failure partial.
  EXPECT_TRUE(failure.partial);
  EXPECT_EQ(failure.sections, std::vector<Reload>{Reload::Mods});
  ASSERT_EQ(failure.lines.size(), 1U);
  EXPECT_EQ(failure.lines[0].file, "gone.jar");
  // The wording belongs to the service, so only its presence is checked.
  EXPECT_FALSE(failure.lines[0].text.empty());
  EXPECT_FALSE(fs::exists(game() / "mods" / "a.jar"));
  EXPECT_FALSE(fs::exists(game() / "mods" / "b.jar.disabled"));
  EXPECT_EQ(history().size(), 3U);  // the enable and the two deletes
}

TEST_F(ContentWrite, UpdatesKeepGoingPastManualDownloads) {
  // Three versions can be downloaded; `m1` and `m2` have no address, and only `m1` names a page.
  source_->listed = {version("ok1", server_.url("/ok1.jar")), version("ok2", server_.url("/ok2.jar")),
                     version("ok3", server_.url("/ok3.jar")), version("m1", "", "https://example.invalid/m1"),
                     version("m2", "")};
  // Each body is the version's id, three bytes such as "ok1", which matches the size that
  // `version` declares.
  for (const char* name : {"ok1", "ok2", "ok3"}) server_.serve(std::string("/") + name + ".jar", name);
  rq::UpdateContent update{.items = {}, .kind = 1};
  // The manual downloads stand between the others, so "c.jar" and "e.jar" are updated only if the
  // loop carries on after a failure.
  for (const auto& [file, target] : std::vector<std::pair<std::string, std::string>>{
           {"a.jar", "ok1"}, {"b.jar", "m1"}, {"c.jar", "ok2"}, {"d.jar", "m2"}, {"e.jar", "ok3"}}) {
    mod(file);
    update.items.push_back({.file = file, .source = "test.source", .project = "proj", .version = target});
  }
  auto done = run(update);
  ASSERT_FALSE(done);
  const auto& failure = worded(done);
  EXPECT_EQ(failure.message, "instance-content-update-partial");
  EXPECT_EQ(failure.arguments, (WriteArguments{{"ok", std::int64_t{3}}, {"failed", std::int64_t{2}}}));
  ASSERT_EQ(failure.lines.size(), 2U);
  EXPECT_EQ(failure.lines[0].file, "b.jar");
  EXPECT_EQ(failure.lines[0].message, "discover-manual-download");
  EXPECT_EQ(failure.lines[0].text, "https://example.invalid/m1");
  EXPECT_EQ(failure.lines[1].file, "d.jar");
  // `m2` has no page, so its line has an empty text.
  EXPECT_EQ(failure.lines[1].text, "");
  // A finished switch leaves the new version's file name, while "b.jar" and "d.jar" stay because
  // their switches failed.
  for (const char* name : {"ok1.jar", "ok2.jar", "ok3.jar", "b.jar", "d.jar"}) {
    EXPECT_TRUE(fs::exists(game() / "mods" / name)) << name;
  }

  // "b.jar" is still in place, so the same target fails again, this time through the branch for a
  // single switch.
  auto single = run(rq::SwitchVersion{
      .to = {.file = "b.jar", .source = "test.source", .project = "proj", .version = "m1"}, .kind = 1});
  ASSERT_FALSE(single);
  ASSERT_EQ(worded(single).lines.size(), 1U);
  EXPECT_EQ(worded(single).lines[0].message, "discover-manual-download");

  // Nothing to update is a success with a count of 0. Kind 2 also checks that the section follows
  // the request.
  auto none = run(rq::UpdateContent{.items = {}, .kind = 2});
  ASSERT_TRUE(none);
  EXPECT_EQ(none->message, "instance-content-updated");
  EXPECT_EQ(none->arguments, (WriteArguments{{"count", std::int64_t{0}}}));
  EXPECT_EQ(none->sections, std::vector<Reload>{Reload::ResourcePacks});
}

TEST_F(ContentWrite, PlacesPickedFilesByContentAndSavesTheRest) {
  const std::string bytes = "wanted mod";
  const std::string sha1 = tervane_io::digest_hex(tervane_io::DigestKind::Sha1, std::string_view(bytes));
  // The list holds the hash in capitals, so the file is placed only if the comparison ignores
  // case.
  std::string upper = sha1;
  // `toupper` is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The size of 10 is the length of "wanted mod". "00" is too short to be a SHA-1, so no picked
  // file matches the second entry and it must remain on the list.
  ASSERT_TRUE(service_->content().save_pending_downloads(
      id_, {{.title = "Wanted", .file_name = "wanted.jar", .path = "mods/wanted.jar", .sha1 = upper, .size = 10, .page = {}},
            {.title = "Other", .file_name = "other.jar", .path = "mods/other.jar", .sha1 = "00", .size = 1, .page = {}}}));
  // Saved under another name by the browser, beside a stranger and a file that is not there.
  dir_.write("picked/download (1).jar", bytes);
  dir_.write("picked/stranger.jar", "not wanted");
  auto done = run(rq::AddPendingFiles{.paths = {dir_.path() / "picked/download (1).jar",
                                                dir_.path() / "picked/stranger.jar", dir_.path() / "picked/gone.jar"}});
  ASSERT_FALSE(done);
  const auto& failure = worded(done);
  EXPECT_TRUE(failure.partial);
  ASSERT_EQ(failure.lines.size(), 2U);
  EXPECT_EQ(failure.lines[0].message, "instance-pending-not-wanted");
  EXPECT_EQ(failure.lines[0].arguments, (WriteArguments{{"file", std::string("stranger.jar")}}));
  // The missing file also gets a line, after the stranger's, in the order the paths were given.
  EXPECT_EQ(failure.lines[1].arguments, (WriteArguments{{"file", std::string("gone.jar")}}));
  EXPECT_EQ(failure.sections, (std::vector<Reload>{Reload::Mods, Reload::ResourcePacks, Reload::Shaders}));
  // The file takes its name from the list's entry, not from the picked "download (1).jar".
  EXPECT_TRUE(fs::exists(game() / "mods" / "wanted.jar"));
  auto left = service_->content().pending_downloads(id_);
  ASSERT_TRUE(left);
  // The placed entry has left the saved list even though the batch as a whole answered with a
  // failure.
  ASSERT_EQ(left->size(), 1U);
  EXPECT_EQ(left->front().file_name, "other.jar");
  EXPECT_EQ(history(), std::vector<std::string>{"wanted.jar"});
}

TEST_F(ContentWrite, AddedFilesCountAndNameTheRefused) {
  dir_.write("picked/new.jar", "new");
  dir_.write("picked/notes.txt", "text");
  // One file exists and one does not, so `ok` and `failed` are both 1.
  auto done = run(rq::AddContentFiles{.paths = {dir_.path() / "picked/new.jar", dir_.path() / "picked/missing.jar"},
                                      .kind = 1});
  ASSERT_FALSE(done);
  EXPECT_EQ(worded(done).message, "instance-content-add-partial");
  EXPECT_EQ(worded(done).arguments, (WriteArguments{{"ok", std::int64_t{1}}, {"failed", std::int64_t{1}}}));
  // The line names the file without its folder.
  EXPECT_EQ(worded(done).lines.at(0).file, "missing.jar");
  EXPECT_TRUE(fs::exists(game() / "mods" / "new.jar"));
}

}  // namespace
}  // namespace content_write_test
}  // namespace tervane_core::game_page
