/*
 * Checks the settings page by clicking its keys through their specs and reading what it then draws
 * and sends. A test prepares the service or the disk first where it needs to, then calls
 * open_page, which loads the controller before making the page. Intents normally go on to the
 * controller, and their results come back later as toasts, dialogs or redraws, which the tests
 * await with pump_until. A test that clears forward_ finds the intents in held_ instead, where
 * they can be inspected without being carried out.
 */
#include "tervane_ui/features/settings/view.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/features/settings/data.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/settings_dialog/settings_dialog.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::settings {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace view_test {
namespace {

namespace fs = std::filesystem;
namespace api = tervane_plugin_api::plugin;
using namespace live::intent;  // NOLINT(google-build-using-namespace)
using tervane_core::launcher_service::LauncherService;
using tervane_ui::testing::pump_until;

// Offers one number and one secret text so that the Plugins tab has both kinds to draw. The tests
// depend on these values: the number starts at 3, and its range of 1 to 9 refuses 42 and accepts
// 7.
class TunedPlugin final : public api::Plugin {
  api::Manifest manifest() const override {
    api::Manifest out;
    out.id = "test.tuned";
    out.name = {"调节", "Tuned"};
    out.version = "1.0.0";
    out.settings = {{.key = "count",
                     .label = {"数量", "Count"},
                     .help = {},
                     .kind = {api::SettingKind::Number{.min = 1, .max = 9, .initial = 3}}},
                    {.key = "token",
                     .label = {"令牌", "Token"},
                     .help = {},
                     .kind = {api::SettingKind::Text{.initial = "", .secret = true}}}};
    return out;
  }
};

// A folder that reads as a Java home: its release file and an executable.
void make_java(const fs::path& home, std::string_view version) {
  // Creating bin also creates the home above it, which must exist before the release file is
  // written. For version 21.0.3 the first line of that file reads JAVA_VERSION="21.0.3".
  fs::create_directories(home / "bin");
  std::ofstream(home / "release") << "JAVA_VERSION=\"" << version << "\"\nIMPLEMENTOR=\"Test\"\n";
  std::ofstream(home / "bin" / "java") << "#!/bin/sh\n";
  // A file made by ofstream gets no execute permission of its own on Unix systems, so it is added
  // here.
  fs::permissions(home / "bin" / "java", fs::perms::owner_all);
}

// The page over the real service on a temporary folder; the game maker's services on loopback.
// What the page sends is recorded, then handed to the controller as the shell's router does.
class SettingsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    // The expected texts in the tests are English, so the language is fixed before anything is
    // drawn.
    i18n::apply_language(tervane_core::settings::Language::English);
    // The posted toasts are shared by the whole process. Taking them here keeps an earlier test's
    // messages out of this one.
    toast::posted().take_all();
    auto options = testing::mirror_options(dir_.path() / "data", mirror_, authority_);
    ASSERT_TRUE(options);
    options->plugins = {std::make_shared<TunedPlugin>()};
    service_ = testing::open_service(std::move(*options));
    ASSERT_TRUE(service_);
    // The worker must be in place before open_page calls load, since it is how the controller
    // reaches the service.
    settings_.set_worker(testing::worker_over(service_));
    window_.resize(1280, 800);
    root_ = new kit::OverlayRoot(&window_);
  }

  // Loads, then shows the page on the loaded view.
  void open_page() {
    // The count is read before the load starts, so the wait ends on a redraw that came after it.
    // The page is made only then and its first draw already has the loaded view.
    const int before = settings_.redraws();
    settings_.load();
    ASSERT_TRUE(pump_until([&] { return settings_.redraws() > before; }));
    page_ = new SettingsPage(
        settings_,
        [this](live::LiveIntent intent, QWidget* where) {
          // The index is recorded before the intent is moved away by either branch below.
          sent_.push_back(intent.index());
          if (forward_) settings_.answer(std::move(intent), where);
          else held_.push_back(std::move(intent));
        },
        &window_);
    page_->resize(window_.size());
    window_.show();
  }

  template <class Widget = key::KeyButton>
  Widget* find(const char* name) {
    // Searches from the window and not from the page, so keys in an open dialog, such as
    // alert-confirm, are found too. The result is null when no widget has that name and type.
    return window_.findChild<Widget*>(QString::fromLatin1(name));
  }

  settings_dialog::SettingsDialog* dialog() {
    // Null both when no dialog is open and when the open one is of another type. Tests that expect
    // such a dialog ask root_->dialog() directly.
    return dynamic_cast<settings_dialog::SettingsDialog*>(root_->dialog());
  }

  std::vector<std::string> messages() {
    std::vector<std::string> out;
    // Taking empties the list, so a second call returns only what was posted since the first.
    for (auto& one : toast::posted().take_all()) out.push_back(one.message);
    return out;
  }

  tervane_testkit::TestAuthority authority_;
  // Built from authority_, so it has to be declared after it.
  tervane_testkit::GameMirrorServer mirror_{authority_};
  tervane_testkit::TempDir dir_;
  std::shared_ptr<LauncherService> service_;
  Settings settings_;
  // Widgets need the application before they are made.
  int app_ = (testing::test_app(), 0);
  // Members are made in the order declared, so app_ has to stay above this line. They are
  // destroyed in reverse: the window and its page go before settings_ and service_, and the
  // temporary folder goes after both.
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  SettingsPage* page_ = nullptr;
  // Holds the variant index of every intent sent, forwarded or not, while held_ receives only
  // those kept back.
  std::vector<std::size_t> sent_;
  std::vector<live::LiveIntent> held_;
  bool forward_ = true;
};

