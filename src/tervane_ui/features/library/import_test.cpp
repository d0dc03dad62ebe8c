/*
 * Drives the game import and the backup restore from the intent to the toasts and the library's
 * records, with an opened service working on a temporary folder. The fixture stands in for the
 * user: `ask` sets the panel's answer and sends the intent, and `wait_for` turns the event loop
 * until enough toasts of a kind have arrived. Since panel answers, detection and jobs all finish
 * later, a test has to wait for a toast or for the picker before it checks results. One test needs
 * no service and checks only the text of the picker's rows.
 */
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/activity_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/retry_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_testkit/other_launchers.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/features/library/library_actions.hpp"
#include "tervane_ui/features/library/library_test_support.hpp"
#include "tervane_ui/features/library/picker.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::library {
namespace {

namespace fs = std::filesystem;
using tervane_core::instances::Loader;

// Answers the panels for the user, later, as the system's panels do.
struct AnsweringPanels final : platform::FilePanels {
  // What the next `open` will answer. It is copied at the call, so a test must set it before
  // sending the intent; an empty list plays a cancelled panel.
  std::vector<fs::path> answer;
  std::vector<platform::OpenOptions> asked;
  void open(const platform::OpenOptions& options, std::function<void(std::vector<fs::path>)> done) override {
    asked.push_back(options);
    // Queued, so `done` runs only on a later turn of the event loop, after `open` has returned. An
    // answer given inside the call would not exercise the guarded pointers that the library's
    // callbacks rely on.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done), chosen = answer] { done(chosen); }, Qt::QueuedConnection);
  }
  void save(const fs::path&, const std::string&, std::function<void(std::optional<fs::path>)> done) override {
    done(std::nullopt);
  }
};

// The last field of a found game picks the origin text: true reads as Minecraft, false as "MultiMC
// / Prism". The loader's version stays out of the row, as B shows: it has "0.16", but its row says
// only "Fabric".
TEST(GamePicker, RowsNameTheLoaderAndWhereTheGameWasFound) {
  testing::test_app();
  const std::string minecraft = says("game-picker-origin-minecraft");
  const struct {
    FoundGame game;
    std::string row;
  } cases[] = {
      {{"A", "1.20.1", Loader::Vanilla, std::nullopt, "/a", true}, "A · 1.20.1 " + says("loader-vanilla") + " · " + minecraft},
      {{"B", "1.20.4", Loader::Fabric, "0.16", "/b", false}, "B · 1.20.4 Fabric · MultiMC / Prism"},
      {{"C", "1.21", Loader::NeoForge, "21.0", "/c", true}, "C · 1.21 NeoForge · " + minecraft},
      {{"D", "1.19", Loader::Quilt, "0.2", "/d", false}, "D · 1.19 Quilt · MultiMC / Prism"},
  };
  for (const auto& c : cases) EXPECT_EQ(game_picker::describe(c.game), c.row);
}

// Holds one service, one window with an overlay root and one `Library` per test. `service_` and
// `panels_` are declared before `library_`, which uses both, so they are destroyed after it.
class LibraryImports : public ::testing::Test {
 protected:
  // The application must exist before the first widget is made. The failing assertion on the
  // service ends the setup early and keeps the test body from running without one.
  void SetUp() override {
    testing::test_app();
    service_ = testing::open_service(testing::offline_options(dir_.path() / "data"));
    ASSERT_TRUE(service_);
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 700);
    root_ = new kit::OverlayRoot(window_.get());
    library_ = std::make_unique<Library>();
    library_->set_worker(testing::worker_over(service_));
    library_->set_file_panels(&panels_);
    // The posted toasts are one list shared by the whole process; this drops what an earlier test
    // left behind, which would otherwise be counted here.
    toast::posted().take_all();
  }
  // The library goes first, while the window, the panels and the service it works with still
  // exist.
  void TearDown() override {
    library_.reset();
    window_.reset();
  }

