/*
 * Checks what the Discover page decides to draw: the pager, the empty state, the result cards and
 * the filter sidebar. Nearly every test fills a `DiscoverState`, query or search hit by hand,
 * passes it to a view function and compares the returned value, so no window is shown; the menu
 * test alone builds a real card widget. Hits become rows through `row_of`, and the sidebar tests
 * mostly start from the state of `with_versions`. Many tests change one state step by step, so a
 * later expectation rests on the lines above it and can't be moved freely.
 */
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "tervane_ui/features/discover/view/card.hpp"
#include "tervane_ui/features/discover/view/results.hpp"
#include "tervane_ui/features/discover/view/sidebar.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::discover::view {
namespace views_test {

using tervane_core::content::Environment;
using tervane_core::content::GameVersionTag;
using tervane_core::content::installed::ContentSourceInfo;
using tervane_core::content::installed::DiscoverFilters;
using tervane_core::instances::Loader;

// The expected strings are the English texts, so every test needs that language applied first. The
// language is shared by the whole process and outlives the fixture, which is why it is set again
// on the way out.
class DiscoverViews : public ::testing::Test {
 protected:
  // The application comes first because Qt widgets, such as the card and the menu built below,
  // can't exist without one.
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English);
  }
  // Sets a fixed language for whatever runs next; it does not bring back the one that was active
  // before `SetUp`.
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }
};

// Keeps the drawn order, so comparing the result checks order and number of tags at once. The tag
// kinds are not part of it and are checked separately.
std::vector<std::string> texts_of(const CardView& view) {
  std::vector<std::string> out;
  out.reserve(view.tags.size());
  for (const auto& tag : view.tags) out.push_back(tag.text);
  return out;
}