// Each tab is paired with the name of a widget it should hold. About comes last in the list, which
// is why it is the tab expected after the reload.
TEST_F(SettingsPageTest, EachTabDrawsFromTheLoadedViewAndKeepsItsTabAcrossRedraws) {
  open_page();
  const std::pair<SettingsTab, const char*> rows[] = {
      {SettingsTab::General, "settings-language"},         {SettingsTab::Appearance, "settings-font-sans-edit"},
      {SettingsTab::GameDefaults, "settings-memory-edit"}, {SettingsTab::Java, "settings-java-install"},
      {SettingsTab::Downloads, "settings-mirrors-edit"},   {SettingsTab::Storage, "settings-reclaim"},
      {SettingsTab::Plugins, "settings-plugin-test.tuned-count-edit"},
      {SettingsTab::About, "settings-update-check"},
  };
  for (const auto& [tab, row] : rows) {
    // The page starts on General, so the first call returns without a redraw and checks the rows
    // drawn by the constructor. The other seven calls draw anew.
    page_->choose_tab(tab);
    EXPECT_NE(find<QWidget>(row), nullptr) << row;
  }
  // A reload redraws the same tab.
  const auto draws = page_->draws();
  settings_.load();
  // Waits on the page's own counter, which shows that the controller's signal reached the page and
  // not merely that the load ended.
  ASSERT_TRUE(pump_until([&] { return page_->draws() > draws; }));
  EXPECT_EQ(page_->tab(), SettingsTab::About);
  EXPECT_NE(find<QWidget>("settings-update-check"), nullptr);
}

