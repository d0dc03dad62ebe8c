/*
 * Drives the settings page against a real service in a temporary folder. Requests go in through
 * answer(), and the outcome is read from settings.json, the page's reloaded data, the posted
 * toasts and the emitted events. Jobs end asynchronously, so tests pump the event loop until a
 * redraw, toast or event arrives before they check. The toast queue outlives a single test, so
 * setup and messages() drain it to keep old toasts out of later checks. Other tests build a tab
 * directly and inspect its widgets.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/installed/recognition_cache.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/features/settings/bytes_text.hpp"
#include "tervane_ui/features/settings/data.hpp"
#include "tervane_ui/features/settings/event.hpp"
#include "tervane_ui/features/settings/page.hpp"
#include "tervane_ui/features/settings/tabs.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/toast/toast.hpp"

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
namespace tervane_ui::features::settings {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace settings_test {
namespace {

namespace fs = std::filesystem;
namespace api = tervane_plugin_api::plugin;
using namespace live::intent;  // NOLINT(google-build-using-namespace)
using tervane_core::launcher_service::LauncherService;
using tervane_core::settings::LauncherSettings;

using tervane_ui::testing::pump_until;

// Reads the whole file, so a test can show that refused saves left its text unchanged. A file that
// cannot be opened reads as an empty string.
std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// The smallest plug-in with something to set: one number from 1 to 9 that starts at 3. The tests
// below use 7 as a value it takes and 10 as one it refuses.
class Tuned final : public api::Plugin {
  api::Manifest manifest() const override {
    api::Manifest out;
    out.id = "test.tuned";
    out.name = {"调节", "Tuned"};
    out.settings = {{.key = "count",
                     .label = {"数量", "Count"},
                     .help = {},
                     .kind = {api::SettingKind::Number{.min = 1, .max = 9, .initial = 3}}}};
    return out;
  }
};

TEST(BytesText, WholeUnitsBelowAGigabyteAndOneDecimalAbove) {
  // The pairs sit at the unit edges: 1023 still shows in bytes and 1024 is the first in KB.
  // 1,700,000 / 1,048,576 is about 1.62 and must show as 2 MB, so cutting off the fraction would
  // fail. 1,073,741,824 is exactly one gigabyte and keeps its ".0".
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 B"},          {1023, "1023 B"},          {1024, "1 KB"},
      {1'700'000, "2 MB"}, {1'610'612'736, "1.5 GB"}, {1'073'741'824, "1.0 GB"},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(bytes_text(bytes), shown) << bytes;
}

// No worker is set on this page, so each request has to be dropped silently, whether it saves,
// clears, checks or downloads.
TEST(SettingsController, WithoutAWorkerNothingRunsAndNothingShows) {
  testing::test_app();
  toast::posted().take_all();
  Settings page;
  int events = 0;
  page.on_event = [&](const SettingsEvent&) { ++events; };
  for (auto intent : {live::LiveIntent(SetMemory{1, 2}), live::LiveIntent(ClearCache{}),
                      live::LiveIntent(CheckForUpdates{}), live::LiveIntent(InstallJava{21, {}})}) {
    page.answer(std::move(intent), nullptr);
  }
  // Gives anything that was queued a chance to run; without it the zero counts below could pass
  // merely because nothing had been delivered yet.
  QCoreApplication::processEvents();
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(toast::posted().toasts().empty());
  EXPECT_EQ(page.redraws(), 0);
}

// The real service on a temporary folder, with the game maker's services on loopback.
class SettingsService : public ::testing::Test {
 protected:
  // English is forced because the tests compare whole sentences. The worker is set before load(),
  // and waiting for the first redraw hands each test a loaded page with a known count of 1, which
  // later waits build on.
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(tervane_core::settings::Language::English);
    toast::posted().take_all();
    auto options = testing::mirror_options(dir_.path() / "data", mirror_, authority_);
    ASSERT_TRUE(options);
    options->plugins = {std::make_shared<Tuned>()};
    service_ = testing::open_service(std::move(*options));
    ASSERT_TRUE(service_);
    page_.set_worker(testing::worker_over(service_));
    page_.on_event = [this](const SettingsEvent& event) { events_.push_back(event.value.index()); };
    page_.load();
    ASSERT_TRUE(pump_until([&] { return page_.redraws() == 1; }));
  }

  // Sends the request and waits for the reload that ends its job.
  void run(live::LiveIntent intent, int reloads = 1) {
    // The count is taken before the request goes out, so a reload that lands at once is still
    // noticed. A timeout fails the test but returns from this helper only; the caller carries on.
    const int before = page_.redraws();
    page_.answer(std::move(intent), nullptr);
    ASSERT_TRUE(pump_until([&] { return page_.redraws() >= before + reloads; }));
  }

  // What `settings.json` holds now, read by a store of its own.
  LauncherSettings stored() {
    // Opening the folder afresh shows what reached the disk, not what the page or the service
    // holds in memory. If the store does not open, the test is marked failed and default settings
    // are returned so the caller has something to compare.
    auto store = tervane_core::settings::SettingsStore::open(dir_.path() / "data");
    EXPECT_TRUE(store);
    return store ? store->settings() : LauncherSettings{};
  }

  // Reading takes the toasts away, so each call returns those posted since the last one. A bare
  // messages() call discards leftovers before the step under test.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (auto& one : toast::posted().take_all()) out.push_back(one.message);
    return out;
  }

  // Declaration order matters: mirror_ is built from authority_, and members are destroyed in
  // reverse, so page_ goes before service_ and the temporary folder is still there when both are
  // released.
  tervane_testkit::TestAuthority authority_;
  tervane_testkit::GameMirrorServer mirror_{authority_};
  tervane_testkit::TempDir dir_;
  std::shared_ptr<LauncherService> service_;
  Settings page_;
  std::vector<std::size_t> events_;
};

// Positions of alternatives in SettingsEvent's variant, as on_event records them in events_.
// Reordering the alternatives changes these numbers.
constexpr std::size_t preferences_saved = 0;
constexpr std::size_t auto_update_changed = 1;
// After the reload that reads a changed plug-in.
constexpr std::size_t plugins_changed = 4;

// The cases run in order on one service and build on each other: the mirror preset is added to the
// rules saved just before it, and the plug-in reset expects the switch that an earlier case turned
// on. Moving or removing a case can therefore break a later one.
TEST_F(SettingsService, EachSaveKindChangesTheFileWithItsToastAndAReload) {
  // Starts from the page's own copy because SavePreferences carries the whole record; a fresh one
  // would overwrite the other preferences with defaults.
  auto preferences = page_.data().settings.preferences;
  preferences.look.sans_font = "Test Sans";
  tervane_core::settings::LaunchTuning tuning;
  tuning.jvm_arguments = {"-Xss2m"};
  const fs::path roots = dir_.path() / "jdks";
  fs::create_directories(roots);
  const std::vector<tervane_core::settings::MirrorRule> rules{{"https://a.example/", "https://b.example/"}};
  const std::string next_launch(i18n::text("settings-saved-next-launch"));

  // `saved` is run twice per case, on the settings read from disk and on the page's data after the
  // reload. An empty `toast` or `event` means that none may appear, not that it goes unchecked.
  const struct Case {
    const char* name;
    live::LiveIntent intent;
    std::function<bool(const LauncherSettings&)> saved;
    std::string toast;  // empty: none
    std::optional<std::size_t> event;
  } cases[] = {
      {"preferences", live::LiveIntent(SavePreferences{preferences}),
       [](const LauncherSettings& s) { return s.preferences.look.sans_font == "Test Sans"; }, "", preferences_saved},
      {"auto update", live::LiveIntent(SetAutoUpdate{false}), [](const LauncherSettings& s) { return !s.auto_update; },
       "", auto_update_changed},
      {"launch defaults", live::LiveIntent(SetLaunchDefaults{tuning}),
       [](const LauncherSettings& s) { return s.launch.jvm_arguments == std::vector<std::string>{"-Xss2m"}; },
       next_launch, std::nullopt},
      {"memory", live::LiveIntent(SetMemory{1024, 4096}),
       [](const LauncherSettings& s) { return s.default_min_memory_mb == 1024u && s.default_max_memory_mb == 4096u; },
       next_launch, std::nullopt},
      {"concurrency", live::LiveIntent(SetDownloadConcurrency{8}),
       [](const LauncherSettings& s) { return s.download_concurrency == 8u; },
       std::string(i18n::text("settings-saved-next-download")), std::nullopt},
      {"mirror rules", live::LiveIntent(SetMirrorRules{rules}),
       [&](const LauncherSettings& s) { return s.mirrors == rules; }, "", std::nullopt},
      {"mirror preset", live::LiveIntent(AddMirrorPreset{tervane_core::settings::MirrorPreset::Game}),
       [&](const LauncherSettings& s) { return s.mirrors.size() > rules.size(); }, "", std::nullopt},
      {"download source",
       live::LiveIntent(SetDownloadSource{tervane_core::settings::DownloadSourcePreference::MirrorFirst}),
       [](const LauncherSettings& s) {
         return s.download_source == tervane_core::settings::DownloadSourcePreference::MirrorFirst;
       },
       "", std::nullopt},
      {"block assets", live::LiveIntent(SetAutoDownloadBlockAssets{false}),
       [](const LauncherSettings& s) { return !s.auto_download_block_assets; }, "", std::nullopt},
      {"java roots", live::LiveIntent(SetJavaRoots{{roots}}),
       [&](const LauncherSettings& s) { return s.extra_java_roots == std::vector<fs::path>{roots}; }, "", std::nullopt},
      {"java disabled", live::LiveIntent(SetJavaDisabled{roots / "jdk-17", true}),
       [&](const LauncherSettings& s) { return s.disabled_java == std::vector<fs::path>{roots / "jdk-17"}; }, "",
       std::nullopt},
      {"java source", live::LiveIntent(SetJavaSource{tervane_core::settings::JavaSource::OracleGraalVm}),
       [](const LauncherSettings& s) { return s.java_source == tervane_core::settings::JavaSource::OracleGraalVm; }, "",
       std::nullopt},
      {"auto install java", live::LiveIntent(SetAutoInstallJava{false}),
       [](const LauncherSettings& s) { return !s.auto_install_java; }, "", std::nullopt},
      {"plugin enabled", live::LiveIntent(SetPluginEnabled{"test.tuned", true}),
       [](const LauncherSettings& s) { return s.plugins.at("test.tuned").enabled == true; }, "", plugins_changed},
      {"plugin value", live::LiveIntent(SetPluginValue{"test.tuned", "count", api::Number{7}}),
       [](const LauncherSettings& s) {
         // The stored value keeps its type, so the comparison is with a Number holding 7 and not
         // with its text.
         return s.plugins.at("test.tuned").values.at("count") == api::SettingValue(api::Number{7});
       },
       "", plugins_changed},
      {"plugin reset", live::LiveIntent(ResetPlugin{"test.tuned"}),
       [](const LauncherSettings& s) {
         // A reset empties the values but leaves the plug-in switched on, as the "plugin enabled"
         // case left it.
         return s.plugins.at("test.tuned").values.empty() && s.plugins.at("test.tuned").enabled == true;
       },
       "", plugins_changed},
  };
  for (const auto& one : cases) {
    // Events are cleared per case and messages() drains the toasts, so both exact comparisons
    // below cover this case alone; an extra toast or event fails as surely as a missing one.
    events_.clear();
    run(one.intent);
    EXPECT_TRUE(one.saved(stored())) << one.name;
    EXPECT_TRUE(one.saved(page_.data().settings)) << one.name << ": the reload reads it back";
    const auto shown = messages();
    EXPECT_EQ(shown, one.toast.empty() ? std::vector<std::string>{} : std::vector<std::string>{one.toast}) << one.name;
    EXPECT_EQ(events_, one.event ? std::vector<std::size_t>{*one.event} : std::vector<std::size_t>{}) << one.name;
  }
  // The 8 from the concurrency case has reached the running network as well as the file.
  EXPECT_EQ(service_->network().traffic().size, 8u);
}

TEST_F(SettingsService, AChosenWallpaperIsCopiedIntoTheThemesFolderAndKeptByName) {
  const fs::path chosen = dir_.path() / "holiday.png";
  // A real image is written, so the request is given a PNG that can be read.
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(QString::fromStdString(chosen.string()), "PNG"));
  run(live::LiveIntent(SetWallpaper{chosen}));
  const auto wallpaper = stored().preferences.look.wallpaper;
  ASSERT_EQ(wallpaper.kind, tervane_core::settings::WallpaperChoice::Kind::Picture);
  // The settings keep a bare file name starting with "wallpaper-", not the path the player chose.
  // Joined to the themes folder, it has to lead to the copy.
  EXPECT_TRUE(wallpaper.picture.starts_with("wallpaper-")) << wallpaper.picture;
  EXPECT_TRUE(fs::is_regular_file(service_->layout().themes() / wallpaper.picture));
  EXPECT_EQ(events_, std::vector<std::size_t>{preferences_saved});
}

// Reload reads the themes folder again: its themes join the catalogue the application uses and
// the page offers, and each file or theme it refused is told on the Appearance tab.
TEST_F(SettingsService, ReloadReadsTheThemesFolderIntoTheCatalogueAndTellsWhatItRefused) {
  const fs::path themes = service_->layout().themes();
  fs::create_directories(themes);
  // One file holds a good theme beside a bad one, and the other is not JSON at all. Ember must
  // still join the catalogue, while Bad is refused alone and broken.json as a whole, which makes
  // the two rejections expected below.
  std::ofstream(themes / "mine.json") << R"({"themes": [{"name": "Ember", "appearance": "dark"}, {"name": "Bad", "appearance": "x"}]})";
  std::ofstream(themes / "broken.json") << "not json";
  std::vector<std::vector<std::string>> applied;
  // Records the dark names at each hand-over, so a size of 1 shows that the reload passed the
  // catalogue on exactly once.
  page_.use_catalog = [&](const theme::look::Catalog& catalog) { applied.push_back(catalog.of_tone(theme::look::Tone::Dark)); };
  run(live::LiveIntent(ReloadThemes{}));
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].back(), "Ember");
  EXPECT_EQ(page_.themes().of_tone(theme::look::Tone::Dark).back(), "Ember");
  ASSERT_EQ(page_.themes().rejected.size(), 2u);

  QWidget window;
  const TabContext context{.settings = page_, .send = {}, .page = &window, .light_themes = {}, .dark_themes = {}};
  QWidget* tab = appearance_tab(context);
  // The window becomes the tab's owner and deletes it at the end of the test.
  tab->setParent(&window);
  std::vector<std::string> told;
  // Looks for one line more than the two expected, so a third refusal on the tab would fail the
  // comparison.
  for (int i = 0; i < 3; ++i) {
    if (auto* line = tab->findChild<QLabel*>(QString::fromStdString("settings-theme-rejected-" + std::to_string(i)))) {
      told.push_back(line->text().toStdString());
    }
  }
  // The order counts too: broken.json is told before mine.json, although mine.json was written
  // first.
  EXPECT_EQ(told, (std::vector<std::string>{"Could not use broken.json: expected ident at line 1 column 2",
                                            "Could not use mine.json: Bad: unknown variant `x`, expected `light` or `dark`"}));

  // The whole catalogue is read again: a theme file removed since is gone from it.
  fs::remove(themes / "mine.json");
  fs::remove(themes / "broken.json");
  run(live::LiveIntent(ReloadThemes{}));
  EXPECT_NE(page_.themes().of_tone(theme::look::Tone::Dark).back(), "Ember");
  EXPECT_TRUE(page_.themes().rejected.empty());
}

// The support bundle is saved where the player chose, under the proposed name; a cancelled panel
// writes nothing, and a place that cannot be written is told with its reason.
TEST_F(SettingsService, TheSupportBundleIsSavedWhereThePlayerChose) {
  // Stands in for the system's file panels. save() calls `done` before it returns, so the proposed
  // name can be checked without pumping, and an empty `answer` plays the player cancelling.
  class AnsweringPanels final : public platform::FilePanels {
   public:
    std::optional<fs::path> answer;
    std::vector<std::string> names;
    void open(const platform::OpenOptions&, std::function<void(std::vector<fs::path>)> done) override { done({}); }
    void save(const fs::path&, const std::string& name, std::function<void(std::optional<fs::path>)> done) override {
      names.push_back(name);
      done(answer);
    }
  } panels;
  page_.panels = &panels;
  messages();
  page_.answer(live::LiveIntent(ExportDiagnostics{}), nullptr);  // cancelled
  EXPECT_EQ(panels.names, (std::vector<std::string>{"tervane-diagnostics.zip"}));

  panels.answer = dir_.path() / "bundle.zip";
  page_.answer(live::LiveIntent(ExportDiagnostics{}), nullptr);
  // The toast marks the end of the export, so the wait is for that and not for a redraw as in
  // run().
  ASSERT_TRUE(pump_until([&] { return !toast::posted().toasts().empty(); }));
  // Exactly one message, although two exports were asked for: the cancelled one posted nothing.
  EXPECT_EQ(messages(), (std::vector<std::string>{"Support bundle saved to " + (dir_.path() / "bundle.zip").string()}));
  EXPECT_GT(fs::file_size(dir_.path() / "bundle.zip"), 0u);

  // The folder "missing" was never created, so the bundle cannot be written there.
  panels.answer = dir_.path() / "missing" / "bundle.zip";
  page_.answer(live::LiveIntent(ExportDiagnostics{}), nullptr);
  ASSERT_TRUE(pump_until([&] { return !toast::posted().toasts().empty(); }));
  const auto failed = toast::posted().take_all();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].message, "Couldn't save the support bundle");
  EXPECT_TRUE(failed[0].technical_details.has_value());
  // All three requests count as answered, the cancelled and the failed one included.
  EXPECT_EQ(page_.answered_kinds().size(), 3u);
}

TEST_F(SettingsService, TheAboutTabReopensTheDisclaimerAndTheRunningReleasesNotes) {
  QWidget window;
  window.resize(1000, 800);
  // The root belongs to the window, and the dialogs opened from the tab are read back through it.
  auto* root = new kit::OverlayRoot(&window);
  const TabContext context{.settings = page_, .send = {}, .page = &window, .light_themes = {}, .dark_themes = {}};
  QWidget* tab = about_tab(context);
  tab->setParent(&window);

  // Calls the key's click handler directly, so the window need not be shown and no mouse events
  // are needed.
  tab->findChild<key::KeyButton*>("settings-disclaimer-open")->spec().click();
  ASSERT_NE(root->dialog(), nullptr);
  EXPECT_EQ(root->dialog()->objectName(), "terms-dialog");
  EXPECT_NE(root->dialog()->findChild<key::KeyButton*>("terms-done"), nullptr);  // the read-only form
  EXPECT_EQ(root->dialog()->findChild<key::KeyButton*>("terms-agree"), nullptr);

  // The disclaimer is still open here. root->dialog() must now be the release notes, so the newer
  // dialog takes over without the first being closed by hand.
  tab->findChild<key::KeyButton*>("settings-release-notes-open")->spec().click();
  ASSERT_NE(root->dialog(), nullptr);
  EXPECT_EQ(root->dialog()->objectName(), "release-notes-dialog");
  // Item 5 exists and item 6 does not, which pins where the list ends; notes of another release
  // added after it would fail. The two numbers follow the running release's notes.
  EXPECT_NE(root->dialog()->findChild<QWidget*>("release-notes-item-5"), nullptr);  // 0.2.4 alone
  EXPECT_EQ(root->dialog()->findChild<QWidget*>("release-notes-item-6"), nullptr);
}

TEST_F(SettingsService, TheAboutTabShowsAutomaticUpdatesOffWhereTheBuildCannotUpdateItself) {
  QWidget window;
  const TabContext context{.settings = page_, .send = {}, .page = &window, .light_themes = {}, .dark_themes = {}};
  ASSERT_TRUE(page_.view().auto_update);
  // Builds a new tab on each call, so the box reflects the page's inputs at that moment. The pair
  // is checked, then disabled. A missing box gives {true, true}, which matches none of the
  // expectations below, so the test fails instead of reading through a null pointer.
  auto shown = [&] {
    std::unique_ptr<QWidget> tab(about_tab(context));
    const auto* box = tab->findChild<controls::Checkbox*>("settings-auto-update-switch");
    return box == nullptr ? std::pair{true, true} : std::pair{box->spec().is_checked, box->spec().is_disabled};
  };
  EXPECT_EQ(shown(), std::pair(true, false));
  page_.set_inputs({.update = {.kind = live::UpdateStatus::Kind::Restricted,
                               .text = {},
                               .restriction = live::UpdateRestriction::PackageManagedLinux}});
  EXPECT_EQ(shown(), std::pair(false, true));  // off and inert; the setting itself stays on
  EXPECT_TRUE(page_.view().auto_update);
  // Once the restriction is lifted, the box shows the stored setting again and can be used, with
  // nothing saved in between.
  page_.set_inputs({.update = {.kind = live::UpdateStatus::Kind::UpToDate, .text = {}, .restriction = {}}});
  EXPECT_EQ(shown(), std::pair(true, false));
}

TEST_F(SettingsService, RefusedValuesShowTheRowsFailureWithTheStoresSentence) {
  // Puts a settings file on disk to compare with, and sets a known concurrency of 8 that the
  // refused 33 must leave in place.
  run(live::LiveIntent(SetDownloadConcurrency{8}));
  messages();
  const std::string before = slurp(dir_.path() / "data" / "settings.json");

  // The minimum of 4096 is above the maximum of 1024, so the pair is refused.
  run(live::LiveIntent(SetMemory{4096, 1024}));
  auto toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, "Couldn't save the memory settings");
  // The expected sentence comes from asking the service for the same refused change, so the test
  // follows the store's wording instead of repeating it.
  EXPECT_EQ(toasts[0].technical_details,
            service_->settings_operations().set_default_memory(4096, 1024).error().message());

  run(live::LiveIntent(SetDownloadConcurrency{33}));
  EXPECT_EQ(messages(), std::vector<std::string>{"Couldn't save the settings"});
  EXPECT_EQ(service_->network().traffic().size, 8u);

  events_.clear();
  // 10 is over Tuned's maximum of 9. The request goes straight to the page without the dialog's
  // range check, so the refusal comes from the saving side.
  run(live::LiveIntent(SetPluginValue{"test.tuned", "count", api::Number{10}}));
  toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, "Couldn't save the plugin settings");
  EXPECT_EQ(toasts[0].technical_details, "plugin: invalid plugin setting count");
  // After three refusals the file still has the text it had before them.
  EXPECT_EQ(slurp(dir_.path() / "data" / "settings.json"), before);

  // Off and then on again, so the switch is on and the later request to turn it off is a real
  // change.
  run(live::LiveIntent(SetAutoUpdate{false}));
  run(live::LiveIntent(SetAutoUpdate{true}));
  events_.clear();
  // A failed save emits no event: the file is replaced by a folder, so the write fails.
  fs::remove(dir_.path() / "data" / "settings.json");
  // The inner folder keeps settings.json from being empty, so a plain remove would fail on it too.
  fs::create_directories(dir_.path() / "data" / "settings.json" / "x");
  run(live::LiveIntent(SetAutoUpdate{false}));
  EXPECT_EQ(messages(), std::vector<std::string>{"Couldn't save the settings"});
  EXPECT_TRUE(events_.empty());
}

// Each change is sent with the page's copy as it stands; the second one must keep the first.
TEST_F(SettingsService, TwoQuickPreferenceChangesBothLand) {
  auto first = page_.data().settings.preferences;
  first.look.sans_font = "First Sans";
  page_.answer(live::LiveIntent(SavePreferences{first}), nullptr);
  // Nothing has been pumped since the first request, so this copy has the new sans font only if
  // the page puts a change into its own data as soon as it is sent. Otherwise this save would
  // carry the older record and undo the first.
  auto second = page_.data().settings.preferences;  // before any reload
  second.look.mono_font = "Second Mono";
  page_.answer(live::LiveIntent(SavePreferences{second}), nullptr);
  // The launch defaults are a second whole record, so they get the same pair of quick changes.
  auto tuning = page_.data().settings.launch;
  tuning.game_arguments = {"--demo"};
  page_.answer(live::LiveIntent(SetLaunchDefaults{tuning}), nullptr);
  auto more = page_.data().settings.launch;
  more.wrapper = "gamemoderun";
  page_.answer(live::LiveIntent(SetLaunchDefaults{more}), nullptr);
  // One redraw from SetUp plus one for each of the four saves makes 5; reading the file sooner
  // could miss a save still under way.
  ASSERT_TRUE(pump_until([&] { return page_.redraws() >= 5; }));
  const auto saved = stored();
  EXPECT_EQ(saved.preferences.look.sans_font, "First Sans");
  EXPECT_EQ(saved.preferences.look.mono_font, "Second Mono");
  EXPECT_EQ(saved.launch.game_arguments, std::vector<std::string>{"--demo"});
  EXPECT_EQ(saved.launch.wrapper, "gamemoderun");
}

TEST_F(SettingsService, TheJavaDownloadToastsTellsTheListsAndCanBeDeletedAgain) {
  std::vector<std::string> seen_at_lists;
  // Replaces the fixture's handler, so it has to record the event itself. On ListsChanged it also
  // notes the toasts posted by then; toasts() looks without taking, which leaves them for
  // messages() below.
  page_.on_event = [&](const SettingsEvent& event) {
    events_.push_back(event.value.index());
    if (std::holds_alternative<SettingsEvent::ListsChanged>(event.value)) {
      for (const auto& one : toast::posted().toasts()) seen_at_lists.push_back(one.message);
    }
  };
  run(live::LiveIntent(InstallJava{21, tervane_core::settings::JavaSource::Mojang}));
  // run() returns at the first reload, which may come before the event, so the event gets its own
  // wait.
  ASSERT_TRUE(pump_until([&] { return !events_.empty(); }));
  const auto toasts = messages();
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0], "Downloading Java; progress is in Activity");
  EXPECT_EQ(toasts[1], "Installed Java 21");
  // The last notice comes after the handler's toast.
  EXPECT_EQ(seen_at_lists.back(), "Installed Java 21");
  // 3 is the position of ListsChanged among the event's alternatives.
  EXPECT_EQ(events_.back(), 3u);

  // The machine's own Java runtimes may be listed beside the downloaded one.
  const fs::path runtimes = service_->layout().runtimes();
  // Picks the row whose home starts with the service's runtimes folder and returns the path by
  // value, since a reload can replace the rows. Empty until the download is listed.
  const auto downloaded = [&]() -> std::optional<fs::path> {
    for (const auto& row : page_.data().java) {
      if (row.runtime.home.string().starts_with(runtimes.string())) return row.runtime.home;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(pump_until([&] { return downloaded().has_value(); }));
  const fs::path home = *downloaded();
  // Disabled first, so that deleting the runtime has an entry to clear from disabled_java, which
  // is checked below.
  run(live::LiveIntent(SetJavaDisabled{home, true}));
  ASSERT_EQ(stored().disabled_java.size(), 1u);
  messages();
  run(live::LiveIntent(RemoveJava{home}));
  EXPECT_EQ(messages(), std::vector<std::string>{"Java deleted"});
  EXPECT_TRUE(stored().disabled_java.empty());
  EXPECT_FALSE(fs::exists(home));
  // The folder is gone by now, so the same request must report a failure and not a second success.
  run(live::LiveIntent(RemoveJava{home}));
  EXPECT_EQ(messages(), std::vector<std::string>{"Couldn't delete Java"});
}

TEST_F(SettingsService, CacheClearingWaitsForIdleGamesAndKeepsTheContentServiceWorking) {
  const auto& layout = service_->layout();
  fs::create_directories(layout.cache() / "skin-textures");
  // A file of 1500 bytes in the cache, which shows by being there or not whether a clearing went
  // through.
  std::ofstream(layout.cache() / "skin-textures" / "a.png") << std::string(1500, 'x');
  // This reference is used again after the clearing below, to show that the content service's
  // cache still works through it.
  const auto& cache = service_->content().cache();
  {
    // The lease keeps the instance "game" busy until the block ends. While it is held, clearing
    // has to be refused with the file left in place.
    auto lease = service_->instances().reserve("game");
    ASSERT_TRUE(lease);
    run(live::LiveIntent(ClearCache{}));
    auto toasts = toast::posted().take_all();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, "Couldn't clear the cache");
    EXPECT_EQ(toasts[0].technical_details, "instance \"game\" has an operation in progress");
    EXPECT_TRUE(fs::exists(layout.cache() / "skin-textures" / "a.png"));
  }
  // This request removes the skin-textures folder as well. Just the start of its toast is
  // compared, which leaves the amount open.
  run(live::LiveIntent(ClearTranslations{}));
  const auto shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].starts_with("Cleaned up ")) << shown[0];
  EXPECT_FALSE(fs::exists(layout.cache() / "skin-textures"));
  // Writes an entry and reads it back after the clearing: the cache must still take and return
  // entries, not merely exist.
  cache.keep_now<tervane_core::content::ProjectSummary>(
      {{"project\tx\ty", tervane_core::content::ProjectSummary{}, 600}});
  EXPECT_EQ((cache.recall_now<tervane_core::content::ProjectSummary>({"project\tx\ty"}).size()), 1u);

  run(live::LiveIntent(ClearCache{}));
  EXPECT_EQ(messages().size(), 1u);
  // The cache has just been cleared, so there is nothing left to reclaim and the amount is exactly
  // 0 B.
  run(live::LiveIntent(Reclaim{}));
  EXPECT_EQ(messages(), std::vector<std::string>{"Cleaned up 0 B"});

  // The map cache: a toast, and no reload.
  const int redraws = page_.redraws();
  // Sent without run(), which would wait for a reload that this request does not cause. The toast
  // ends the wait, and the redraw count must not have moved.
  page_.answer(live::LiveIntent(ClearMapCache{}), nullptr);
  ASSERT_TRUE(pump_until([&] { return !toast::posted().toasts().empty(); }));
  EXPECT_EQ(messages(), std::vector<std::string>{"Map cache cleared"});
  EXPECT_EQ(page_.redraws(), redraws);
}

}  // namespace
}  // namespace settings_test
}  // namespace tervane_ui::features::settings
// NOLINTEND(bugprone-unchecked-optional-access)