// The second argument is a constant, so a row comes out the same on every run. The query matters
// for the tags: its picks decide which of them the card leaves out.
SearchRow row_of(const SearchHit& hit, const model::DiscoverQuery& query = {}) {
  return search_row(hit, 1'700'000'000, query, {});
}

// A started page counts as a whole one: 41 results at 20 a page give 3, while 40 give 2. A total
// too large for 32 bits gives 4'294'967'295, the largest 32-bit value. Without a loaded total the
// count is 0, for which `pager_view` has no entries.
TEST_F(DiscoverViews, PagerCountsPagesOnlyWhenLoaded) {
  struct Case {
    SearchStatus status;
    std::uint32_t size;
    std::uint32_t pages;
  };
  const Case cases[] = {
      {{SearchStatus::Loaded{41}}, 20, 3},
      {{SearchStatus::Loaded{40}}, 20, 2},
      {{SearchStatus::Loaded{3}}, 0, 3},  // a size of 0 counts as 1
      {{SearchStatus::Loaded{~std::uint64_t{0}}}, 1, 4'294'967'295u},
      {{SearchStatus::Searching{}}, 20, 0},
      {{SearchStatus::Failed{"down"}}, 20, 0},
      {{SearchStatus::NoSource{}}, 20, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(page_count(c.status, c.size), c.pages) << c.size;
}

// Pages are numbered from 0 in the arguments and in `next`, but from 1 in the labels: page 1 of 3
// is drawn as "1 [2] 3", and its `next` of 2 is the page labelled 3.
TEST_F(DiscoverViews, PagerMarksTheCurrentPageAndOffersTheNextOne) {
  // Puts the current page in brackets and a space after every entry, the last one too. A gap mark
  // is an entry of its own.
  auto labels = [](const PagerView& pager) {
    std::string out;
    for (const auto& entry : pager.entries) out += (entry.current ? "[" + entry.label + "]" : entry.label) + " ";
    return out;
  };
  EXPECT_EQ(labels(pager_view(0, 1)), "[1] ");
  EXPECT_EQ(pager_view(0, 1).next, std::nullopt);
  EXPECT_EQ(labels(pager_view(1, 3)), "1 [2] 3 ");
  EXPECT_EQ(pager_view(1, 3).next, 2u);
  EXPECT_EQ(pager_view(2, 3).next, std::nullopt);
  // The first page, the last page and the neighbours of the current one stay; labels 2 to 4 and 8
  // to 9 give way to one gap mark each.
  EXPECT_EQ(labels(pager_view(5, 10)), "1 \u2026 5 [6] 7 \u2026 10 ");
  // Beyond the last page: nothing current, no next key.
  EXPECT_EQ(labels(pager_view(15, 10)), "1 \u2026 9 10 ");
  EXPECT_EQ(pager_view(15, 10).next, std::nullopt);
  EXPECT_TRUE(pager_view(0, 0).entries.empty());
}

// Gives an empty string when there is no empty view, so the checks for its absence below compare
// `empty_view` with `nullopt` instead.
std::string empty_title(const DiscoverState& state) { return empty_view(state).value_or(EmptyView{}).title; }

TEST_F(DiscoverViews, EmptyStateFollowsTheStatus) {
  DiscoverState state;
  EXPECT_EQ(empty_title(state), "Searching\u2026");
  state.status = {SearchStatus::Loaded{0}};
  EXPECT_EQ(empty_title(state), "No results");
  // One row is enough to suppress the empty view although the status still reports a total of 0:
  // the rows decide here, not the count.
  state.rows.push_back(row_of({.id = "a"}));
  EXPECT_EQ(empty_view(state), std::nullopt);
  state.status = {SearchStatus::Searching{}};  // earlier rows stay while searching
  EXPECT_EQ(empty_view(state), std::nullopt);
  // A failed search for a source gone from the list names it by its id.
  state.sources = {ContentSourceInfo{.id = "tervane.modrinth", .name = "Modrinth", .catalog = std::nullopt}};
  state.query.source = "gone.source";
  // The row added above is still in the list, so this also shows that a failure is reported
  // despite earlier rows, unlike a running search.
  state.status = {SearchStatus::Failed{"connection refused"}};
  const auto failed = empty_view(state).value_or(EmptyView{});
  EXPECT_EQ(failed.title, "You're offline, or gone.source can't be reached");
  EXPECT_EQ(failed.technical, "connection refused");
}

TEST_F(DiscoverViews, CardTagsShowLabelsInOrderWithTheLeftOverCount) {
  // Seven eligible tags: five shown and "+2"; with an environment four and "+3".
  SearchHit hit{.id = "p",
                .categories = {"technology", "adventure", "magic", "storage", "utility"},
                .loaders = {"quilt", "fabric"}};
  auto view = card_view(0, row_of(hit), {});
  EXPECT_EQ(texts_of(view), (std::vector<std::string>{"Adventure", "Magic", "Storage", "Technology", "Utility", "+2"}));
  // The environment takes the first of the five places, so "Utility" moves into the count with the
  // two loaders: 2 becomes 3.
  hit.environment = Environment::Client;
  view = card_view(0, row_of(hit), {});
  EXPECT_EQ(texts_of(view), (std::vector<std::string>{"Client", "Adventure", "Magic", "Storage", "Technology", "+3"}));
  // The kind tells the environment tag (1) from the website-only tag checked below (0).
  EXPECT_EQ(view.tags.front().kind, 1);

  // A picked category and loaders hidden by a loader pick are counted, never shown.
  model::DiscoverQuery query;
  // The pick is an exclusion and still hides the tag. Together with "quilt" and "forge", which the
  // loader pick hides, "magic" makes up the "+3" below.
  query.categories = {{.value = "magic", .exclude = true, .any = false}};
  query.loaders = {{.value = "fabric", .exclude = false, .any = false}};
  const SearchHit small{
      .id = "q", .categories = {"magic", "adventure"}, .loaders = {"quilt", "forge"}, .website_only = true};
  view = card_view(0, row_of(small, query), {});
  EXPECT_EQ(texts_of(view), (std::vector<std::string>{"Website download only", "Adventure", "+3"}));
  EXPECT_EQ(view.tags.front().kind, 0);
}

TEST_F(DiscoverViews, CardNumbersStatsAndMenuWording) {
  DiscoverState state;
  state.sources = {ContentSourceInfo{.id = "tervane.modrinth", .name = "Modrinth", .catalog = std::nullopt}};
  auto row = row_of({.id = "p", .author = "alex", .downloads = 1234, .updated = "not a date"});
  row.source = "tervane.modrinth";
  auto view = card_view(10, row, state);
  // The number is the row's index plus one, padded to two digits: 10 gives "11" and 0 gives "01".
  EXPECT_EQ(view.number, "11");
  EXPECT_EQ(card_view(0, row, state).number, "01");
  EXPECT_EQ(view.author, "ALEX");
  EXPECT_EQ(view.stats, (std::vector<CardStat>{{"DL", "1.2K"}}));  // no date line
  EXPECT_EQ(view.open_in, "Open on Modrinth");
  // This id is not in `state.sources`, so the menu wording falls back to the id itself.
  row.source = "raw.source";
  EXPECT_EQ(card_view(0, row, state).open_in, "Open on raw.source");
  row.summary_translation = "translated";
  EXPECT_EQ(card_view(0, row, state).summary, "translated");
}

// A source's name may hold "&", which a menu reads as a shortcut mark: the card's menu names the
// source as written.
TEST_F(DiscoverViews, TheCardMenuNamesTheSourceAsWritten) {
  DiscoverState state;
  state.sources = {ContentSourceInfo{.id = "s", .name = "Mods & Packs", .catalog = std::nullopt}};
  auto row = row_of({.id = "p"});
  row.source = "s";
  ViewMemory memory;
  // The context holds pointers, so the state and the memory are declared ahead of the card and
  // outlive it.
  DiscoverCtx ctx{.state = &state, .memory = &memory};
  ResultCard card(0, row, ctx);
  QMenu menu;
  card.fill_menu(menu);
  // Stops the test here when the menu is empty, since `front()` on an empty list is undefined.
  ASSERT_FALSE(menu.actions().isEmpty());
  // `iconText` drops a single "&" and turns a doubled one into "&", so a name added without
  // escaping would lose its sign here.
  EXPECT_EQ(menu.actions().front()->iconText().toStdString(), "Open on Mods & Packs");  // as a menu draws it
}

// Walks through the marks from weakest to strongest: none, installed, update known, installing.
// The index passed in becomes the end of the action's id, as in "live-install-3".
TEST_F(DiscoverViews, CardActionFollowsTheMarks) {
  DiscoverState state;
  auto row = row_of({.id = "p", .slug = "p-slug"});
  EXPECT_EQ(card_action(3, row, state).kind, CardAction::Kind::Install);
  EXPECT_EQ(card_action(3, row, state).id, "live-install-3");
  state.installed["p"] = {.file_name = "p.jar", .version_id = "v1", .update = std::nullopt};
  EXPECT_EQ(card_action(3, row, state).kind, CardAction::Kind::Installed);
  EXPECT_EQ(card_action(3, row, state).label, "Installed");
  // A known update turns the installed mark into an update, which carries both the file already
  // present and the version to fetch.
  state.installed["p"].update = "v2";
  const auto update = card_action(3, row, state);
  EXPECT_EQ(update.kind, CardAction::Kind::Update);
  EXPECT_EQ(update.update_file, "p.jar");
  EXPECT_EQ(update.update_version, "v2");
  state.installing.insert("p-slug");  // the mark is the project's id, never its slug
  EXPECT_EQ(card_action(3, row, state).kind, CardAction::Kind::Update);
  state.installing.insert("p");  // installing wins over installed
  EXPECT_EQ(card_action(3, row, state).kind, CardAction::Kind::Installing);
  EXPECT_EQ(card_action(3, row, state).id, "live-installing-3");
}

// Six versions, of which "1.20-pre1" and "23w13a" are not releases, and five loaders for mods. The
// counts and orders expected by the sidebar tests depend on these lists.
DiscoverState with_versions() {
  DiscoverFilters filters;
  filters.game_versions.reserve(6);
  for (const char* version : {"1.21.1", "1.20.4", "1.20.1", "1.20-pre1", "1.19.2", "23w13a"}) {
    // `find_first_of` looks for either letter, "p" or "w", not for the pair; a version with
    // neither is marked as a release.
    const std::string text = version;
    filters.game_versions.push_back(GameVersionTag{
        .version = text, .date = {}, .release = text.find_first_of("pw") == std::string::npos, .snapshot = false});
  }
  // Quilt stands first here but after NeoForge in the expected lists, so the tests would notice if
  // this order were simply passed through.
  filters.loaders = {{.name = "quilt", .kinds = {"mod"}},
                     {.name = "fabric", .kinds = {"mod"}},
                     {.name = "forge", .kinds = {"mod"}},
                     {.name = "neoforge", .kinds = {"mod"}},
                     {.name = "liteloader", .kinds = {"mod"}}};
  DiscoverState state;
  state.filters = model::FilterModel::from_core(filters);
  state.query.kind = ProjectKind::mod;
  return state;
}

TEST_F(DiscoverViews, VersionSearchIgnoresCaseAndKeepsPicksFirst) {
  auto state = with_versions();
  // The pick does not contain "1.20" and is listed all the same, ahead of the matches. "1.20-pre1"
  // does match but is absent while `all_versions` is off.
  state.query.game_versions = {"1.19.2"};
  EXPECT_EQ(version_rows(state, "1.20"), (std::vector<std::string>{"1.19.2", "1.20.4", "1.20.1"}));
  state.query.all_versions = true;
  state.query.game_versions = {};
  EXPECT_EQ(version_rows(state, "PRE"), (std::vector<std::string>{"1.20-pre1"}));
  EXPECT_EQ(version_rows(state, "").size(), 6u);
}

TEST_F(DiscoverViews, CollapsedLoaderListKeepsPrimaryAndPickedLoaders) {
  auto state = with_versions();
  // An excluded loader counts as picked, so it stays visible while collapsed; "liteloader",
  // neither primary nor picked, appears only when expanded.
  state.query.loaders = {{.value = "quilt", .exclude = true, .any = false}};
  EXPECT_EQ(shown_loaders(state, false), (std::vector<std::string>{"fabric", "forge", "neoforge", "quilt"}));
  EXPECT_EQ(shown_loaders(state, true).size(), 5u);
  state.query.kind = ProjectKind::modpack;  // modpacks always list every loader
  EXPECT_EQ(shown_loaders(state, false), (std::vector<std::string>{"fabric", "forge", "neoforge", "quilt"}));
}

// The two flags set first are view choices and count as no filter. The 3 below is one version, one
// excluded category and the client flag.
TEST_F(DiscoverViews, FilterCountAndClearKey) {
  model::DiscoverQuery query;
  query.all_versions = true;
  query.hide_installed = true;
  EXPECT_EQ(filter_count(query), 0u);
  EXPECT_FALSE(any_filter_set(query));
  query.game_versions = {"1.21.1"};
  query.categories = {{.value = "magic", .exclude = true, .any = false}};
  query.client = true;
  EXPECT_EQ(filter_count(query), 3u);
  EXPECT_TRUE(any_filter_set(query));
}

// At 800 the panel is 256 lower than the window. The same difference at 380 would leave 124, but
// 160 is expected, so a low window does not shrink the panel that far.
TEST_F(DiscoverViews, PopoverHeightFollowsTheWindow) {
  EXPECT_EQ(popover_height(380), 160);
  EXPECT_EQ(popover_height(800), 544);
}

TEST_F(DiscoverViews, SectionsOpenByDefaultOrAsRemembered) {
  auto state = with_versions();
  ViewMemory memory;
  DiscoverCtx ctx{.state = &state, .memory = &memory};
  const model::Section version{.kind = model::Section::Kind::Version, .group = {}};
  const model::Section loader{.kind = model::Section::Kind::Loader, .group = {}};
  const model::Section categories{.kind = model::Section::Kind::Group, .group = "categories"};
  EXPECT_FALSE(section_open(version, ctx));
  EXPECT_TRUE(section_open(categories, ctx));
  // A Fabric game on 1.21.1 provides both.
  live::LibraryCard game;
  game.id = "g";
  game.game_version = "1.21.1";
  game.loader = Loader::Fabric;
  // The browsed game is found by its id among the cards, so both lines are needed before the
  // defaults change.
  state.cards = {game};
  state.browse_game = "g";
  EXPECT_TRUE(section_open(version, ctx));
  EXPECT_TRUE(section_open(loader, ctx));
  // A remembered 2 means closed and wins over the default, which the game has just turned to open.
  memory[group_of(loader)] = 2;
  EXPECT_FALSE(section_open(loader, ctx));
  // Fold keys share the view memory with `popover_key` (131), so a section's key must not run into
  // it.
  EXPECT_EQ(group_of(categories), 125);
}

TEST_F(DiscoverViews, HideInstalledIsOfferedForModpacksOrABrowsedGame) {
  auto state = with_versions();
  state.query.kind = ProjectKind::modpack;
  state.preferences.hide_installed_modpacks = true;
  // Comparing the optional with `true` passes only when the switch is offered and on; `nullopt`
  // would fail.
  EXPECT_EQ(hide_installed_switch(state), true);
  state.query.kind = ProjectKind::mod;
  EXPECT_EQ(hide_installed_switch(state), std::nullopt);
  live::LibraryCard game;
  game.id = "g";
  state.cards = {game};
  state.browse_game = "g";
  // Offered but off: the modpack preference set above is still true and has no effect on mods.
  EXPECT_EQ(hide_installed_switch(state), false);
}

}  // namespace views_test
}  // namespace tervane_ui::features::discover::view
