/*
 * Tests the start-up questions against a real settings file in a temporary folder. The `FirstRun`
 * fixture writes the wanted keys with `start`, opens a backend on that folder and wires it to a
 * window that is not shown. Each test then calls `ask`, pumps events until a dialog appears,
 * presses its keys through their click functions and compares the dialog, the quit count and the
 * file. `start` must come before `ask`, since it fills the wiring.
 */
#include "tervane_app/live/terms.hpp"

#include <QTest>
#include <QWidget>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "tervane_app/backend.hpp"
#include "tervane_app/live/wiring.hpp"
#include "tervane_app/logging.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_app::live::terms {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Terms, OnlyAMissingOrZeroValueAsks) {
  EXPECT_TRUE(must_ask(std::nullopt));
  EXPECT_TRUE(must_ask(0u));
  EXPECT_FALSE(must_ask(1u));
  EXPECT_FALSE(must_ask(7u));
}

// The start-up dialogs wait for the window's first frame; work asked after it runs at once.
TEST(FirstFrame, WorkWaitsForTheFirstPaintAndThenRunsAtOnce) {
  tervane_ui::testing::test_app();
  QWidget window;
  window.resize(300, 200);
  auto* frame = new wiring::FirstFrame(window);
  std::vector<int> ran;
  frame->then([&] { ran.push_back(1); });
  // The condition does not come true, so events are handled for the full 50 ms. Work that did not
  // wait for a paint would have had time to run.
  tervane_ui::testing::pump_until([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(ran.empty());  // not shown, not painted
  window.show();
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return !ran.empty(); }));
  EXPECT_TRUE(frame->painted());
  // No events are pumped between this call and the check below, so the second piece of work has to
  // run inside `then` itself.
  frame->then([&] { ran.push_back(2); });
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// A start on a data folder whose settings hold `keys` (set in the written document).
class FirstRun : public ::testing::Test {
 protected:
  FirstRun() {
    window_.resize(1000, 800);
    root_ = new tervane_ui::kit::OverlayRoot(&window_);
  }

  void start(const nlohmann::json& keys) {
    const fs::path root = dir_.path() / "data";
    {
      // The store lives only in this block. It is gone before the file is edited by hand and
      // before the backend opens the same folder.
      auto store = tervane_core::settings::SettingsStore::open(root);
      ASSERT_TRUE(store);
      ASSERT_TRUE(store->set_auto_update(false));  // writes the document
    }
    nlohmann::json document = saved();
    // The keys are laid over the document the store wrote, so other settings keep their written
    // values. With `{}` nothing changes and `terms_accepted` stays missing.
    for (const auto& [key, value] : keys.items()) document[key] = value;
    std::ofstream(settings_file(), std::ios::binary | std::ios::trunc) << document.dump(2);
    auto backend = backend::Backend::open(root, {.transport = std::make_shared<tervane_transfer::FileTransport>()});
    ASSERT_TRUE(backend) << backend.error();
    backend_.emplace(std::move(*backend));
    wiring_ = wiring::make(*backend_, glue_, false);
    wiring_.quit = [this] { ++quits_; };
  }
  fs::path settings_file() const { return dir_.path() / "data" / "settings.json"; }
  nlohmann::json saved() const { return nlohmann::json::parse(read_file(settings_file())); }
  // Null when no dialog is open and also when the open one has another name, so a test can wait
  // for one particular dialog.
  QWidget* dialog(const char* id) const {
    QWidget* open = root_->dialog();
    return open != nullptr && open->objectName() == id ? open : nullptr;
  }
  // Null without an open dialog or without such a key. The tests use the result unchecked, so they
  // first wait until `dialog` finds the right one.
  tervane_ui::key::KeyButton* key(const char* id) const {
    return root_->dialog() ? root_->dialog()->findChild<tervane_ui::key::KeyButton*>(id) : nullptr;
  }
  // Waits for the background read and its answer on the UI thread.
  void settle() {
    // Each round waits for an empty task on the pool and then handles the queued UI events. An
    // answer can start further work of its own, so one round may not be enough.
    for (int i = 0; i < 3; ++i) {
      backend_->worker().pool->spawn([] {}).wait();
      QCoreApplication::processEvents();
    }
  }

