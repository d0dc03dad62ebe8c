// The settings tab on screen, offscreen, over a real game of the real service: rows, editors,
// the memory editor's round trip and the Java select.
#include "tervane_ui/instance_detail/settings/tab.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"
#include "tervane_core/game_page/section_reads.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/meter.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/settings_dialog/settings_dialog.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::instance_detail::settings {
namespace {

using settings_dialog::SettingsDialog;

// A page over a real service in a temporary folder. Each intent the page sends is recorded in
// sent_ and then dispatched through game_, so a test can check both what was asked and what came
// to be stored.
class SettingsTabOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(tervane_core::settings::Language::English);
    // The posted toasts are shared by the whole process; what an earlier test left would spoil
    // last_toast().
    toast::posted().take_all();
    service_ = testing::open_service(testing::offline_options(dir_.path() / "data"));
    ASSERT_TRUE(service_);
    auto created = service_->instance_library().create_instance("Pack", "1.21.4",
                                                                 tervane_core::instances::Loader::Vanilla, std::nullopt);
    ASSERT_TRUE(created) << created.error().message();
    id_ = created->id;
    game_.set_worker(testing::worker_over(service_));
    window_.resize(1100, 800);
    root_ = new kit::OverlayRoot(&window_);
    window_.show();
    // The intent is copied into sent_ before it is moved on to the dispatcher; the other order
    // would record an emptied one.
    page_ = std::make_unique<InstanceDetailView>(id_, [this](InstanceIntent intent, QWidget* window) {
      sent_.push_back(intent);
      game_.dispatch(id_, page_.get(), std::move(intent), window);
    });
    // The record arrives later, through the event loop, and the tests need it from their first
    // line.
    game_.opened(page_.get());
    ASSERT_TRUE(testing::pump_until([&] { return page_->record().has_value(); }));
  }

  // Sets the launcher's defaults and reloads the page's record with them.
  void defaults(const tervane_core::settings::LaunchTuning& tuning) {
    // This changes the settings behind the page's back, so the page sees them only after it loads
    // again.
    ASSERT_TRUE(service_->settings()->lock()->set_launch_defaults(tuning));
    reload();
    // Another answer may raise the revision first: wait for the defaults themselves.
    const auto wanted = tuning.normalized();
    ASSERT_TRUE(testing::pump_until([&] { return page_->launcher_settings().launch == wanted; }));
  }
  // A new revision shows that an answer came, and not being busy shows that no work of the page is
  // still running.
  void reload() {
    const auto before = page_->revision();
    page_->ask(intent::LoadInstance{}, &window_);
    ASSERT_TRUE(testing::pump_until([&] { return page_->revision() != before && !page_->busy(); }));
  }

  // The tab at `group`, freshly drawn in the window.
  QWidget* draw(std::size_t group) {
    // The group is set before the tab is built. The previous tab is deleted, so widgets found in
    // it are dangling after this call and must be looked up again.
    page_->settings_group = group;
    delete tab_;
    tab_ = settings_tab(*page_, &window_, kit::body());
    tab_->setParent(&window_);
    tab_->resize(1000, 700);
    tab_->show();
    return tab_;
  }
  // Searches all descendants by object name and gives null when none has both the name and the
  // type. W needs Q_OBJECT of its own for Qt to tell the type.
  template <class W>
  W* find(QWidget* in, const char* name) {
    return in->findChild<W*>(QString::fromUtf8(name));
  }
  // Calls the button's handler directly, without a mouse event, so it works on a button that is
  // not visible. A failed ASSERT leaves this helper only; the test itself goes on.
  void click(QWidget* in, const char* key) {
    auto* button = find<key::KeyButton>(in, key);
    ASSERT_NE(button, nullptr) << key;
    ASSERT_TRUE(button->spec().click) << key;
    button->spec().click();
  }
  // The page's record; a blank one before it arrived (the test then fails on its values).
  const tervane_core::instances::InstanceRecord& record() const {
    static const tervane_core::instances::InstanceRecord none;
    const auto& held = page_->record();
    return held ? *held : none;
  }
  // Taking the toasts empties the list, so each call sees only those posted since the last one.
  static std::string last_toast() {
    auto all = toast::posted().take_all();
    return all.empty() ? std::string("<none>") : all.back().message;
  }
  // Null both when no dialog is open and when the open one is of another kind; the memory editor
  // is therefore read from root_->dialog() itself.
  SettingsDialog* dialog() const { return dynamic_cast<SettingsDialog*>(root_->dialog()); }
  // Saves through the host and waits for the reloaded record.
  void saved_through(SettingsDialog* open) {
    // A copy, because the page replaces its record on loading. The wait ends when the settings
    // differ, so a save that changes nothing would run into the timeout.
    const auto before = record().settings;
    open->save();
    ASSERT_TRUE(testing::pump_until([&] { return record().settings != before; }));
  }

  // Members are destroyed from the last to the first: the page goes before the window, the game
  // and the service, and the folder goes after all of them.
  tervane_testkit::TempDir dir_;
  std::shared_ptr<tervane_core::launcher_service::LauncherService> service_;
  std::string id_;
  features::game::Game game_;
  // The application comes before the window.
  bool app_ = (testing::test_app(), true);
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  std::unique_ptr<InstanceDetailView> page_;
  // A child of window_, replaced by each draw().
  QWidget* tab_ = nullptr;
  std::vector<InstanceIntent> sent_;
};