TEST_F(SettingsPageTest, AFontNoLongerInstalledPreselectsDefaultAndAThemePickSavesItsSlot) {
  {
    // The inner scope releases the store's lock before open_page starts a load.
    auto store = service_->settings()->lock();
    // Edits a copy of the stored preferences, so the two fields set below are the only ones that
    // differ when it is written back.
    auto preferences = store->settings().preferences;
    preferences.look.sans_font = "A Family Long Uninstalled";
    preferences.look.light_theme = "Aluminium";
    ASSERT_TRUE(store->set_preferences(preferences));
  }
  open_page();
  // Cleared after the page has loaded, so that the save below stops in held_ and can be examined.
  forward_ = false;
  page_->choose_tab(SettingsTab::Appearance);
  find("settings-font-sans-edit")->spec().click();
  ASSERT_NE(dialog(), nullptr);
  // The stored family cannot be offered because it is not installed, so the list falls back to
  // Default. Cancelling must leave the stored name as it was, which the last check of this test
  // confirms.
  EXPECT_EQ(qobject_cast<QComboBox*>(dialog()->input(0))->currentText(), "Default");
  dialog()->cancel();

  find("settings-theme-dark-edit")->spec().click();
  ASSERT_NE(dialog(), nullptr);
  auto* themes = qobject_cast<QComboBox*>(dialog()->input(0));
  ASSERT_GE(themes->count(), 1);
  // The check above guarantees at least one entry, so the last index is valid; with a single theme
  // it is 0.
  themes->setCurrentIndex(themes->count() - 1);
  const std::string picked = themes->currentText().toStdString();
  dialog()->save();
  ASSERT_EQ(held_.size(), 1u);
  // Pins the zero-based place of SavePreferences among the alternatives of LiveIntent, so this
  // fails if the alternatives are reordered even though the std::get below would still succeed.
  EXPECT_EQ(held_[0].index(), 47u);
  const auto& look = std::get<SavePreferences>(held_[0]).preferences.look;
  // The intent carries the whole set of preferences, so the test checks the slot that changed as
  // well as the two that had to stay.
  EXPECT_EQ(look.dark_theme, picked);
  EXPECT_EQ(look.light_theme, "Aluminium");
  EXPECT_EQ(look.sans_font, "A Family Long Uninstalled");
}

// Sets up two homes that differ in where they lie: one under the data folder's runtimes, the other
// in a folder outside it. The first may offer deletion, the second may not.
TEST_F(SettingsPageTest, OnlyADownloadedJavaCanBeDeletedAndOnlyAfterTheQuestion) {
  const fs::path downloaded = dir_.path() / "data" / "runtimes" / "java-runtime-delta";
  const fs::path own = dir_.path() / "jdks" / "jdk-17";
  make_java(downloaded, "21.0.3");
  make_java(own, "17.0.9");
  // Only the outside folder has to be registered; the runtime under the data folder is listed
  // without it.
  ASSERT_TRUE(service_->java()->set_java_roots({dir_.path() / "jdks"}));
  open_page();
  forward_ = false;
  page_->choose_tab(SettingsTab::Java);
  const auto& rows = settings_.view().java;
  // Rows are looked up by path because their order is not fixed by the test, and the index found
  // is also the suffix of the row's menu key. A gtest ASSERT cannot be used in a lambda that
  // returns a value, so a miss is recorded and 0 returned.
  auto index_of = [&](const fs::path& home) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].path == home) return i;
    }
    ADD_FAILURE() << home;
    return std::size_t{0};
  };
  auto menu_of = [&](std::size_t index) {
    auto name = "settings-java-more-" + std::to_string(index);
    auto* more = window_.findChild<key::KeyButton*>(QString::fromStdString(name));
    EXPECT_NE(more, nullptr) << name;
    auto menu = std::make_unique<QMenu>();
    // A missing key leaves the menu empty, so the label comparison fails as well instead of a null
    // pointer being used.
    if (more) more->spec().menu(*menu);
    return menu;
  };
  auto labels = [](const QMenu& menu) {
    std::vector<std::string> out;
    for (QAction* action : menu.actions()) {
      if (!action->isSeparator()) out.push_back(action->text().toStdString());
    }
    return out;
  };
  // Comparing the full list also proves that there is no Delete entry for this home.
  EXPECT_EQ(labels(*menu_of(index_of(own))), (std::vector<std::string>{"Show in file manager", "Copy path"}));
  auto menu = menu_of(index_of(downloaded));
  EXPECT_EQ(labels(*menu), (std::vector<std::string>{"Show in file manager", "Copy path", "Delete…"}));
  // Delete is the last entry, as the comparison above has just established.
  menu->actions().back()->trigger();
  ASSERT_NE(root_->dialog(), nullptr);
  auto* title = root_->dialog()->findChild<QLabel*>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text().toStdString(), "Delete Java 21.0.3?");
  // Opening the question has sent nothing yet. The intent appears only after alert-confirm is
  // clicked.
  EXPECT_TRUE(held_.empty());
  find("alert-confirm")->spec().click();
  ASSERT_EQ(held_.size(), 1u);
  EXPECT_EQ(std::get<RemoveJava>(held_[0]).java, downloaded);
}

