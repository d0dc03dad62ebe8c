// The Discover page installing through the Modrinth plug-in the program loads, against a
// loopback stand-in for the Modrinth API whose files a loopback TLS server hands out.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tervane_app/backend.hpp"
#include "tervane_app/testing/modrinth_backend.hpp"
#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/launcher_service/activity_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/retry_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_ui/features/discover/page.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
namespace tervane_app {
namespace discover_install_test {

namespace fs = std::filesystem;
using tervane_core::content::ProjectKind;
using tervane_ui::features::discover::Discover;
using tervane_ui::testing::pump_until;

// One Modrinth version with one primary file.
std::string version_json(const std::string& id, const std::string& project, const std::string& url,
                         const std::string& file, const std::string& bytes, const std::string& dependencies = "") {
  // Doubled braces are fmt's way to write one literal brace. The id also serves as the version's
  // name. Size and SHA-1 are computed from the bytes, so the server must hand out exactly the same
  // text for the download to match. The dependencies are pasted in as raw JSON, so an empty string
  // gives an empty array.
  return fmt::format(
      R"({{"id": "{}", "project_id": "{}", "name": "{}", "version_number": "1.0", "version_type": "release",
          "game_versions": ["1.20.1"], "loaders": ["fabric"], "date_published": "2024-01-01T00:00:00Z",
          "files": [{{"url": "{}", "filename": "{}", "primary": true, "size": {},
                      "hashes": {{"sha1": "{}"}}}}],
          "dependencies": [{}]}})",
      id, project, id, url, file, bytes.size(),
      tervane_io::digest_hex(tervane_io::DigestKind::Sha1, std::string_view(bytes)), dependencies);
}

// Each test gets the real service on a fresh folder, with its Modrinth plug-in pointed at the api
// server, and a Discover page that works through the backend's worker. Tests add the routes they
// need, and the page's installs move on while pump_until runs the event loop.
class DiscoverInstallThroughModrinth : public ::testing::Test {
 protected:
  void SetUp() override {
    tervane_ui::testing::test_app();
    tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::English);
    // The authority's certificate file is handed over because the files server signs with that
    // authority; the API server is made without one.
    auto opened = tervane_app::testing::open_backend_with_modrinth(dir.path() / "data", api.base_url(), authority.ca_file());
    ASSERT_TRUE(opened) << opened.error();
    held.emplace(std::move(*opened));
    page.set_worker(held->worker());
  }
  void TearDown() override { tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::SimplifiedChinese); }

  tervane_core::launcher_service::LauncherService& service() { return *held->service(); }
  // Answers a project's version list. The brackets are added here, so the caller passes bare JSON
  // objects, separated by commas if there are several.
  void versions(const std::string& project, const std::string& list) {
    api.route("GET", "/v2/project/" + project + "/version",
              tervane_testkit::HttpResponse::ok("[" + list + "]", "application/json"));
  }

  // Destroyed in reverse order: the page goes first, then the backend, then the servers, and the
  // folder last, so nothing is removed while the service may still use it.
  tervane_testkit::TempDir dir;
  tervane_testkit::TestAuthority authority;
  tervane_testkit::HttpServer api;
  tervane_testkit::HttpServer files{authority};
  std::optional<backend::Backend> held;
  Discover page;
};

