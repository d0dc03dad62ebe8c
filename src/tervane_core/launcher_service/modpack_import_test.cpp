// A CurseForge pack imported through the service, its files resolved by a content source.
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_core/clock.hpp"
#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_plugin_api/content.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::launcher_service {
namespace {

namespace api = tervane_plugin_api::content;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::Manifest;
using tervane_plugin_api::plugin::Plugin;
using tervane_plugin_api::plugin::PluginResult;
using tervane_plugin_api::plugin::Words;

// Resolves every file without a download address, so that nothing is fetched.
class CurseForgeLike final : public Plugin, public api::ContentSource {
 public:
  Manifest manifest() const override {
    Manifest out;
    out.id = "test.curseforge";
    out.name = Words{"CF", "CF"};
    // Enabled from the start, as the test opens the service without switching a plug-in on.
    out.enabled_by_default = true;
    return out;
  }
  // One object is both plug-in and source, so the returned pointer is valid as long as the plug-in
  // itself.
  const api::ContentSource* content_source() const override { return this; }
  api::Capabilities capabilities() const override {
    api::Capabilities capabilities;
    // The plug-in's id is a test name; the catalogue set here is what marks it as a source for
    // CurseForge content.
    capabilities.catalog = api::Catalog::CurseForge;
    return capabilities;
  }
  PluginResult<api::SearchPage> search(HostContext&, const api::SearchQuery&) const override { return {}; }
  PluginResult<std::vector<api::ResolvedFile>> resolve_files(HostContext&,
                                                             const std::vector<api::VersionRef>& refs) const override {
    // The answer may be shorter than the request, since an unknown file is simply left out. Of 1/2
    // and 9/8 only 1/2 comes back, named file-1.jar and with an empty address.
    std::vector<api::ResolvedFile> out;
    for (const auto& ref : refs) {
      if (ref.project_id == "9") continue;  // unknown to the source
      out.push_back(
          {ref.project_id, ref.version_id, "file-" + ref.project_id + ".jar", "", 4, std::nullopt, std::nullopt});
    }
    return out;
  }
  PluginResult<std::vector<api::ProjectSummary>> project_summaries(HostContext&,
                                                                   const std::vector<std::string>& ids) const override {
    // Every id asked gets a title, so project 1 becomes "Project 1", the text the pending list is
    // checked for.
    std::vector<api::ProjectSummary> out;
    for (const auto& id : ids) out.push_back({.id = id, .title = "Project " + id, .kind = api::ProjectKind::Mod});
    return out;
  }
};

// Follows one pack from zip to game. The manifest names two files by number: the source knows the
// first but offers no address, and does not know the second. The import must still succeed, apply
// the overrides and record both files as pending downloads.
TEST(ModpackImport, ACurseForgePackIsPlannedThroughItsContentSource) {
  tervane_testkit::TempDir dir;
  ManualClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000))};
  LauncherServiceOptions options;
  options.root = dir.path() / "data";
  options.clock = &clock;
  options.transport = std::make_shared<tervane_transfer::FileTransport>();
  options.workers = {.workers = 1, .max_blocking_threads = 2};
  options.plugins = {std::make_shared<CurseForgeLike>()};
  auto service = LauncherService::open(std::move(options));
  ASSERT_TRUE(service) << service.error().message();

  const auto pack = dir.path() / "cf.zip";
  ASSERT_TRUE(tervane_archive::testing::write_zip(
      pack,
      {{"manifest.json", R"({"name":"CF pack","minecraft":{"version":"1.20.1","modLoaders":[{"id":"forge-47.2.0"}]},
                                   "files":[{"projectID":1,"fileID":2},{"projectID":9,"fileID":8}]})"},
       {"overrides/config/a.toml", "a=1"}}));
  auto record = (*service)->instance_library().import_file(pack);
  ASSERT_TRUE(record) << record.error().message();
  EXPECT_EQ(record->name, "CF pack");
  // The manifest's single loader id, forge-47.2.0, is split into the loader and its version.
  EXPECT_EQ(record->loader, instances::Loader::Forge);
  EXPECT_EQ(record->loader_version, "47.2.0");
  const auto game = (*service)->layout().game(record->id);
  // The overrides/ prefix is dropped, so overrides/config/a.toml lands at config/a.toml in the
  // game folder.
  EXPECT_EQ(tervane_testkit::file_contents(game / "config/a.toml"), "a=1");
  EXPECT_FALSE(std::filesystem::exists(game / "mods"));  // both files are left for the user
  // The stored list is searched as raw text, so these checks also depend on its spacing, with one
  // space after each colon.
  const auto pending = tervane_testkit::file_contents((*service)->layout().pending_downloads(record->id));
  EXPECT_NE(pending.find(R"("file_name": "file-1.jar")"), std::string::npos) << pending;
  // The resolved file keeps the place it should have in the game, under mods/, although nothing
  // was put there.
  EXPECT_NE(pending.find(R"("path": "mods/file-1.jar")"), std::string::npos) << pending;
  // The source gave no name for this file, so its project and file numbers, 9 and 8, stand in as
  // 9/8.
  EXPECT_NE(pending.find(R"("file_name": "9/8")"), std::string::npos) << pending;
  EXPECT_NE(pending.find(R"("title": "Project 1")"), std::string::npos) << pending;
}

}  // namespace
}  // namespace tervane_core::launcher_service
