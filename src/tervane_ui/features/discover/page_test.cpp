/*
 * Drives a Discover page against two fake content sources and checks its state, the searches the
 * sources receive and the preferences it emits. The fixture opens an offline service over both
 * fakes, gives the page a worker over it and collects what the page emits as remembered. Answers
 * arrive later than the change that asked for them, so a test changes the query, pumps events
 * until the state it expects has come, and then compares. A second fixture adds library games for
 * the tests about browsing on behalf of one game.
 */
#include "tervane_ui/features/discover/page.hpp"

#include <QWidget>

#include <gtest/gtest.h>

#include "tervane_testkit/fake_content_source.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::discover {
namespace page_test {

namespace api = tervane_plugin_api::content;
using model::ProjectKind;
using tervane_core::instances::Loader;
using testing::pump_until;
using Change = DiscoverChange;

// The total equals the number of ids, so a page that applied this answer reports Loaded with that
// number.
api::SearchPage page_of(std::initializer_list<const char*> ids) {
  api::SearchPage page;
  for (const char* id : ids) page.hits.push_back(api::SearchHit{.id = id, .title = id, .kind = api::ProjectKind::Mod});
  page.total = page.hits.size();
  return page;
}

// Keeps the drawing order, so a comparison checks the order as well as the ids.
std::vector<std::string> row_ids(const Discover& page) {
  std::vector<std::string> out;
  for (const auto& row : page.state().rows) out.push_back(row.project_id);
  return out;
}

live::LibraryCard card(const char* id, const char* version, Loader loader) {
  live::LibraryCard out;
  out.id = id;
  out.name = id;
  out.game_version = version;
  out.loader = loader;
  return out;
}

// Members are built before SetUp runs, so the page exists without a worker until set_worker. Tests
// reach the fakes through the same pointers the service holds, and can change their answers while
// it runs.
class DiscoverPage : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    modrinth_->serve_every_kind();
    other_->serve_every_kind();
    modrinth_->set_filters(api::FilterChoices{});
    other_->set_filters(api::FilterChoices{});
    auto options = testing::offline_options(dir_.path() / "data");
    // One test waits for two searches while neither has an answer yet, so the second must be able
    // to start while the first still waits.
    options.workers = {.workers = 2, .max_blocking_threads = 8};
    // The order matters: the first source is the one the page falls back to when its own is gone.
    options.plugins = {modrinth_, other_};
    auto service = testing::open_service(std::move(options));
    // A fatal failure ends SetUp here, before the page gets a worker, and gtest then skips the
    // test body.
    ASSERT_TRUE(service);
    page_.set_worker(testing::worker_over(std::move(service)));
    // Keeps every emission in order, so tests can check both how often the page remembered
    // something and what it remembered last.
    QObject::connect(&page_, &Discover::remembered, &page_,
                     [this](const tervane_core::settings::DiscoverPreferences& p) { remembered_.push_back(p); });
  }

  // Every search job has applied its answer (the marks reload after each).
  bool settled(std::uint64_t reloads) { return pump_until([&] { return page_.installed_reloads() >= reloads; }); }

  // Declared first and so destroyed last: the data directory outlives the page, which was given
  // the worker over the service that uses it.
  tervane_testkit::TempDir dir_;
  std::shared_ptr<tervane_testkit::FakeContentSource> modrinth_ =
      std::make_shared<tervane_testkit::FakeContentSource>("tervane.modrinth", "Modrinth");
  std::shared_ptr<tervane_testkit::FakeContentSource> other_ =
      std::make_shared<tervane_testkit::FakeContentSource>("test.other", "Other", api::Catalog::CurseForge);
  Discover page_;
  std::vector<tervane_core::settings::DiscoverPreferences> remembered_;
};

// Releases the newer answer first and the older one afterwards, the order in which a page without
// a staleness check would end up showing the wrong rows.
TEST_F(DiscoverPage, OfTwoQuickChangesOnlyTheSecondAnswerShows) {
  // Must come before the changes, or an answer could arrive before the test releases it.
  modrinth_->hold_searches();
  page_.change_query({Change::Sort{1}});
  page_.change_query({Change::Sort{2}});
  ASSERT_TRUE(modrinth_->wait_for_searches(2));
  // Searches are numbered as they arrive, which need not be the order they started in.
  const auto queries = modrinth_->queries();
  // Sort 2 reaches the source as Follows, so the query carrying it belongs to the second change.
  // If it arrived first, second is 0 and 1 - second names the other one.
  const std::size_t second = queries[1].sort == api::Sort::Follows ? 1 : 0;
  modrinth_->release(second, page_of({"second"}));
  ASSERT_TRUE(pump_until([&] { return page_.state().status.is<SearchStatus::Loaded>(); }));
  EXPECT_EQ(row_ids(page_), std::vector<std::string>{"second"});
  // Read before the stale answer is released, so the reload that answer brings counts as a new
  // one.
  const auto reloads = page_.installed_reloads();
  // Two ids, unlike the single one shown: had this answer been applied, both the rows and the
  // Loaded count below would differ.
  modrinth_->release(1 - second, page_of({"first", "again"}));
  // The stale answer still refreshes the installed marks, and changes nothing else.
  ASSERT_TRUE(settled(reloads + 1));
  EXPECT_EQ(row_ids(page_), std::vector<std::string>{"second"});
  EXPECT_EQ(page_.state().status, SearchStatus{SearchStatus::Loaded{1}});
}

