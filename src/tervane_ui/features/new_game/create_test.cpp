#include "tervane_ui/features/new_game/create.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::new_game {
namespace {

using tervane_core::launcher_service::LauncherService;

TEST(Importable, ZipAndMrpackInAnyCaseOnly) {
  EXPECT_TRUE(importable("/drop/Pack.MRPACK"));
  EXPECT_TRUE(importable("/drop/pack.mrpack"));
  EXPECT_TRUE(importable("/drop/Survival.tervane-backup.zip"));
  EXPECT_TRUE(importable("/drop/instance.Zip"));
  EXPECT_FALSE(importable("/drop/notes.txt"));
  EXPECT_FALSE(importable("/drop/.zip"));  // a leading dot only: no extension
  EXPECT_FALSE(importable("/drop/zip"));
  EXPECT_FALSE(importable("/drop/pack.zip.part"));
}

class DroppedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    tervane_core::launcher_service::LauncherServiceOptions options;
    options.root = dir_.path() / "data";
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    auto opened = LauncherService::open(std::move(options));
    ASSERT_TRUE(opened) << opened.error().message();
    service_ = std::move(*opened);
    new_game_.set_worker(runtime::Worker{
        .pool = std::make_shared<tervane_runtime::WorkerPool>(
            tervane_runtime::WorkerPoolOptions{.workers = 2, .max_blocking_threads = 4}),
        .service = service_,
        .timers = nullptr,
    });
    QObject::connect(&new_game_, &NewGame::made,
                     [this](const std::string& id, const QPointer<QWidget>&) { made_.push_back(id); });
    toast::posted().take_all();
  }

  bool pump_until(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > 20000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  tervane_testkit::TempDir dir_;
  std::shared_ptr<LauncherService> service_;
  NewGame new_game_;
  std::vector<std::string> made_;
};

TEST_F(DroppedFiles, OnlyUnsupportedFilesSayWhatCanBeDropped) {
  new_game_.import_files({dir_.path() / "notes.txt"}, nullptr);
  auto toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, i18n::text("library-drop-unsupported"));
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Info);
}

TEST_F(DroppedFiles, ABackupZipBesideATextFileRestoresAsOneNewGame) {
  auto& library = service_->instance_library();
  auto game = library.create_instance("Survival", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
  ASSERT_TRUE(game) << game.error().message();
  const auto backup = dir_.path() / "Survival.tervane-backup.zip";
  ASSERT_TRUE(library.backup_instance(game->id, backup));
  std::ofstream(dir_.path() / "notes.txt") << "not a game";

  new_game_.import_files({backup, dir_.path() / "notes.txt"}, nullptr);
  ASSERT_TRUE(pump_until([&] { return !made_.empty(); }));
  ASSERT_EQ(made_.size(), 1u);
  auto restored = library.instance(made_[0]);
  ASSERT_TRUE(restored) << restored.error().message();
  EXPECT_NE(restored->id, game->id);
  EXPECT_EQ(library.library().instances.size(), 2u);
}

TEST_F(DroppedFiles, AFailedImportNamesTheFile) {
  const auto broken = dir_.path() / "broken.zip";
  std::ofstream(broken) << "not a zip";
  new_game_.import_files({broken}, nullptr);
  const std::string failed = i18n::current_loader().format("library-import-game-failed", {{"name", "broken.zip"}});
  ASSERT_TRUE(pump_until([&] {
    for (const auto& t : toast::posted().toasts()) {
      if (t.message == failed) return true;
    }
    return false;
  }));
  EXPECT_TRUE(made_.empty());
}

}  // namespace
}  // namespace tervane_ui::features::new_game