TEST_F(SettingsPageTest, APluginSettingOpensItsDialogAndARefusedValueShowsTheRange) {
  open_page();
  page_->choose_tab(SettingsTab::Plugins);
  // Its switch turns it on; a game page made now receives it.
  EXPECT_TRUE(settings_.enabled_plugins().empty());
  // The row was drawn off, so this one click asks for on. The change passes through the controller
  // and arrives later, hence the wait.
  find<controls::Checkbox>("settings-plugin-test.tuned-switch")->spec().click();
  ASSERT_TRUE(pump_until([&] { return !settings_.enabled_plugins().empty(); }));
  EXPECT_EQ(settings_.enabled_plugins(), std::vector<std::string>{"test.tuned"});

  find("settings-plugin-test.tuned-count-edit")->spec().click();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->form().title, "Count");
  auto* field = qobject_cast<QLineEdit*>(dialog()->input(0));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "3");
  // 42 is above the maximum of 9, so saving must keep the dialog open and name the range. The same
  // field then takes 7, and the dialog closes.
  field->setText("42");
  dialog()->save();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->problem()->text().toStdString(), "Enter a whole number from 1 to 9");
  field->setText("7");
  dialog()->save();
  EXPECT_EQ(dialog(), nullptr);
  // The order of the conditions matters: the list must be non-empty before plugins[0] is read, and
  // state must be set before its values are.
  ASSERT_TRUE(pump_until([&] { return page_->draws() > 1 && !settings_.view().plugins.empty() &&
                                      settings_.view().plugins[0].state &&
                                      settings_.view().plugins[0].state->values.contains("count"); }));
  EXPECT_NE(find<QWidget>("settings-plugin-test.tuned-count"), nullptr);
}