TEST_F(DiscoverPage, AnswersAndFailuresBecomeTheStatus) {
  // The choices first: a failed search stops its source, and choices read after that would move
  // the page on to the other source.
  page_.change_query({Change::Sort{2}});
  ASSERT_TRUE(
      pump_until([&] { return page_.state().filters.loaded && page_.state().status.is<SearchStatus::Loaded>(); }));
  // Replaces the answer for the searches that follow; the one before has already been applied.
  modrinth_->answer_searches(std::unexpected(tervane_plugin_api::plugin::PluginError::unavailable("down")));
  page_.change_query({Change::Sort{1}});
  ASSERT_TRUE(pump_until([&] { return page_.state().status.is<SearchStatus::Failed>(); }));
  EXPECT_TRUE(page_.state().rows.empty());
  // Looks for the source's message inside the text, so the wording around it may change freely.
  EXPECT_NE(std::get<SearchStatus::Failed>(page_.state().status.value).text.find("down"), std::string::npos);
}

TEST_F(DiscoverPage, EnterSearchesTheTypedTextFromPageZeroAndTypingDoesNot) {
  modrinth_->answer_searches(page_of({"a"}));
  // Before the controls exist a change searches with the query's own text.
  page_.change_query({Change::Page{2}});
  // Waiting after each change makes the arrival order the order of the changes, which the indexes
  // into queries below rely on.
  ASSERT_TRUE(modrinth_->wait_for_searches(1));
  page_.ensure_controls();
  page_.type_text("sodium");
  page_.press_enter();
  ASSERT_TRUE(modrinth_->wait_for_searches(2));
  page_.change_query({Change::Page{3}});
  ASSERT_TRUE(modrinth_->wait_for_searches(3));
  // Typing away from the searched text and back again must not search; only the Enter that follows
  // does.
  page_.type_text("sodium and");
  page_.type_text("sodium");
  page_.press_enter();  // the text did not change: the same query from page 0
  ASSERT_TRUE(modrinth_->wait_for_searches(4));
  page_.type_text("");  // cleared: searches at once
  ASSERT_TRUE(modrinth_->wait_for_searches(5));
  auto queries = modrinth_->queries();
  // Exactly five: a search started by typing alone would show up as an extra one.
  ASSERT_EQ(queries.size(), 5u);
  EXPECT_EQ(queries[0].page, 2u);
  EXPECT_EQ(queries[1].text, "sodium");
  EXPECT_EQ(queries[1].page, 0u);
  EXPECT_EQ(queries[2].page, 3u);
  EXPECT_EQ(queries[3].text, "sodium");
  EXPECT_EQ(queries[3].page, 0u);
  EXPECT_EQ(queries[4].text, "");
}

TEST_F(DiscoverPage, ADisabledSourceFallsBackToTheFirstAndSearchesAgain) {
  modrinth_->answer_searches(page_of({"from modrinth"}));
  other_->answer_searches(page_of({"from other"}));
  page_.change_query({Change::Source{"test.other"}});
  EXPECT_FALSE(page_.state().filters.loaded);  // emptied at once
  // The filter choices and the rows arrive separately, so both are awaited.
  ASSERT_TRUE(pump_until([&] { return page_.state().filters.loaded && !page_.state().rows.empty(); }));
  EXPECT_EQ(row_ids(page_), std::vector<std::string>{"from other"});

  // No plugin has this id, so the page has to move to the first source by itself.
  page_.change_query({Change::Source{"test.gone"}});
  ASSERT_TRUE(pump_until([&] { return page_.state().query.source == "tervane.modrinth"; }));
  // A wait of its own, because the source changes back before the rows of the new search are
  // there.
  ASSERT_TRUE(pump_until([&] { return row_ids(page_) == std::vector<std::string>{"from modrinth"}; }));
  EXPECT_EQ(page_.state().sources.size(), 2u);
  // Only the two picks are remembered. The fallback is not, so the last remembered source stays
  // the missing one.
  ASSERT_EQ(remembered_.size(), 2u);
  EXPECT_EQ(remembered_.back().source, "test.gone");
}

