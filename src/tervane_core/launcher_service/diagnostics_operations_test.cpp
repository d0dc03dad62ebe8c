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
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::launcher_service {
namespace {

namespace fs = std::filesystem;
namespace reports = diagnostics::reports;

// Opens a real launcher service on a temporary directory with one Fabric game, "Pack", that has
// never been installed or played. Tests that count games must allow for it.
class DiagnosticsOperations : public testing::Test {
 protected:
  // The ASSERT checks stop the setup at the first failure, and GoogleTest then skips the test
  // body, so the tests can use service_ and id_ without checking them.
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

  // The order of these members matters: root_ is built from dir_, and since members are destroyed
  // in reverse, the fixture gives up its service_ before the directory object goes.
  tervane_testkit::TempDir dir_;
  fs::path root_ = dir_.path() / "data";
  std::shared_ptr<LauncherService> service_;
  std::string id_;
};

TEST_F(DiagnosticsOperations, LogsProblemsAndExportsReachTheDiagnosticsService) {
  const auto game = service_->layout().game(id_);
  fs::create_directories(game / "logs");
  // The write helper takes a path relative to the temporary directory, while the layout gives the
  // game's full path, hence the conversion.
  dir_.write(fs::relative(game / "logs/latest.log", dir_.path()).string(), "[t] [main/WARN]: hi\n");
  EXPECT_EQ(*service_->diagnostics().game_log(id_, reports::GameLogSource::latest()), "[t] [main/WARN]: hi\n");
  EXPECT_EQ(launcher_service::problems(*service_, "nope").error().message(), "no instance \"nope\"");
  // The function's name has to be qualified, because the variable being declared has the same name
  // and would hide it in its own initializer.
  auto problems = launcher_service::problems(*service_, id_);
  ASSERT_TRUE(problems);
  EXPECT_FALSE(problems->empty());  // never installed, no account
  EXPECT_EQ(service_->diagnostics().list_files(id_, "logs")->size(), 1u);
  const auto bundle = dir_.path() / "tervane-diagnostics.zip";
  ASSERT_TRUE(service_->diagnostics().export_diagnostics(bundle));
  auto zip = tervane_archive::zip::Reader::open(bundle);
  ASSERT_TRUE(zip);
  // Inside the bundle the log's name carries the game's id, so the logs of several games can lie
  // in the same folder.
  EXPECT_TRUE(zip->find("logs/" + id_ + "-latest.log"));
  ASSERT_TRUE(service_->diagnostics().export_log(id_, std::nullopt, dir_.path() / "latest.txt"));
  EXPECT_TRUE(fs::exists(dir_.path() / "latest.txt"));
  EXPECT_GT(*service_->diagnostics().instance_size(id_), 0u);
  EXPECT_TRUE(service_->diagnostics().reclaimable());
}

// Two jars with different file names declare the same mod id, so the duplicate can be found only
// by reading the manifests inside them.
TEST_F(DiagnosticsOperations, ProblemsSeeTheModsByTheirOwnManifests) {
  const auto mods = service_->layout().game(id_) / "mods";
  fs::create_directories(mods);
  const std::string manifest = R"({"id":"twice","version":"1.0"})";
  ASSERT_TRUE(tervane_archive::testing::write_zip(mods / "a.jar", {{"fabric.mod.json", manifest}}));
  ASSERT_TRUE(tervane_archive::testing::write_zip(mods / "b.jar", {{"fabric.mod.json", manifest}}));
  auto problems = launcher_service::problems(*service_, id_);
  ASSERT_TRUE(problems);
  // The list may hold other problems too, as the game is not installed, so the test searches for
  // the duplicate instead of comparing the whole list. The id must be listed once, not once for
  // each jar.
  const bool duplicate = std::ranges::any_of(*problems, [](const diagnostics::problems::Problem& problem) {
    const auto* found = std::get_if<diagnostics::problems::kind::DuplicateMods>(&problem.kind);
    return found != nullptr && found->ids == std::vector<std::string>{"twice"};
  });
  EXPECT_TRUE(duplicate);
}

// Reclaiming shared files is refused while a game is reserved, and nothing is deleted then; the
// same call succeeds once the lease is gone.
TEST_F(DiagnosticsOperations, SharedFilesStayWhileAnOperationRuns) {
  // The game uses 1.21.4, so no game needs this 1.8 version file. The path starts with "data"
  // because root_ is that folder of the temporary directory.
  dir_.write("data/meta/versions/1.8/1.8.json", "{}");
  {
    // The lease lives until the end of this block, which is what lets the second reclaim go ahead.
    auto lease = service_->instances().reserve(id_);
    ASSERT_TRUE(lease);
    auto refused = service_->diagnostics().reclaim();
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(ServiceError::Kind::InstanceBusy));
    EXPECT_TRUE(fs::exists(root_ / "meta/versions/1.8"));
  }
  // The expected 2 matches the two characters of the "{}" written above.
  EXPECT_EQ(*service_->diagnostics().reclaim(), 2u);
  EXPECT_FALSE(fs::exists(root_ / "meta/versions/1.8"));
}

}  // namespace
}  // namespace tervane_core::launcher_service

