// A game's logs, problems and exports through the launcher service, its file work on the
// service's blocking pool.
#include "tervane_core/launcher_service/diagnostics_operations.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::launcher_service {
namespace {

namespace fs = std::filesystem;
namespace reports = diagnostics::reports;

class DiagnosticsOperations : public testing::Test {
 protected:
  void SetUp() override {
    LauncherServiceOptions options;
    options.root = root_;
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    auto opened = LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service_ = std::move(*opened);
    auto created = service_->instance_library().create_instance("Pack", "1.21.4", instances::Loader::Fabric, "0.16.9");
    ASSERT_TRUE(created) << created.error().message();
    id_ = created->id;
  }

  tervane_testkit::TempDir dir_;
  fs::path root_ = dir_.path() / "data";
  std::shared_ptr<LauncherService> service_;
  std::string id_;
};

TEST_F(DiagnosticsOperations, LogsProblemsAndExportsReachTheDiagnosticsService) {
  const auto game = service_->layout().game(id_);
  fs::create_directories(game / "logs");
  dir_.write(fs::relative(game / "logs/latest.log", dir_.path()).string(), "[t] [main/WARN]: hi\n");
  EXPECT_EQ(*service_->diagnostics().game_log(id_, reports::GameLogSource::latest()), "[t] [main/WARN]: hi\n");
  EXPECT_EQ(launcher_service::problems(*service_, "nope").error().message(), "no instance \"nope\"");
  auto problems = launcher_service::problems(*service_, id_);
  ASSERT_TRUE(problems);
  EXPECT_FALSE(problems->empty());  // never installed, no account
  EXPECT_EQ(service_->diagnostics().list_files(id_, "logs")->size(), 1u);
  const auto bundle = dir_.path() / "tervane-diagnostics.zip";
  ASSERT_TRUE(service_->diagnostics().export_diagnostics(bundle));
  auto zip = tervane_archive::zip::Reader::open(bundle);
  ASSERT_TRUE(zip);
  EXPECT_TRUE(zip->find("logs/" + id_ + "-latest.log"));
  ASSERT_TRUE(service_->diagnostics().export_log(id_, std::nullopt, dir_.path() / "latest.txt"));
  EXPECT_TRUE(fs::exists(dir_.path() / "latest.txt"));
  EXPECT_GT(*service_->diagnostics().instance_size(id_), 0u);
  EXPECT_TRUE(service_->diagnostics().reclaimable());
}

TEST_F(DiagnosticsOperations, ProblemsSeeTheModsByTheirOwnManifests) {
  const auto mods = service_->layout().game(id_) / "mods";
  fs::create_directories(mods);
  const std::string manifest = R"({"id":"twice","version":"1.0"})";
  ASSERT_TRUE(tervane_archive::testing::write_zip(mods / "a.jar", {{"fabric.mod.json", manifest}}));
  ASSERT_TRUE(tervane_archive::testing::write_zip(mods / "b.jar", {{"fabric.mod.json", manifest}}));
  auto problems = launcher_service::problems(*service_, id_);
  ASSERT_TRUE(problems);
  const bool duplicate = std::ranges::any_of(*problems, [](const diagnostics::problems::Problem& problem) {
    const auto* found = std::get_if<diagnostics::problems::kind::DuplicateMods>(&problem.kind);
    return found != nullptr && found->ids == std::vector<std::string>{"twice"};
  });
  EXPECT_TRUE(duplicate);
}

TEST_F(DiagnosticsOperations, SharedFilesStayWhileAnOperationRuns) {
  dir_.write("data/meta/versions/1.8/1.8.json", "{}");
  {
    auto lease = service_->instances().reserve(id_);
    ASSERT_TRUE(lease);
    auto refused = service_->diagnostics().reclaim();
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(ServiceError::Kind::InstanceBusy));
    EXPECT_TRUE(fs::exists(root_ / "meta/versions/1.8"));
  }
  EXPECT_EQ(*service_->diagnostics().reclaim(), 2u);
  EXPECT_FALSE(fs::exists(root_ / "meta/versions/1.8"));
}

}  // namespace
}  // namespace tervane_core::launcher_service