TEST_F(SettingsTabOnScreen, WindowRowFollowsTheDefaultAndRestoreDefaultsClearsTheWholeWindow) {
  tervane_core::settings::LaunchTuning tuning;
  tuning.window_width = 1920;
  tuning.window_height = 1080;
  tuning.fullscreen = true;
  defaults(tuning);
  auto* row = find<QWidget>(draw(0), "isettings-window");
  ASSERT_NE(row, nullptr);
  // The text may sit in a plain label or in a MiddleLine, so both kinds are searched and one match
  // is enough.
  bool shown = false;
  for (auto* label : row->findChildren<QLabel*>()) shown |= label->text() == "Follow default · 1920 × 1080 · Fullscreen";
  // Not a QObject of its own: found as a widget.
  for (auto* widget : row->findChildren<QWidget*>()) {
    if (auto* line = dynamic_cast<kit::MiddleLine*>(widget)) shown |= line->text() == "Follow default · 1920 × 1080 · Fullscreen";
  }
  EXPECT_TRUE(shown);

  click(tab_, "isettings-window-edit");
  ASSERT_NE(dialog(), nullptr);
  auto* width = dialog()->input(0);
  static_cast<QLineEdit*>(width)->setText("1280");
  static_cast<QLineEdit*>(dialog()->input(1))->setText("720");
  // Field 2 is the fullscreen choice, and its option 2 stores an explicit false. That differs from
  // an empty value, which would follow the default of true set above.
  dialog()->choose_option(2, 2);
  saved_through(dialog());
  EXPECT_EQ(dialog(), nullptr);
  auto own = record().settings.launch;
  EXPECT_EQ(own.window_width, 1280u);
  EXPECT_EQ(own.fullscreen, false);
  EXPECT_EQ(last_toast(), "Saved; it takes effect on the next launch");

  click(draw(0), "isettings-window-edit");
  ASSERT_NE(dialog(), nullptr);
  const auto before = record().settings;
  // reset() saves by itself, without a call to save().
  dialog()->reset();
  ASSERT_TRUE(testing::pump_until([&] { return record().settings != before; }));
  own = record().settings.launch;
  // All three are empty optionals again, so the window follows the launcher's defaults as a whole,
  // not just in the size.
  EXPECT_FALSE(own.window_width || own.window_height || own.fullscreen);
}

TEST_F(SettingsTabOnScreen, EditorsKeepTheirDialogOpenOnABadLineAndOfferNoRestoreWhenItWouldFail) {
  click(draw(5), "isettings-env-edit");
  ASSERT_NE(dialog(), nullptr);
  dialog()->choose_option(0, 1);
  static_cast<QPlainTextEdit*>(dialog()->input(1))->setPlainText("A=1\n\nBETA");
  dialog()->save();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->problem()->text(), "Line 2 must be written as NAME=value");

  // A stored name that no longer passes: no editor can offer Restore defaults.
  tervane_core::game_page::PageRecord stored{.record = record(), .settings = page_->launcher_settings()};
  // The name has a space in it. It is put into a record by hand and given to the page directly, so
  // it does not pass through a save.
  stored.record.settings.launch.environment = std::vector<tervane_core::settings::EnvVar>{{"MY VAR", "1"}};
  dialog()->cancel();
  page_->loaded(stored);
  click(draw(0), "isettings-window-edit");
  ASSERT_NE(dialog(), nullptr);
  // Restoring the window alone would save the bad name along with the rest, so the button is
  // missing here.
  EXPECT_EQ(find<key::KeyButton>(dialog(), "settings-reset"), nullptr);
  dialog()->cancel();
  click(draw(5), "isettings-env-edit");
  // Restoring the environment drops the stored list and the bad name with it, so this editor still
  // has the button.
  EXPECT_NE(find<key::KeyButton>(dialog(), "settings-reset"), nullptr);
}