TEST_F(DiscoverInstallThroughModrinth, AModAndItsRequiredDependencyLandInTheModsFolderDependencyFirst) {
  auto game = service().instances().lock()->create(
      {.name = "Game", .game_version = "1.20.1", .loader_version = std::nullopt,
       .loader = tervane_core::instances::Loader::Fabric},
      100);
  ASSERT_TRUE(game);
  files.serve("/lib.jar", "library bytes");
  files.serve("/main.jar", "main bytes");
  versions("LIB", version_json("L1", "LIB", files.url("/lib.jar"), "lib.jar", "library bytes"));
  // M1 names LIB only by its project id. The file to install for it comes from LIB's own version
  // list above, and its title from the projects route below.
  versions("MAIN", version_json("M1", "MAIN", files.url("/main.jar"), "main.jar", "main bytes",
                                R"({"project_id": "LIB", "dependency_type": "required"})"));
  api.route("GET", "/v2/projects",
            tervane_testkit::HttpResponse::ok(R"([{"id": "LIB", "slug": "lib", "title": "Lib", "project_type": "mod"}])",
                                              "application/json"));
  tervane_ui::live::LibraryCard card;
  card.id = game->id;
  card.name = game->name;
  page.set_inputs({card}, game->id, false);

  // The report is asked of the service directly, as the install below needs it to turn the kept id
  // LIB into a dependency it can install.
  const auto report = service().content().dependency_report(game->id, "tervane.modrinth", "MAIN", std::nullopt,
                                                            ProjectKind::mod);
  ASSERT_TRUE(report) << report.error().message();
  ASSERT_EQ(report->required.size(), 1u);
  EXPECT_EQ(report->required[0].title, "Lib");
  page.run_install({.game = game->id,
                    .source = "tervane.modrinth",
                    .project = "MAIN",
                    .version = std::nullopt,
                    .kind = ProjectKind::mod,
                    .dependencies = tervane_ui::features::discover::kept_dependencies({"LIB"}, *report)},
                   game->name, "Main");
  // An empty set means only that the install is over, not that it went well; a failed one empties
  // it too, as the next test shows. The files have to be checked separately.
  ASSERT_TRUE(pump_until([&] { return page.state().installing.empty(); }));
  const fs::path mods = service().layout().game(game->id) / "mods";
  EXPECT_TRUE(fs::exists(mods / "lib.jar"));
  EXPECT_TRUE(fs::exists(mods / "main.jar"));
  std::vector<std::string> added;
  auto read = tervane_core::instances::HistoryLog::for_instance(service().layout().root(), game->id).read();
  ASSERT_TRUE(read);
  // The folder cannot show which file came first, so the order is taken from the game's history.
  // Events of other kinds are passed over, and lib.jar must come before main.jar.
  for (const auto& event : read->events)
    if (const auto* change = std::get_if<tervane_core::instances::ChangeEvent>(&event)) added.push_back(change->subject);
  EXPECT_EQ(added, (std::vector<std::string>{"lib.jar", "main.jar"}));
}

TEST_F(DiscoverInstallThroughModrinth, AModpackBecomesANewGameAndAFailedOneRunsAgainFromItsRetry) {
  // The pack holds only its index, with an empty file list, so the pack itself is the one thing
  // the files server has to provide.
  const auto pack = tervane_archive::testing::zip_bytes(
      dir.path() / "scratch.zip",
      {{"modrinth.index.json",
        R"({"formatVersion":1,"game":"minecraft","name":"Loop Pack","dependencies":{"minecraft":"1.20.1",
            "fabric-loader":"0.16"},"files":[]})"}});
  // Made into a string because the same bytes are needed twice: for the size and SHA-1 in the
  // version and as the body served later.
  const std::string bytes(pack.begin(), pack.end());
  versions("PACK", version_json("P1", "PACK", files.url("/loop.mrpack"), "loop.mrpack", bytes));

  // Not served yet: the first install fails and leaves its retry on the activity board.
  page.install(ProjectKind::modpack, "tervane.modrinth", "PACK", "Loop Pack", std::nullopt, nullptr);
  ASSERT_TRUE(pump_until([&] { return page.state().installing.empty(); }));
  auto finished = tervane_core::launcher_service::activity_view(service(), 10).finished;
  ASSERT_EQ(finished.size(), 1u);
  ASSERT_TRUE(finished[0].retry);
  // The failed install must not leave a half-made game behind, or the count of one after the retry
  // would be wrong.
  EXPECT_TRUE(service().instance_library().library().instances.empty());

  files.serve("/loop.mrpack", bytes);
  // The retry runs to its end inside this call, so the library can be read right after it without
  // pumping events.
  ASSERT_TRUE(tervane_core::launcher_service::retry_task(service(), *finished[0].retry));
  auto games = service().instance_library().library().instances;
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].name, "Loop Pack");
  EXPECT_EQ(games[0].source_project, "PACK");

  page.install(ProjectKind::modpack, "tervane.modrinth", "PACK", "Loop Pack", std::nullopt, nullptr);
  ASSERT_TRUE(pump_until([&] { return page.state().installing.empty(); }));
  // Installing the same pack again makes a second game instead of changing the first: one from the
  // retry and one from this install.
  EXPECT_EQ(service().instance_library().library().instances.size(), 2u);
  const fs::path downloads = service().layout().root() / "downloads";
  // After a failure, a retry and a second install, no downloaded pack may remain. The folder may
  // be missing altogether, and that is tested first because is_empty throws on a path that does
  // not exist.
  EXPECT_TRUE(!fs::exists(downloads) || fs::is_empty(downloads));
}

}  // namespace discover_install_test
}  // namespace tervane_app
// NOLINTEND(bugprone-unchecked-optional-access)