  bool pump_until(const std::function<bool()>& done) { return testing::pump_until(done); }
  // Waits for `count` toasts of the kind, keeping every toast seen.
  bool wait_for(toast::ToastKind kind, std::size_t count) {
    return pump_until([&] {
      // `take_all` empties the shared list, so the toasts are gathered in `seen_`. The count
      // therefore runs over the whole test: to wait for a second error, ask for 2, not for 1
      // again.
      for (auto& t : toast::posted().take_all()) seen_.push_back(std::move(t));
      return std::ranges::count(seen_, kind, &toast::Toast::kind) >= static_cast<long>(count);
    });
  }
  // Keeps the order in which the toasts were seen, so `at(1)` is the second of its kind.
  std::vector<toast::Toast> of_kind(toast::ToastKind kind) const {
    std::vector<toast::Toast> out;
    for (const auto& t : seen_)
      if (t.kind == kind) out.push_back(t);
    return out;
  }

  void ask(live::LiveIntent intent, const fs::path& answer) {
    panels_.answer = {answer};
    library_->answer(std::move(intent), window_.get());
  }
  // Null when no dialog is open, and also when the open dialog is of another type.
  GamePickerDialog* picker() { return dynamic_cast<GamePickerDialog*>(root_->dialog()); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& record : service_->instance_library().library().instances) out.push_back(record.name);
    return out;
  }

  tervane_testkit::TempDir dir_;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service_;
  std::unique_ptr<QWidget> window_;
  kit::OverlayRoot* root_ = nullptr;
  AnsweringPanels panels_;
  std::unique_ptr<Library> library_;
  std::vector<toast::Toast> seen_;
};

// Detection finds exactly one game here, which takes the branch of `import_game` that skips the
// picker. The recorded options also show that a folder, and only one, was asked for.
TEST_F(LibraryImports, AnInstanceFolderImportsAtOnceWithoutThePicker) {
  tervane_testkit::write_instance_folder(dir_.path() / "Pack", "Sky Pack", "1.20.4");
  ask(live::intent::ImportGame{}, dir_.path() / "Pack");
  ASSERT_TRUE(wait_for(toast::ToastKind::Success, 1));

  ASSERT_EQ(panels_.asked.size(), 1u);
  EXPECT_TRUE(panels_.asked[0].folders);
  EXPECT_FALSE(panels_.asked[0].several);
  EXPECT_EQ(panels_.asked[0].prompt, says("library-import-game-prompt"));
  EXPECT_EQ(picker(), nullptr);
  EXPECT_EQ(of_kind(toast::ToastKind::Info).at(0).message, says("library-import-game-started", "Sky Pack"));
  EXPECT_EQ(of_kind(toast::ToastKind::Success).at(0).message, says("library-import-game-done", "Sky Pack"));
  EXPECT_EQ(names(), std::vector<std::string>{"Sky Pack"});
}

