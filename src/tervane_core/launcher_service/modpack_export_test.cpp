// Exporting a game as a modpack through the launcher service: the task it shows on the activity
// board, a cancel from there, and a content source that cannot be asked.
#include "tervane_core/launcher_service/modpack_export.hpp"

#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::launcher_service {
namespace {

namespace fs = std::filesystem;
namespace pack_export = instances::modpack::pack_export;

// Gives each test a fresh service on its own temporary folder with one vanilla game. The options
// name no plug-ins, and the Modrinth tests count on the content source being off.
class ModpackExport : public testing::Test {
 protected:
  void SetUp() override {
    LauncherServiceOptions options;
    options.root = dir_.path() / "data";
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    auto opened = LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service_ = std::move(*opened);
    auto created = service_->instance_library().create_instance("Pack", "1.20.1", instances::Loader::Vanilla, {});
    ASSERT_TRUE(created) << created.error().message();
    id_ = created->id;
  }

  // `dir_.write` is given a path relative to the temporary folder, so the game's path is first
  // made relative to it.
  void file(const std::string& inside, const std::string& text) {
    dir_.write(fs::relative(service_->layout().game(id_) / inside, dir_.path()).string(), text);
  }

  // The spaces around the name let a test see that the task label is trimmed. Both folders are
  // always chosen, though some tests put files in only one.
  static pack_export::ExportSpec spec(pack_export::ExportFormat format) {
    return {.name = "  Sky Pack ", .version = "1.0", .paths = {"mods", "config"}, .summary = {}, .format = format};
  }

  std::vector<activity::FinishedTask> finished() { return service_->tasks().view(10, {}).finished; }

  // Members are destroyed in reverse order, so the service goes before the folder it works in.
  tervane_testkit::TempDir dir_;
  std::shared_ptr<LauncherService> service_;
  std::string id_;
};

TEST_F(ModpackExport, WithTheContentSourceOffEveryFileIsPackedAndTheExportSaysOffline) {
  file("mods/a.jar", "jar a");
  file("mods/b.jar", "jar b");
  file("config/a.toml", "x = 1");
  const fs::path target = dir_.path() / "Sky.mrpack";
  auto done = export_modpack(*service_, id_, spec(pack_export::ExportFormat::Modrinth), target, {});
  ASSERT_TRUE(done) << done.error().message();
  // The two jars would be looked up, but the source cannot be asked, so they join the config file
  // in the archive: 2 + 1 = 3 bundled.
  EXPECT_EQ(*done, (ExportOutcome{.linked = 0, .bundled = 3, .offline = true}));
  auto zip = tervane_archive::zip::Reader::open(target);
  ASSERT_TRUE(zip);
  EXPECT_TRUE(zip->find("overrides/mods/a.jar"));
  EXPECT_TRUE(zip->find("modrinth.index.json"));

  // The task carries the trimmed pack name and ends as succeeded.
  const auto tasks = finished();
  ASSERT_FALSE(tasks.empty());
  const auto& task = tasks.front();
  EXPECT_EQ(task.label, activity::TaskLabel::typed(activity::TaskAction::ExportWorld, "Sky Pack"));
  EXPECT_EQ(task.outcome, activity::TaskOutcome::succeeded());
  EXPECT_EQ(task.instance_id, id_);
}

TEST_F(ModpackExport, WithoutContentFilesOrAsAnInstanceZipNothingIsOffline) {
  file("config/a.toml", "x = 1");
  auto modrinth = export_modpack(*service_, id_, spec(pack_export::ExportFormat::Modrinth), dir_.path() / "a.mrpack", {});
  ASSERT_TRUE(modrinth) << modrinth.error().message();
  // A lone config file gives no candidates, so `link` returns before it looks for a source and the
  // missing source goes unnoticed.
  EXPECT_EQ(*modrinth, (ExportOutcome{.linked = 0, .bundled = 1, .offline = false}));

  // With a jar present a Modrinth export would now say offline. The instance zip must not, as it
  // packs both files without asking.
  file("mods/a.jar", "jar a");
  auto prism = export_modpack(*service_, id_, spec(pack_export::ExportFormat::Prism), dir_.path() / "a.zip", {});
  ASSERT_TRUE(prism) << prism.error().message();
  EXPECT_EQ(*prism, (ExportOutcome{.linked = 0, .bundled = 2, .offline = false}));
}

// One thread exports while this one polls the board and cancels the first task it can. The token
// handed to the export is a fresh one the test keeps no hold of, so the cancel can only arrive
// through the board.
TEST_F(ModpackExport, CancelledFromTheBoardEndsCancelledAndLeavesNoFile) {
  // Enough incompressible bytes that the export is still running when the board cancels it.
  std::mt19937 random(7);
  // 160 files of 256 KiB make 40 MiB. The generator has a fixed seed, so the bytes are the same on
  // every run.
  std::string chunk(256 * 1024, '\0');
  for (int i = 0; i < 160; ++i) {
    for (auto& c : chunk) c = static_cast<char>(random());
    file("config/part" + std::to_string(i) + ".bin", chunk);
  }
  const fs::path target = dir_.path() / "Sky.mrpack";
  // The exporting thread assigns this, and it is read only after the join; until then only the
  // atomic `over` is shared between the loops.
  Result<ExportOutcome> result = std::unexpected(ServiceError::io("not run"));
  std::atomic<bool> over{false};
  std::thread exporting([&] {
    result = export_modpack(*service_, id_, spec(pack_export::ExportFormat::Modrinth), target, {});
    over = true;
  });
  bool cancelled = false;
  // The loop also stops when the export ends by itself, so an export that was too quick fails the
  // assertion below instead of looping forever. A refused cancel is tried again.
  while (!cancelled && !over) {
    const auto view = service_->tasks().view(0, {});
    if (!view.controllable.empty()) cancelled = service_->tasks().cancel(view.controllable.front());
  }
  // The join must come before the assertions: a failed `ASSERT` returns from the test, and
  // destroying a joinable thread ends the program.
  exporting.join();
  ASSERT_TRUE(cancelled);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ServiceError::Kind::Cancelled);
  EXPECT_FALSE(fs::exists(target));
  ASSERT_FALSE(finished().empty());
  EXPECT_EQ(finished().front().outcome, activity::TaskOutcome::cancelled());
}

TEST_F(ModpackExport, ABusyGameIsRefusedBeforeAnyTask) {
  file("config/a.toml", "x = 1");
  // Holding the lease here plays the part of another operation. The export asks for it first, so
  // neither a task nor a file may appear.
  auto lease = service_->instances().reserve(id_);
  ASSERT_TRUE(lease);
  auto refused = export_modpack(*service_, id_, spec(pack_export::ExportFormat::Prism), dir_.path() / "a.zip", {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ServiceError::Kind::InstanceBusy);
  EXPECT_TRUE(finished().empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "a.zip"));
}

}  // namespace
}  // namespace tervane_core::launcher_service
