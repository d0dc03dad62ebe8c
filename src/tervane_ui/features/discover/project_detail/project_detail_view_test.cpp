/*
 * Checks the view's state rules together with the label, header and versions functions that read
 * them. Tests on the fixture drive one shared view through a sequence of calls, while the table
 * tests build a new view for each row, since filter presets happen once per view and would carry
 * over. Intents are caught by a Recorder in place of the owner, so a test can look at what would
 * have been asked. Expected words are English, which the fixture sets before each of its tests.
 */
#include "tervane_ui/features/discover/project_detail/project_detail_view.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/features/discover/project_detail/detail_test_support.hpp"
#include "tervane_ui/features/discover/project_detail/header.hpp"
#include "tervane_ui/features/discover/project_detail/labels.hpp"
#include "tervane_ui/features/discover/project_detail/versions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert an optional before reading it
namespace tervane_ui::features::discover::project_detail {
namespace view_test {

using tervane_core::content::Version;
using tervane_core::instances::Loader;
using testing::core_detail;

// Stands in for the view's owner and keeps the intents in the order sent. The sink captures this,
// so the recorder must stay in place and outlive the view that holds the sink.
struct Recorder {
  std::vector<DetailIntent> sent;
  ProjectDetailView::IntentSink sink() {
    return [this](const DetailIntent& intent, QWidget*) { sent.push_back(intent); };
  }
};

// recorder_ is declared before view_ because view_ takes its sink while being built; the order
// also means that the view is destroyed first.
class DetailView : public ::testing::Test {
 protected:
  void SetUp() override {
    tervane_ui::testing::test_app();
    i18n::apply_language(i18n::Language::English);
  }
  // Sets the language to Simplified Chinese again, so that English does not carry over into tests
  // that run later in the same process.
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }

  void load(std::shared_ptr<const ProjectDetail> detail) { view_.set_state({DetailState::Loaded{std::move(detail)}}); }