namespace tervane_core::launcher_service {
namespace {

// Builds a record with just the two fields that the ordering test looks at: the id, and the time
// by which the games are sorted.
instances::InstanceRecord played_at(const std::string& id, std::optional<std::uint64_t> played) {
  instances::InstanceRecord record;
  record.id = id;
  record.last_played = played;
  return record;
}

// Reduces the records to their ids, so that an order can be compared, and printed on failure, as a
// plain list of strings.
std::vector<std::string> ids_of(std::span<const instances::InstanceRecord> records) {
  std::vector<std::string> ids;
  for (const auto& record : records) ids.push_back(record.id);
  return ids;
}

// The input is mixed on purpose: 40 beats the two 9s, which beat 5, and the two games without a
// time end up last. Both the tied pair and the never-played pair must keep the order they came in,
// which an unstable sort would not promise.
TEST(HomeCheckOrder, NewestPlayFirstNeverPlayedLastTiesKeepTheStoreOrder) {
  const auto ordered = home_check_order({played_at("never-a", std::nullopt), played_at("old", 5),
                                         played_at("tie-a", 9), played_at("never-b", std::nullopt),
                                         played_at("tie-b", 9), played_at("new", 40)});
  EXPECT_EQ(ids_of(ordered), (std::vector<std::string>{"new", "tie-a", "tie-b", "old", "never-a", "never-b"}));
}

// Nine played games and the fixture's unplayed one make ten, two more than the limit, so both a
// played and an unplayed game fall outside the check.
TEST_F(DiagnosticsOperations, HomeChecksLookAtTheEightMostRecentlyPlayedGamesOnly) {
  std::vector<std::string> ids;
  for (int i = 0; i < 9; ++i) {
    auto created = service_->instance_library().create_instance("Game " + std::to_string(i), "1.21.4",
                                                                instances::Loader::Vanilla, "");
    ASSERT_TRUE(created) << created.error().message();
    ids.push_back(created->id);
    // The store stays locked only until the end of this loop pass, so the lock is free again
    // before the next game is created and before home_checks runs.
    auto store = service_->instances().lock();
    ASSERT_TRUE(store->record_session(created->id, 1000 + i, 60));
  }
  auto checked = home_checks(*service_, tervane_transfer::CancellationToken{});
  ASSERT_TRUE(checked) << checked.error().message();
  EXPECT_EQ(checked->records.size(), 10u);      // the never-played "Pack" of the fixture comes last
  EXPECT_EQ(checked->records.back().id, id_);
  EXPECT_EQ(checked->problems.size(), 8u);
  EXPECT_FALSE(checked->problems.contains(ids[0]));  // the ninth most recent
  EXPECT_FALSE(checked->problems.contains(id_));
  // Game 0 has the earliest session, 1000, and games 1 to 8 have 1001 to 1008. Finding these eight
  // in a map of size eight proves that no other game was checked.
  for (std::size_t i = 1; i < ids.size(); ++i) {
    const auto& found = checked->problems.at(ids[i]);
    EXPECT_FALSE(found.empty());  // never installed
    EXPECT_TRUE(std::ranges::none_of(found, [](const diagnostics::problems::Problem& problem) {
      return problem.is<diagnostics::problems::kind::NoAccount>();
    }));
  }
  // Without an account, the summary brings the account in again.
  const auto summary = home_summary(*service_, checked->records, checked->problems);
  EXPECT_EQ(summary.items.size(), 8u);

  // Cancelled before the call, so the very first test in the loop ends the check, and the caller
  // gets an error instead of a partial result.
  tervane_transfer::CancellationToken cancelled;
  cancelled.cancel();
  auto aborted = home_checks(*service_, cancelled);
  ASSERT_FALSE(aborted);
  EXPECT_TRUE(aborted.error().is(ServiceError::Kind::Cancelled));
}

}  // namespace
}  // namespace tervane_core::launcher_service