// A key setting is typed as dots, shown as dots whatever its length, and hidden from a bundle.
TEST_F(SettingsPageTest, ASecretPluginSettingNeverShowsAndLeavesNoBundleInTheClear) {
  open_page();
  page_->choose_tab(SettingsTab::Plugins);
  // Finds the row again on each call because a redraw replaces the widgets, and a pointer kept
  // from before would refer to the old ones.
  auto shown = [&] {
    const auto* row = find<QWidget>("settings-plugin-test.tuned-token");
    // MiddleLine has no meta-object of its own: found by name, then cast.
    const auto* line = row == nullptr ? nullptr : dynamic_cast<kit::MiddleLine*>(row->findChild<QWidget*>("line"));
    return line == nullptr ? std::string("(none)") : line->text();
  };
  EXPECT_EQ(shown(), "Not set");
  find("settings-plugin-test.tuned-token-edit")->spec().click();
  ASSERT_NE(dialog(), nullptr);
  auto* field = qobject_cast<QLineEdit*>(dialog()->input(0));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  field->setText("cf-secret-key-123");
  dialog()->save();
  // Waits first for the value to reach the view and then, separately, for the row to stop showing
  // Not set, since the data and the drawing are different steps.
  ASSERT_TRUE(pump_until([&] {
    return !settings_.view().plugins.empty() && settings_.view().plugins[0].state &&
           settings_.view().plugins[0].state->values.contains("token");
  }));
  ASSERT_TRUE(pump_until([&] { return shown() != "Not set"; }));
  EXPECT_EQ(shown(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  // Made after the save, from the settings as they are now, so it knows the token just stored.
  // Only the token's own characters are replaced and the words around it stay.
  const auto redactor = service_->diagnostics().redactor(service_->settings_operations().settings());
  EXPECT_EQ(redactor.apply("sent x-api-key cf-secret-key-123 once"), "sent x-api-key <secret> once");
}

// Runs the same key twice: first on a data folder with nothing to clean, then with one stray
// library added.
TEST_F(SettingsPageTest, CleaningUpSaysSoWhenNothingIsUnusedElseAsksWithTheSize) {
  open_page();
  page_->choose_tab(SettingsTab::Storage);
  find("settings-reclaim")->spec().click();
  // Looks at the toasts without taking them, so that messages() can still collect the text on the
  // next line.
  ASSERT_TRUE(pump_until([&] { return !toast::posted().toasts().empty(); }));
  EXPECT_EQ(messages(), std::vector<std::string>{"No unused game files"});
  EXPECT_EQ(root_->dialog(), nullptr);

  // No game is installed in this folder, so nothing refers to the jar and it counts as unused.
  const fs::path unused = dir_.path() / "data" / "meta" / "libraries" / "org" / "old" / "1.0" / "old-1.0.jar";
  fs::create_directories(unused.parent_path());
  // 2048 bytes at 1024 to the KB give the 2 KB expected in the dialog's title.
  std::ofstream(unused) << std::string(2048, 'x');
  find("settings-reclaim")->spec().click();
  ASSERT_TRUE(pump_until([&] { return root_->dialog() != nullptr; }));
  EXPECT_EQ(dialog()->form().title, "Delete 2 KB of unused game files?");
  // Asking alone deletes nothing: the jar is still there while the question is open.
  EXPECT_TRUE(fs::exists(unused));
}

// Each state is set twice. The first call may redraw the page; the second brings an equal value
// and must leave the draw count alone.
TEST_F(SettingsPageTest, AnEqualUpdateStateRedrawsNothingAndEachStateShowsItsLine) {
  open_page();
  page_->choose_tab(SettingsTab::About);
  using Kind = live::UpdateStatus::Kind;
  using live::UpdateRestriction;
  // The second field of a status holds the version, as in 0.3.0, or for Failed the error text.
  // That error text is not part of the expected line; the technical flag says whether the key for
  // it should be present.
  const struct Case {
    live::UpdateStatus status;
    std::string line;
    bool technical;
  } cases[] = {
      {{Kind::NotChecked, {}, {}}, "Not checked yet", false},
      {{Kind::Checking, {}, {}}, "Checking for updates…", false},
      {{Kind::Downloading, "0.3.0", {}}, "Downloading version 0.3.0…", false},
      {{Kind::Installing, "0.3.0", {}}, "Installing version 0.3.0…", false},
      {{Kind::UpdateReady, "0.3.0", {}}, "Version 0.3.0 is ready; restart to use it", false},
      {{Kind::UpToDate, {}, {}}, "Tervanex is up to date", false},
      {{Kind::Restricted, {}, UpdateRestriction::DebugBuild}, "Development builds don't update themselves", false},
      {{Kind::Restricted, {}, UpdateRestriction::PortableWindows}, "Portable builds don't update themselves", false},
      {{Kind::Restricted, {}, UpdateRestriction::PackageManagedLinux},
       "Installed by the system's package manager; update it there", false},
      {{Kind::Restricted, {}, UpdateRestriction::UnsupportedInstall}, "This installation can't update itself", false},
      {{Kind::Failed, "update request: refused", {}}, "Couldn't check for updates", true},
  };
  for (const auto& c : cases) {
    settings_.set_inputs({.update = c.status});
    // Read between the two calls, so that a redraw caused by the first is not counted against the
    // second.
    const auto draws = page_->draws();
    settings_.set_inputs({.update = c.status});
    EXPECT_EQ(page_->draws(), draws) << c.line;
    // Looked up in every round because a redraw replaces the row.
    auto* status = find<QWidget>("settings-update-status");
    ASSERT_NE(status, nullptr);
    // MiddleLine has no meta-object of its own, so it is found by its type.
    kit::MiddleLine* line = nullptr;
    for (QWidget* child : status->findChildren<QWidget*>()) {
      if (auto* middle = dynamic_cast<kit::MiddleLine*>(child)) line = middle;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), c.line);
    // The key must be absent as well as present at the right time: of the eleven cases only Failed
    // expects it.
    EXPECT_EQ(find("settings-update-technical") != nullptr, c.technical) << c.line;
  }
}

}  // namespace
}  // namespace view_test
}  // namespace tervane_ui::features::settings