  // First: the widgets below need the application.
  QApplication& app_ = tervane_ui::testing::test_app();
  tervane_testkit::TempDir dir_;
  tervane_ui::theme::look::Context context_;
  tervane_ui::platform::Glue glue_{context_};
  // Declared after the folder and the glue, so it is destroyed before them.
  std::optional<backend::Backend> backend_;
  wiring::Wiring wiring_;
  QWidget window_;
  tervane_ui::kit::OverlayRoot* root_ = nullptr;
  int quits_ = 0;
};

TEST_F(FirstRun, AgreeingStoresOneAndTheNextStartAsksNothing) {
  start({});
  ASSERT_FALSE(saved().contains("terms_accepted"));
  ask(wiring_, &window_);
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return dialog("terms-dialog") != nullptr; }));
  key("terms-agree")->spec().click();
  // Checked without pumping events: the click itself closes the dialog, before the save is waited
  // for.
  EXPECT_EQ(root_->dialog(), nullptr);
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return saved().value("terms_accepted", 0) == 1; }));
  settle();
  EXPECT_EQ(root_->dialog(), nullptr);  // these notes were shown before
  EXPECT_EQ(quits_, 0);

  // The same wiring plays the next start. The stored value is now 1, so `must_ask` gives false.
  ask(wiring_, &window_);
  settle();
  EXPECT_EQ(root_->dialog(), nullptr);
}

TEST_F(FirstRun, ZeroAsksAgainAndQuitLeavesTheSettingsUntouched) {
  start({{"terms_accepted", 0}});
  // The whole file is compared byte for byte, so a change to any setting would fail the test, not
  // only one to `terms_accepted`.
  const std::string before = read_file(settings_file());
  ask(wiring_, &window_);
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return dialog("terms-dialog") != nullptr; }));
  key("terms-quit")->spec().click();
  EXPECT_EQ(quits_, 1);
  settle();
  EXPECT_EQ(read_file(settings_file()), before);
}

TEST_F(FirstRun, AnAgreementGivenBeforeGoesStraightToTheNewReleaseNotes) {
  start({{"terms_accepted", 7}, {"release_notes_seen", "0.2.1"}});
  ask(wiring_, &window_);
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return dialog("release-notes-dialog") != nullptr; }));
  EXPECT_NE(root_->dialog()->findChild<QWidget*>("release-notes-item-33"), nullptr);  // 0.2.4, 0.2.3, 0.2.2
  // A value other than 0 counts as agreed and is left alone: 7 is not turned into 1.
  EXPECT_EQ(saved()["terms_accepted"], 7);
  // Showing the notes moved the mark from 0.2.1 to 0.2.4, which is why the second `ask` below
  // finds nothing.
  EXPECT_EQ(saved()["release_notes_seen"], "0.2.4");

  // Shown once: the next start has nothing to announce.
  root_->close_dialog();
  ask(wiring_, &window_);
  settle();
  EXPECT_EQ(root_->dialog(), nullptr);
}

TEST_F(FirstRun, AFailedSaveIsLoggedAndTheNotesStillFollow) {
  // With 0.2.3 marked as seen there are still notes to show, so the step after the failed save can
  // be observed.
  start({{"release_notes_seen", "0.2.3"}});
  auto lines = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  auto log = logging::logger("tervanex::live::terms");
  log->sinks().push_back(lines);
  // The settings file cannot be replaced: a folder with something in it stands at its place.
  fs::remove(settings_file());
  fs::create_directories(settings_file() / "kept");

  ask(wiring_, &window_);
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return dialog("terms-dialog") != nullptr; }));
  key("terms-agree")->spec().click();
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return dialog("release-notes-dialog") != nullptr; }));
  // The logger is shared by name with the code under test, so the sink added above is taken off
  // again before its records are read.
  log->sinks().pop_back();
  const auto records = lines->last_formatted();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].find("could not remember that the terms were agreed to: "), std::string::npos) << records[0];
  EXPECT_TRUE(fs::is_directory(settings_file()));
}

}  // namespace
}  // namespace tervane_app::live::terms