TEST_F(SettingsTabOnScreen, CommandsDialogReadsAHyphenAsRunNoneAndEmptyAsFollowDefault) {
  click(draw(5), "isettings-commands-edit");
  ASSERT_NE(dialog(), nullptr);
  // The spaces around the hyphen are ignored. Inputs 0, 1 and 2 are the pre-launch, wrapper and
  // post-exit commands; the wrapper is left untouched.
  static_cast<QLineEdit*>(dialog()->input(0))->setText(" - ");
  static_cast<QLineEdit*>(dialog()->input(2))->setText("./after.sh");
  saved_through(dialog());
  const auto& launch = record().settings.launch;
  // An optional that holds an empty string means run none, while the empty optional of the wrapper
  // means follow the default.
  EXPECT_EQ(launch.pre_launch, "");
  EXPECT_FALSE(launch.wrapper);
  EXPECT_EQ(launch.post_exit, "./after.sh");
  // Opened again, the command that runs none reads as the hyphen.
  click(draw(5), "isettings-commands-edit");
  EXPECT_EQ(static_cast<QLineEdit*>(dialog()->input(0))->text(), "-");
  EXPECT_EQ(static_cast<QLineEdit*>(dialog()->input(1))->text(), "");
}

TEST_F(SettingsTabOnScreen, MemoryEditorSavesClosesAndToastsOrShowsItsProblem) {
  click(draw(4), "instance-memory-edit");
  ASSERT_EQ(page_->editor().open, editors::EditorKind::Memory);
  auto* panel = root_->dialog();
  ASSERT_NE(panel, nullptr);
  auto* maximum = find<QLineEdit>(panel, "instance-max-memory");
  ASSERT_NE(maximum, nullptr);
  // A unit after the digits is refused. The editor keeps its error, and the page not being busy
  // shows that no save was started.
  QTest::keyClicks(maximum, "512MB");
  click(panel, "instance-memory-save");
  EXPECT_EQ(page_->editor().error, "Enter a whole number of MB, or leave it empty to inherit the default");
  EXPECT_FALSE(page_->busy());

  maximum->clear();
  // A leading plus sign is accepted and the value is stored as 2048.
  QTest::keyClicks(maximum, "+2048");
  click(panel, "instance-memory-save");
  ASSERT_TRUE(testing::pump_until([&] { return !page_->busy(); }));
  EXPECT_FALSE(page_->editor().open);
  EXPECT_EQ(record().settings.max_memory_mb, 2048u);
  // The dialog may close a little after the save has finished, so it gets a wait of its own.
  ASSERT_TRUE(testing::pump_until([&] { return root_->dialog() == nullptr; }));
  EXPECT_EQ(last_toast(), "Memory saved; it takes effect on the next launch");

  // Follow defaults everywhere empties both and saves at once.
  click(draw(4), "instance-memory-edit");
  click(root_->dialog(), "instance-memory-reset");
  ASSERT_TRUE(testing::pump_until([&] { return !page_->busy() && !page_->editor().open; }));
  EXPECT_FALSE(record().settings.max_memory_mb);
}