TEST_F(DiscoverPage, AdvancedOpenIsRememberedAndNeverSearches) {
  // A page other than 0, so that a reset of the page number would be noticed below.
  page_.change_query({Change::Page{3}});
  const auto generation = page_.search_generation();
  page_.change_query({Change::AdvancedOpen{true}});
  // The same value again: it must not be remembered a second time, hence the single entry below.
  page_.change_query({Change::AdvancedOpen{true}});
  EXPECT_EQ(page_.search_generation(), generation);
  EXPECT_EQ(page_.state().query.page, 3u);
  ASSERT_EQ(remembered_.size(), 1u);
  EXPECT_TRUE(remembered_.front().advanced_open);
}

// With no worker the search cannot run, so the status stays at Searching and turns into neither an
// answer nor a failure.
TEST(DiscoverWithoutWorker, LeavesTheSearchingStatus) {
  testing::test_app();
  Discover page;
  page.change_query({Change::Sort{1}});
  page.shown();
  ASSERT_TRUE(pump_until([] { return true; }));
  // Handles events that are already queued, so a late change of the status would be caught by the
  // check.
  QCoreApplication::processEvents();
  EXPECT_TRUE(page.state().status.is<SearchStatus::Searching>());
}

TEST_F(DiscoverPage, EqualInputsRedrawNothing) {
  const std::vector<live::LibraryCard> cards{card("g1", "1.20.1", Loader::Fabric)};
  EXPECT_TRUE(page_.set_inputs(cards, "g1", false));
  // Read after the first call, whose inputs were new, so only a redraw caused by the repeated call
  // can change it.
  const auto redraws = page_.redraws();
  EXPECT_FALSE(page_.set_inputs(cards, "g1", false));
  EXPECT_EQ(page_.redraws(), redraws);
}

TEST_F(DiscoverPage, RememberedChoicesFollowTheirRules) {
  // A source is remembered even when it already is the query's; once remembered, not again.
  page_.change_query({Change::Source{"tervane.modrinth"}});
  ASSERT_EQ(remembered_.size(), 1u);
  EXPECT_EQ(remembered_.back().source, "tervane.modrinth");
  page_.change_query({Change::Source{"tervane.modrinth"}});
  EXPECT_EQ(remembered_.size(), 1u);

  page_.change_query({Change::HideInstalled{true}});  // the modpack tab
  EXPECT_TRUE(remembered_.back().hide_installed_modpacks);

  page_.change_query({Change::Kind{ProjectKind::mod}});
  page_.change_query({Change::ToggleExclusion{"telemetry"}});
  page_.change_query({Change::ToggleExclusion{"archived"}});
  page_.change_query({Change::Kind{ProjectKind::shader}});
  // The shader tab drops "telemetry" from its query, but the preferences keep both. They are
  // stored sorted: "telemetry" was toggled first and still comes second.
  EXPECT_EQ(page_.state().query.exclusions, std::vector<std::string>{"archived"});
  EXPECT_EQ(page_.preferences().advanced_exclusions, (std::vector<std::string>{"archived", "telemetry"}));

  // The photosensitivity note opens when the exclusion is newly turned on, until dismissed.
  page_.change_query({Change::ToggleExclusion{"epilepsy_triggers"}});
  EXPECT_EQ(page_.warnings_opened(), 1u);
  page_.change_query({Change::Kind{ProjectKind::mod}});  // already remembered: no note
  EXPECT_EQ(page_.warnings_opened(), 1u);
  // The first toggle turns the exclusion off and the second turns it on again; only the second
  // opens the note, so the count goes from 1 to 2.
  page_.change_query({Change::ToggleExclusion{"epilepsy_triggers"}});
  page_.change_query({Change::ToggleExclusion{"epilepsy_triggers"}});
  EXPECT_EQ(page_.warnings_opened(), 2u);
  page_.dismiss_photosensitivity_warning();
  EXPECT_TRUE(remembered_.back().photosensitivity_warning_dismissed);
  page_.change_query({Change::ToggleExclusion{"epilepsy_triggers"}});
  page_.change_query({Change::ToggleExclusion{"epilepsy_triggers"}});
  EXPECT_EQ(page_.warnings_opened(), 2u);
}