  Recorder recorder_;
  ProjectDetailView view_{"sodium", "", recorder_.sink()};
};

// Browsing is on by default, so a target made this way presets the filters once a detail is
// loaded; pass false where a test needs them to stay empty.
InstallTarget target(const char* game_version, Loader loader, bool browsing = true) {
  return {.name = "My game", .game_version = game_version, .browsing = browsing, .loader = loader};
}

TEST_F(DetailView, ANewViewShowsTheIdAndAFailureAfterALoadKeepsItsTexts) {
  EXPECT_EQ(view_.title(), "sodium");
  EXPECT_EQ(view_.page_url(), "");
  EXPECT_EQ(view_.source_name(), "");
  EXPECT_TRUE(view_.state().is<DetailState::Loading>());
  load(core_detail(3, 0));
  EXPECT_EQ(view_.title(), "Sodium");
  EXPECT_EQ(view_.source_name(), "Modrinth");
  // Read after the load, which has already raised the number once, so the difference below comes
  // from the failed state alone.
  const auto generation = view_.translation().summary_generation;
  view_.set_state({DetailState::Failed{"down"}});
  EXPECT_EQ(view_.title(), "Sodium");
  EXPECT_EQ(view_.page_url(), "https://catalogue.invalid/mod/sodium");
  EXPECT_EQ(view_.source_name(), "Modrinth");
  // Every translation in flight for the earlier state is stale now.
  EXPECT_EQ(view_.translation().summary_generation, generation + 1);
}

TEST_F(DetailView, EqualGameTagsCauseNoRedrawAndAChangedFlagReplacesThem) {
  std::vector<GameVersionTag> tags{{.version = "1.20", .date = {}, .release = true, .snapshot = false}};
  view_.set_game_tags(tags);
  const auto redraws = view_.redraws();
  view_.set_game_tags(tags);
  EXPECT_EQ(view_.redraws(), redraws);
  // Only a flag changes and the version text stays the same, so the redraw below shows that the
  // comparison covers the whole tag.
  tags[0].snapshot = true;
  view_.set_game_tags(tags);
  EXPECT_EQ(view_.redraws(), redraws + 1);
  EXPECT_TRUE(view_.game_tags()[0].snapshot);
}

// The rows sit on the unit borders. 1'048'575 / 1024 is just under 1024 and rounds up to it, yet
// the size is still below a megabyte and stays in KB. 1'610'612'736 is 1.5 times 1024 cubed.
TEST(DetailLabels, SizeLabelKeepsItsOwnRounding) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases{
      {0, "0 B"},           {1023, "1023 B"},        {1024, "1 KB"},
      {1'048'575, "1024 KB"}, {1'048'576, "1.0 MB"}, {1'610'612'736, "1.5 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(size_label(bytes), text) << bytes;
}

// Compares the lights between two looks and leaves the exact colours open, so a palette may change
// without touching this test.
TEST(DetailLabels, AlphaFollowsTheLookWhileReleaseAndBetaKeepTheirLights) {
  const auto light = theme::spec::Body::of(theme::spec::Tone::Light);
  const auto dark = theme::spec::Body::of(theme::spec::Tone::Dark);
  EXPECT_NE(channel_light(ReleaseChannel::Alpha, light), channel_light(ReleaseChannel::Alpha, dark));
  EXPECT_EQ(channel_light(ReleaseChannel::Beta, light), channel_light(ReleaseChannel::Beta, dark));
  EXPECT_EQ(channel_light(ReleaseChannel::Release, light), channel_light(ReleaseChannel::Release, dark));
}

// The third row gives a version without game versions to a filter that asks for one, and it is
// turned away: missing data does not count as a match. The last row shows that two allowed
// channels still leave out a third.
TEST(DetailFilters, AdmitsByChannelGameVersionAndExactLoader) {
  Version version;
  version.channel = ReleaseChannel::Release;
  version.game_versions = {"1.20", "1.20.1"};
  version.loaders = {"Fabric"};
  Version bare;
  struct Case {
    VersionFilters filters;
    const Version* version;
    bool admitted;
  };
  const std::vector<Case> cases{
      {{}, &version, true},
      {{.channels = {}, .game_versions = {"1.20.1"}, .loaders = {}}, &version, true},
      {{.channels = {}, .game_versions = {"1.20.1"}, .loaders = {}}, &bare, false},
      {{.channels = {}, .game_versions = {}, .loaders = {"fabric"}}, &version, false},  // case matters
      {{.channels = {ReleaseChannel::Beta, ReleaseChannel::Alpha}, .game_versions = {}, .loaders = {}}, &version, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].filters.admits(*cases[i].version), cases[i].admitted) << i;
}

TEST_F(DetailView, PresetsFiltersOnceForTheBrowsedGameOnly) {
  struct Case {
    tervane_core::content::ProjectKind kind;
    InstallTarget target;
    VersionFilters expected;
  };
  using tervane_core::content::ProjectKind;
  // The rows differ in what may be preset: game and loader for a mod, the game alone when the
  // loader is Vanilla or the project is a resource pack, and nothing when the target is not the
  // browsed one.
  const std::vector<Case> cases{
      {ProjectKind::mod, target("1.20.1", Loader::NeoForge), {{}, {"1.20.1"}, {"neoforge"}}},
      {ProjectKind::mod, target("1.20.1", Loader::Vanilla), {{}, {"1.20.1"}, {}}},
      {ProjectKind::resource_pack, target("1.20.1", Loader::Fabric), {{}, {"1.20.1"}, {}}},
      {ProjectKind::mod, target("1.20.1", Loader::Fabric, false), {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ProjectDetailView view("sodium", "", {});
    // The target comes first here, so nothing is preset until set_state brings the detail. The
    // empty sink is enough because no intent is sent.
    view.set_target(cases[i].target);
    view.set_state({DetailState::Loaded{core_detail(1, 0, cases[i].kind)}});
    EXPECT_EQ(view.filters(), cases[i].expected) << i;
  }
  view_.set_target(target("1.20.1", Loader::Fabric));
  load(core_detail(1, 0));
  // Clearing empties the filters but leaves the view marked as preset, which is what keeps the
  // Quilt target below from filling them again.
  view_.clear_filters();
  view_.set_target(target("1.19", Loader::Quilt));  // a later target leaves the user's filters
  EXPECT_TRUE(view_.filters().empty());
}

TEST_F(DetailView, PickerOffersTaggedVersionsInTagOrderThenTheRest) {
  // Works on a copy so that the versions can be replaced. They name 1.19, b1.7.3 and 1.20 in that
  // order, with 1.19 twice, so the expected list proves both the sorting and the removal of
  // repeats.
  auto detail = std::make_shared<ProjectDetail>(*core_detail(0, 0));
  Version a;
  a.game_versions = {"1.19", "b1.7.3"};
  Version b;
  b.game_versions = {"1.20", "1.19"};
  detail->versions = {a, b};
  load(detail);
  view_.set_game_tags({{.version = "1.20", .date = {}, .release = true, .snapshot = false},
                       {.version = "1.19", .date = {}, .release = true, .snapshot = false}});
  EXPECT_EQ(view_.pickable_versions(), (std::vector<std::string>{"1.20", "1.19", "b1.7.3"}));
  // Picking adds only; its chip takes it away again, and both go back to the first page.
  view_.show_versions_page(1);
  view_.pick_game_version("1.20");
  view_.pick_game_version("1.20");
  EXPECT_EQ(view_.filters().game_versions, std::vector<std::string>{"1.20"});
  // Leaves the first page again, as otherwise the page check at the end would pass even if
  // dropping a version did not reset it.
  view_.show_versions_page(1);
  view_.drop_game_version("1.20");
  EXPECT_TRUE(view_.filters().empty());
  EXPECT_EQ(view_.versions_page(), 0u);
}

// Each row is a situation of the header key: what it is, its words and whether it can be pressed.
// The two rows with a plain install differ only in the tab, which turns Switch version into a
// disabled Installed.
TEST_F(DetailView, HeaderKeyFollowsTargetInstallsAndTab) {
  using Kind = Primary::Kind;
  const InstalledProject plain{.file_name = "sodium.jar", .version_id = "v1", .update = std::nullopt};
  const InstalledProject outdated{.file_name = "sodium.jar", .version_id = "v1", .update = "v2"};
  struct Case {
    const char* name;
    tervane_core::content::ProjectKind kind;
    std::optional<InstallTarget> target;
    std::optional<InstalledProject> installed;
    std::size_t tab;
    bool installing;
    Kind primary;
    std::string label;
    bool enabled;
  };
  using tervane_core::content::ProjectKind;
  const auto game = target("1.20.1", Loader::Fabric);
  const std::vector<Case> cases{
      {"mod without target", ProjectKind::mod, std::nullopt, std::nullopt, 0, false, Kind::Install, "Install", false},
      {"modpack", ProjectKind::modpack, std::nullopt, std::nullopt, 0, false, Kind::Install, "Install as a new game", true},
      {"target", ProjectKind::mod, game, std::nullopt, 0, false, Kind::Install, "Install into My game", true},
      {"update", ProjectKind::mod, game, outdated, 0, false, Kind::Update, "Update", true},
      {"installed on About", ProjectKind::mod, game, plain, 0, false, Kind::SwitchVersion, "Switch version", true},
      {"installed on Versions", ProjectKind::mod, game, plain, 1, false, Kind::Installed, "Installed", false},
      {"installing", ProjectKind::mod, game, outdated, 0, true, Kind::Update, "Installing…", false},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    ProjectDetailView view("sodium", "", recorder.sink());
    view.set_target(c.target);
    if (c.installed) view.set_installed({{"sodium", *c.installed}});
    view.set_installing(c.installing);
    auto detail = core_detail(2, 0, c.kind);
    view.set_state({DetailState::Loaded{detail}});
    // The target is a browsed one, so loading has preset the filters; they are emptied to keep
    // them out of the result.
    view.clear_filters();
    view.select_tab(c.tab);
    const auto primary = choose_primary(view, *detail);
    const auto key = primary_key(view, *detail, primary);
    EXPECT_EQ(primary.kind, c.primary) << c.name;
    EXPECT_EQ(key.label, c.label) << c.name;
    EXPECT_EQ(key.enabled, c.enabled) << c.name;
    EXPECT_EQ(key.switch_icon, c.installed.has_value() && c.target.has_value()) << c.name;
    // Called in every row whatever key.enabled says, so the intents checked below follow from the
    // kind alone.
    run_primary(view, primary, nullptr);
    if (c.primary == Kind::Update) {
      ASSERT_EQ(recorder.sent.size(), 1u) << c.name;
      const auto& change = std::get<DetailIntent::Switch>(recorder.sent[0].value);
      EXPECT_EQ(change.file, "sodium.jar");
      EXPECT_EQ(change.version, "v2");
      EXPECT_EQ(change.title, "Sodium");
    } else if (c.primary == Kind::SwitchVersion) {
      // Switching version sends nothing by itself; it takes the user from About to the Versions
      // tab to choose one there.
      EXPECT_EQ(view.tab(), versions_tab) << c.name;
      EXPECT_TRUE(recorder.sent.empty()) << c.name;
    } else if (c.primary == Kind::Install) {
      ASSERT_EQ(recorder.sent.size(), 1u) << c.name;
      EXPECT_FALSE(std::get<DetailIntent::Install>(recorder.sent[0].value).version) << c.name;
    } else {
      EXPECT_TRUE(recorder.sent.empty()) << c.name;
    }
  }
}

// With 20 rows to a page, 20 versions fill one page, 21 leave 1 row on a second and 45 leave 5 on
// a third. The stored page 5 lies beyond the last in all three cases.
TEST_F(DetailView, VersionsPageTwentyRowsAtMostAndAStoredPageBeyondTheLastShowsTheLast) {
  for (const auto& [count, pages, last_rows] :
       std::vector<std::tuple<std::size_t, std::size_t, std::size_t>>{{20, 1, 20}, {21, 2, 1}, {45, 3, 5}}) {
    ProjectDetailView view("sodium", "", {});
    auto detail = core_detail(count, 0);
    view.set_state({DetailState::Loaded{detail}});
    view.show_versions_page(5);
    const auto page = versions_page(view, *detail);
    EXPECT_EQ(page.pages, pages) << count;
    EXPECT_EQ(page.page, pages - 1) << count;
    EXPECT_EQ(page.rows.size(), last_rows) << count;
    EXPECT_EQ(view.versions_page(), 5u);  // drawing never writes the page back
  }
}

TEST_F(DetailView, VersionRowsCountHiddenTagsMarkUnfitVersionsAndDropBadDates) {
  auto detail = std::make_shared<ProjectDetail>(*core_detail(0, 0));
  Version many;
  many.id = "many";
  many.number = "2.0";
  many.name = "Sodium 2.0";
  // Five game versions give three shown and two counted as hidden. Of the four loaders mrpack is
  // left out, so Fabric and Quilt are shown and forge is the one hidden.
  many.game_versions = {"1.16", "1.17", "1.18", "1.19", "1.20"};
  many.loaders = {"fabric", "quilt", "forge", "mrpack"};
  many.published = "yesterday";
  many.files = {{.url = {}, .filename = "a.jar", .primary = false, .size = 1},
                {.url = {}, .filename = "b.jar", .primary = false, .size = 1}};
  Version pack;
  pack.id = "pack";
  // The name equals the number, so the row is expected not to show it a second time.
  pack.number = pack.name = "1.0";
  pack.game_versions = {"1.20.1", "1.20", "1.19"};
  pack.loaders = {"fabric", "mrpack"};
  pack.published = "2024-01-01T00:00:00Z";
  detail->versions = {many, pack};
  view_.set_target(target("1.20.1", Loader::Fabric, false));
  load(detail);
  const auto first = version_row(view_, *detail, detail->versions[0], 1'800'000'000);
  EXPECT_EQ(first.games, (std::vector<std::string>{"1.16", "1.17", "1.18"}));
  EXPECT_EQ(first.more_games, 2u);
  EXPECT_EQ(first.loaders, (std::vector<std::string>{"Fabric", "Quilt"}));
  EXPECT_EQ(first.more_loaders, 1u);
  // The version lists fabric and 1.20, but the target plays 1.20.1, and a near game version is not
  // a fit.
  EXPECT_FALSE(first.fits);
  EXPECT_TRUE(first.shows_name);
  EXPECT_EQ(first.published, "");
  // Stops the test on a null file, because the next check reads through the pointer.
  ASSERT_NE(first.file, nullptr);
  EXPECT_EQ(first.file->filename, "a.jar");  // no primary mark: the first file
  const auto second = version_row(view_, *detail, detail->versions[1], 1'800'000'000);
  EXPECT_EQ(second.games.size(), 3u);
  EXPECT_EQ(second.more_games, 0u);
  EXPECT_EQ(second.loaders, std::vector<std::string>{"Fabric"});
  EXPECT_TRUE(second.fits);
  EXPECT_FALSE(second.shows_name);
  EXPECT_NE(second.published, "");
  // Loaders are gathered over both versions in order of appearance, each once: fabric is in both
  // but listed a single time, and mrpack is left out here too.
  EXPECT_EQ(loader_keys(*detail), (std::vector<std::string>{"fabric", "quilt", "forge"}));
}

TEST_F(DetailView, VersionKeysInstallSwitchOrShowTheInstalledOne) {
  auto detail = core_detail(3, 0);
  // Without a target nothing can be installed.
  load(detail);
  EXPECT_TRUE(version_action(view_, *detail, detail->versions[0]).disabled);
  view_.set_target(target("1.20.1", Loader::Fabric, false));
  // The installed version is v2, the one at index 2, so that row shows Installed while the row at
  // index 0, v0, offers a switch that names the installed file.
  view_.set_installed({{"sodium", {.file_name = "sodium.jar", .version_id = "v2", .update = std::nullopt}}});
  const auto installed = version_action(view_, *detail, detail->versions[2]);
  EXPECT_EQ(installed.kind, VersionAction::Kind::Installed);
  EXPECT_TRUE(installed.disabled);
  const auto other = version_action(view_, *detail, detail->versions[0]);
  EXPECT_EQ(other.kind, VersionAction::Kind::Switch);
  EXPECT_FALSE(other.disabled);
  ASSERT_TRUE(other.click);
  const auto& change = std::get<DetailIntent::Switch>(other.click->value);
  EXPECT_EQ(change.file, "sodium.jar");
  EXPECT_EQ(change.version, "v0");
  // The same row could be clicked a moment ago; a running install alone is enough to disable it
  // and mark it busy.
  view_.set_installing(true);
  EXPECT_TRUE(version_action(view_, *detail, detail->versions[0]).disabled);
  EXPECT_TRUE(version_action(view_, *detail, detail->versions[0]).busy);
}

TEST_F(DetailView, ViewerWrapsAroundAndShowsNothingBeyondTheGallery) {
  load(core_detail(1, 1));
  view_.open_picture(0);
  // With a single picture the step back lands on the same one: (0 + 1 - 1) % 1 = 0.
  view_.previous_picture(0, 1);
  EXPECT_EQ(view_.viewer_picture(), (std::pair<std::size_t, std::size_t>{0, 1}));
  load(core_detail(1, 5));
  view_.previous_picture(0, 5);
  EXPECT_EQ(view_.viewer_picture(), (std::pair<std::size_t, std::size_t>{4, 5}));
  // The step past the last picture goes to the first: (4 + 1) % 5 = 0.
  view_.next_picture(4, 5);
  EXPECT_EQ(view_.viewer(), 0u);
  view_.open_picture(4);
  load(core_detail(1, 2));  // a reload keeps the index but draws nothing for it
  EXPECT_EQ(view_.viewer(), 4u);
  EXPECT_FALSE(view_.viewer_picture());
}

TEST_F(DetailView, AStoredGalleryTabShowsVersionsWithoutPictures) {
  load(core_detail(1, 3));
  // Seven is cut to 2, the last of three tabs, when it is stored. After the load without pictures
  // two tabs are left and shown_tab gives 1, but the stored 2 is untouched, so the gallery is back
  // once pictures are.
  view_.select_tab(7);
  EXPECT_EQ(view_.tab(), gallery_tab);
  load(core_detail(1, 0));
  EXPECT_EQ(view_.shown_tab(), versions_tab);
  load(core_detail(1, 3));
  EXPECT_EQ(view_.shown_tab(), gallery_tab);
}

}  // namespace view_test
}  // namespace tervane_ui::features::discover::project_detail
// NOLINTEND(bugprone-unchecked-optional-access)