TEST_F(SettingsTabOnScreen, JavaSelectTellsEqualLabelsApartAndChoosesByPosition) {
  tervane_core::java::installations::InstanceJava found;
  // Both runtimes have the same version and would read the same; only the bundle folder tells them
  // apart. The last folder, "Home", is common to both.
  for (const char* bundle : {"a.jdk", "b.jdk"}) {
    tervane_core::java::JavaRuntime runtime;
    runtime.home = std::filesystem::path("/jvm") / bundle / "Contents" / "Home";
    runtime.java = runtime.home / "bin" / "java";
    runtime.version = "21.0.3";
    runtime.major = 21;
    found.usable_runtimes.push_back(runtime);
  }
  page_->arrived(arrived::Java{found});
  auto* select = find<kit::SearchSelect>(draw(3), "isettings-java-select");
  ASSERT_NE(select, nullptr);
  const auto& items = select->spec().items;
  // Item 0 is the one selected while no Java is stored, the two runtimes follow as items 1 and 2,
  // and one more entry ends the list.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[1].ends_with(" · a.jdk")) << items[1];
  EXPECT_TRUE(items[2].ends_with(" · b.jdk")) << items[2];
  EXPECT_EQ(select->selected(), 0u);
  // The searchable list: typing narrows it to the matching runtimes.
  select->open();
  ASSERT_NE(select->search(), nullptr);
  select->search()->setText(QStringLiteral("b.jdk"));
  // shown() gives positions in the full list, so the single match keeps its number 2 and is not
  // renumbered to 0.
  EXPECT_EQ(select->shown(), std::vector<std::size_t>{2});

  sent_.clear();
  select->choose(2);
  ASSERT_EQ(sent_.size(), 1u);
  // Item 2 is runtime 1, because item 0 comes before the runtimes. The home folder is saved, not
  // the path of the executable.
  EXPECT_EQ(std::get<intent::SaveSettings>(sent_[0]).settings.java_path, found.usable_runtimes[1].home);
  // Once stored, the select shows it, and choosing it again sends nothing.
  tervane_core::game_page::PageRecord stored{.record = record(), .settings = page_->launcher_settings()};
  // A record may hold the executable instead of the home folder; the select still recognises the
  // runtime.
  stored.record.settings.java_path = found.usable_runtimes[1].java;
  page_->loaded(stored);
  select = find<kit::SearchSelect>(draw(3), "isettings-java-select");
  EXPECT_EQ(select->selected(), 2u);
  sent_.clear();
  select->choose(2);
  ASSERT_EQ(sent_.size(), 1u);  // the executable's path becomes the home folder
  stored.record.settings.java_path = found.usable_runtimes[1].home;
  page_->loaded(stored);
  sent_.clear();
  // Looked up again, because draw() deleted the tab that held the earlier select.
  find<kit::SearchSelect>(draw(3), "isettings-java-select")->choose(2);
  EXPECT_TRUE(sent_.empty());
}

// A copy takes a while with its worlds: the busy editor shows how much is copied, as the
// activity words a download, and nothing once the work has no progress to tell.
TEST_F(SettingsTabOnScreen, TheBusyCopyEditorShowsTheCopysProgress) {
  // A second page whose intents are only kept, never dispatched. No answer comes, so after the
  // commit it stays busy for as long as the test needs.
  std::vector<InstanceIntent> held;
  InstanceDetailView quiet(id_, [&](InstanceIntent intent, QWidget*) { held.push_back(std::move(intent)); });
  quiet.loaded(tervane_core::game_page::PageRecord{.record = record(), .settings = page_->launcher_settings()});
  QWidget* dialog = open_editor_dialog(quiet, editors::EditorKind::Copy, &window_);
  ASSERT_NE(dialog, nullptr);
  auto* progress = dialog->findChild<QWidget*>("instance-copy-progress");
  ASSERT_NE(progress, nullptr);
  quiet.set_work_progress(std::pair<std::uint64_t, std::uint64_t>{1024, 4096});
  EXPECT_FALSE(progress->isVisibleTo(dialog));  // not busy: nothing of ours runs

  quiet.commit(&window_);
  ASSERT_EQ(held.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<intent::CopyGame>(held[0]));
  ASSERT_TRUE(quiet.busy());
  quiet.set_work_progress(std::pair<std::uint64_t, std::uint64_t>{1024, 4096});
  ASSERT_TRUE(progress->isVisibleTo(dialog));
  // Both amounts share the unit of the total: 1024 and 4096 bytes read as 1 / 4 KB.
  EXPECT_EQ(dialog->findChild<QLabel*>("instance-copy-progress-text")->text().toStdString(), "Copying… 1 / 4 KB");
  // A quarter of the copy is done, which lights 10 segments.
  EXPECT_EQ(dialog->findChild<kit::RowMeter*>("instance-copy-progress-meter")->lit(), 10u);
  quiet.set_work_progress(std::nullopt);
  EXPECT_FALSE(progress->isVisibleTo(dialog));
  // The dialog was built over the local page, so it is closed before that page goes out of scope.
  kit::OverlayRoot::of(&window_)->close_dialog();
}

}  // namespace
}  // namespace tervane_ui::instance_detail::settings