// Adds two library games, a Vanilla one on 1.21 that is the current game and a Quilt one on
// 1.20.1, and lets every search find one hit.
class BrowseContext : public DiscoverPage {
 protected:
  void SetUp() override {
    // Has to run first, since it sets up the fakes' defaults that the next lines override.
    DiscoverPage::SetUp();
    modrinth_->answer_searches(page_of({"hit"}));
    page_.set_inputs({card("vanilla", "1.21", Loader::Vanilla), card("quilted", "1.20.1", Loader::Quilt)}, "vanilla",
                     false);
  }
};

TEST_F(BrowseContext, AVanillaGameLocksTheVersionAndOffersNoModTab) {
  page_.browse_for("vanilla", ProjectKind::mod);
  EXPECT_EQ(page_.state().discover_kinds(), (std::vector<ProjectKind>{ProjectKind::resource_pack, ProjectKind::shader}));
  ASSERT_TRUE(modrinth_->wait_for_searches(1));
  auto query = modrinth_->queries().back();
  // The resource pack query is bound to the game's version and names no loader. The shader query
  // below is the reverse: the loader "vanilla" and no version.
  EXPECT_EQ(query.game_versions, std::vector<std::string>{"1.21"});
  EXPECT_TRUE(query.loaders.empty());

  page_.change_query({Change::Kind{ProjectKind::shader}});
  ASSERT_TRUE(modrinth_->wait_for_searches(2));
  query = modrinth_->queries().back();
  EXPECT_TRUE(query.game_versions.empty());
  ASSERT_EQ(query.loaders.size(), 1u);
  EXPECT_EQ(query.loaders.front().value, "vanilla");
}

TEST_F(BrowseContext, LibraryThenDiscoverSearchesOnceWithAFreshModpackQuery) {
  page_.browse_for("quilted", ProjectKind::mod);
  ASSERT_TRUE(modrinth_->wait_for_searches(1));
  // Waits for the answer, so that the Idle status below can only come from leaving the context.
  ASSERT_TRUE(pump_until([&] { return page_.state().status.is<SearchStatus::Loaded>(); }));
  page_.leave_browse_context();  // the Library tab
  EXPECT_TRUE(page_.state().status.is<SearchStatus::Idle>());
  EXPECT_EQ(page_.state().query.kind, ProjectKind::modpack);
  const auto generation = page_.search_generation();
  page_.shown();  // the Discover tab
  // The second call finds the search already started and must not start another, so the generation
  // grows by one only.
  page_.shown();
  ASSERT_TRUE(pump_until([&] { return page_.state().status.is<SearchStatus::Loaded>(); }));
  EXPECT_EQ(page_.search_generation(), generation + 1);
  page_.leave_browse_context();  // not locked: nothing changes
  EXPECT_TRUE(page_.state().status.is<SearchStatus::Loaded>());
}

TEST_F(BrowseContext, OnlyAnotherCurrentGameEndsTheLock) {
  page_.browse_for("quilted", ProjectKind::mod);
  const auto generation = page_.search_generation();
  // A copy, so the calls below pass equal cards and differ only in the current game.
  const auto cards = page_.state().cards;
  page_.set_inputs(cards, "quilted", false);
  EXPECT_EQ(page_.state().browse_game, "quilted");
  EXPECT_EQ(page_.search_generation(), generation);
  page_.set_inputs(cards, "vanilla", false);
  EXPECT_FALSE(page_.state().browse_game.has_value());
  EXPECT_EQ(page_.search_generation(), generation + 1);
  EXPECT_EQ(page_.state().query.kind, ProjectKind::mod);  // the query is not reset
}

TEST_F(BrowseContext, LatePreferencesLeaveTheQueryButShapeTheNextFreshOne) {
  page_.shown();
  ASSERT_TRUE(pump_until([&] { return page_.state().status.is<SearchStatus::Loaded>(); }));
  const auto query = page_.state().query;
  // Stands for saved settings that arrive after the page has already searched with its defaults.
  tervane_core::settings::DiscoverPreferences saved;
  saved.source = "test.other";
  saved.advanced_exclusions = {"archived", "plugin"};
  page_.apply_preferences(saved);
  EXPECT_EQ(page_.state().query, query);
  // Applying saved preferences is not a choice made on the page, so nothing is emitted to be saved
  // again.
  EXPECT_TRUE(remembered_.empty());
  page_.browse_for("quilted", ProjectKind::shader);
  EXPECT_EQ(page_.state().query.source, "test.other");
  // "plugin" is left out because it does not apply to shaders; "archived" does and is kept.
  EXPECT_EQ(page_.state().query.exclusions, std::vector<std::string>{"archived"});
}

}  // namespace page_test
}  // namespace tervane_ui::features::discover