// One folder yields three games: plain 1.20.1, Fabric and Forge. The test changes the checked rows
// in several ways, then follows the two games left checked through their toasts, records and
// tasks.
TEST_F(LibraryImports, APlainFolderOpensThePickerAndImportsTheCheckedRowsEachAsATask) {
  tervane_testkit::write_plain_game(dir_.path() / ".minecraft");
  ask(live::intent::ImportGame{}, dir_.path() / ".minecraft");
  ASSERT_TRUE(pump_until([&] { return picker() != nullptr; }));
  GamePickerDialog& dialog = *picker();
  ASSERT_EQ(dialog.boxes().size(), 3u);
  const std::vector<bool> checked{dialog.boxes()[0]->spec().is_checked, dialog.boxes()[1]->spec().is_checked,
                                  dialog.boxes()[2]->spec().is_checked};
  // The picker opens with only its first row checked.
  EXPECT_EQ(checked, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(dialog.labels()[0]->text().toStdString(), "1.20.1 · 1.20.1 " + says("loader-vanilla") + " · " +
                                                   says("game-picker-origin-minecraft"));

  // Row 0 was the only checked row, so flipping it leaves none and the import key stops being
  // interactive.
  dialog.flip(0);
  EXPECT_FALSE(dialog.import_key()->spec().interactive());
  dialog.submit();  // nothing checked: stays open, imports nothing
  EXPECT_EQ(picker(), &dialog);
  dialog.flip(1);
  EXPECT_TRUE(dialog.import_key()->spec().interactive());
  QTest::mouseClick(dialog.labels()[2], Qt::LeftButton);  // the row's text flips it too
  EXPECT_TRUE(dialog.boxes()[2]->spec().is_checked);
  // An index past the three rows must change nothing. Rows 1 and 2 are then the checked ones,
  // which is why two imports are expected below.
  dialog.flip(7);  // outside the rows
  dialog.submit();

  ASSERT_TRUE(wait_for(toast::ToastKind::Success, 2));
  const auto started = of_kind(toast::ToastKind::Info);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].message, says("library-import-game-started", "fabric-loader-0.15.7-1.20.1"));
  EXPECT_EQ(started[1].message, says("library-import-game-started", "forge-47.2.0"));
  // A copy, so that it can be sorted: the two jobs may finish in either order. By name
  // "fabric-loader..." comes before "forge...", which fixes what indexes 0 and 1 hold.
  auto made = service_->instance_library().library().instances;
  ASSERT_EQ(made.size(), 2u);
  std::ranges::sort(made, {}, &tervane_core::instances::InstanceRecord::name);
  EXPECT_EQ(made[0].loader, Loader::Fabric);
  EXPECT_EQ(made[0].loader_version, "0.15.7");
  EXPECT_EQ(made[1].loader, Loader::Forge);
  EXPECT_EQ(made[1].loader_version, "47.2.0");
  const auto tasks = tervane_core::launcher_service::activity_view(*service_, 10).finished;
  ASSERT_EQ(tasks.size(), 2u);
  for (const auto& task : tasks) EXPECT_EQ(task.outcome, tervane_core::activity::TaskOutcome::succeeded());
}

// Covers a game that is detected but cannot be imported, a folder in which detection finds
// nothing, and a cancelled panel. The first two each give an error toast with its own message and
// details; the last gives none.
TEST_F(LibraryImports, AnUntoldFabricLoaderAndAFolderOfNeitherKindFailInTheirOwnWords) {
  tervane_testkit::write_plain_game(dir_.path() / "plain", "");
  ask(live::intent::ImportGame{}, dir_.path() / "plain");
  ASSERT_TRUE(pump_until([&] { return picker() != nullptr; }));
  // Row 0 starts checked, so this unchecks it and checks row 1, leaving the Fabric game as the
  // only one to import.
  picker()->flip(0);
  picker()->flip(1);
  picker()->submit();
  ASSERT_TRUE(wait_for(toast::ToastKind::Error, 1));
  auto failed = of_kind(toast::ToastKind::Error).at(0);
  EXPECT_EQ(failed.message, says("library-import-game-failed", "fabric-loader-0.15.7-1.20.1"));
  EXPECT_EQ(failed.technical_details, "install failed: the game's loader version could not be told");

  fs::create_directories(dir_.path() / "empty");
  ask(live::intent::ImportGame{}, dir_.path() / "empty");
  // The import error above is still counted in `seen_`, so the detection error is number 2 and
  // sits at index 1.
  ASSERT_TRUE(wait_for(toast::ToastKind::Error, 2));
  auto none = of_kind(toast::ToastKind::Error).at(1);
  EXPECT_EQ(none.message, says("library-import-game-none"));
  EXPECT_EQ(none.technical_details, "install failed: this folder is not a game from a known launcher");
  EXPECT_EQ(picker(), nullptr);

  // A cancelled panel: nothing at all.
  panels_.answer = {};
  library_->answer(live::intent::ImportGame{}, window_.get());
  library_->answer(live::intent::RestoreBackup{}, window_.get());
  // The panels answer through the event queue. Without these turns the checks below would pass
  // before the callbacks had even run.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  // Two panels from the imports above and two from the cancelled requests, so both cancelled
  // requests did reach a panel.
  EXPECT_EQ(panels_.asked.size(), 4u);
  EXPECT_TRUE(toast::posted().take_all().empty());
  EXPECT_TRUE(names().empty());
}

// The original game stays in the library, so "Survival" is taken both times: the first restore
// becomes "Survival (2)" and the second, finding that taken too, "Survival (3)".
TEST_F(LibraryImports, ABackupRestoredTwiceBesideItsGameTakesTheNextNumbers) {
  auto& library = service_->instance_library();
  auto game = library.create_instance("Survival", "1.21.4", Loader::Vanilla, {});
  ASSERT_TRUE(game) << game.error().message();
  const fs::path backup = dir_.path() / "Survival.tervane-backup.zip";
  ASSERT_TRUE(library.backup_instance(game->id, backup));

  ask(live::intent::RestoreBackup{}, backup);
  // Waiting for the first restore to finish before starting the next keeps the two numbers in a
  // fixed order.
  ASSERT_TRUE(wait_for(toast::ToastKind::Success, 1));
  EXPECT_FALSE(panels_.asked.at(0).folders);
  EXPECT_EQ(panels_.asked.at(0).prompt, says("library-restore-prompt"));
  // Goes straight to the restore with a known path, without the panel that the intent opens.
  library_->restore(backup);
  ASSERT_TRUE(wait_for(toast::ToastKind::Success, 2));

  EXPECT_EQ(of_kind(toast::ToastKind::Info).at(0).message, says("library-restore-started"));
  const auto done = of_kind(toast::ToastKind::Success);
  EXPECT_EQ(done[0].message, says("library-restore-done", "Survival (2)"));
  EXPECT_EQ(done[1].message, says("library-restore-done", "Survival (3)"));
  auto all = names();
  std::ranges::sort(all);
  EXPECT_EQ(all, (std::vector<std::string>{"Survival", "Survival (2)", "Survival (3)"}));
}

// First restores a text file under a zip name and expects an error and no record, then puts a real
// backup at the same path and retries the failed task.
TEST_F(LibraryImports, AFileThatIsNoBackupAddsNothingAndAFailedRestoreRunsAgainOnRetry) {
  const fs::path notes = dir_.path() / "notes.zip";
  dir_.write("notes.zip", "no backup");
  library_->restore(notes);
  ASSERT_TRUE(wait_for(toast::ToastKind::Error, 1));
  const auto failed = of_kind(toast::ToastKind::Error).at(0);
  EXPECT_EQ(failed.message, says("library-restore-failed"));
  // The optional is tested before it is read. Only the start of the details is compared, so the
  // wording that follows it may vary.
  EXPECT_TRUE(failed.technical_details && failed.technical_details->starts_with("install failed: "));
  EXPECT_TRUE(names().empty());

  // The same path holding a real backup now: the failed task's retry restores it.
  auto& library = service_->instance_library();
  auto game = library.create_instance("Survival", "1.21.4", Loader::Vanilla, {});
  ASSERT_TRUE(game) << game.error().message();
  ASSERT_TRUE(library.backup_instance(game->id, notes));
  const auto finished = tervane_core::launcher_service::activity_view(*service_, 10).finished;
  // Picks the task by the kind of its retry action rather than by its place in the list, and
  // `task.retry` is tested first because a task may carry none.
  const auto restore = std::ranges::find_if(finished, [](const auto& task) {
    return task.retry &&
           std::holds_alternative<tervane_core::activity::RetryAction::RestoreBackup>(task.retry->value);
  });
  ASSERT_NE(restore, finished.end());
  // This runs on the service directly and not through the library's jobs, so the names can be read
  // right after it without waiting for a toast.
  ASSERT_TRUE(tervane_core::launcher_service::retry_task(*service_, *restore->retry));
  auto all = names();
  std::ranges::sort(all);
  // The game created for the backup holds the plain name, so the restored copy gets "(2)".
  EXPECT_EQ(all, (std::vector<std::string>{"Survival", "Survival (2)"}));
}

}  // namespace
}  // namespace tervane_ui::features::library
