/*
 * Drives the Discover view in a shown window and checks what it draws and what it sends back to
 * the page. A test builds a `DiscoverState`, and the fixture's `open` puts it into the page and
 * makes a view on it. The test then replaces the state or acts on a key, a select or the search
 * input. The view redraws from the event loop and not inside the call, so `settle` has to come
 * between a change and a look at the widgets. Results are read from widgets found by object name,
 * from the view's cards and their count, and from the page's own state.
 */
#include "tervane_ui/features/discover/discover_view.hpp"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/features/discover/view/card.hpp"
#include "tervane_ui/features/discover/view/sidebar.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::discover {
namespace discover_view_test {

using tervane_core::content::installed::ContentSourceInfo;
using tervane_core::content::installed::DiscoverFilters;
using tervane_core::instances::Loader;

// Lets posted redraws happen before a test looks at the widgets. One pass can post work for the
// next, such as a redraw whose new widgets then need a layout, so it makes three passes. It does
// not wait for a timer that is not yet due.
void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Compares the whole label text, so part of a sentence does not match. Hidden labels count too,
// since the search looks at the widget tree and not at what is visible.
bool shows_text(const QWidget& root, const QString& text) {
  for (const auto* label : root.findChildren<QLabel*>()) {
    if (label->text() == text) return true;
  }
  return false;
}

// Searches all depths below `root` and gives null when no widget of that class has the name. Tests
// use the null to prove that something is not there. A hidden widget is still found.
template <class W = QWidget>
W* find(const QWidget& root, const char* name) {
  return root.findChild<W*>(QString::fromUtf8(name));
}

// Uses the id as title and slug and passes a fixed time, so two calls with the same id give equal
// rows. The tests on kept cards and kept focus need that: `row("b")` in a later state must count
// as an unchanged row.
SearchRow row(const char* id) {
  return search_row({.id = id, .title = id, .slug = id}, 1'700'000'000, {}, {});
}

// The application has to exist before a widget is made, so `SetUp` asks for it first. Language and
// remembered entrances outlive a single test: `SetUp` sets both to a known start, as the tests
// compare English texts, and `TearDown` puts the language back.
class DiscoverViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English);
    kit::forget_entrances();
  }
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }

  // Fills the page before the view is made, so the first drawing already shows `state`. The last
  // `refresh` draws once more, now that the window has its size and its first events are handled.
  // The default width of 1280 gives the layout with the sidebar. The reference is good until the
  // next `open` or the end of the test.
  DiscoverView& open(DiscoverState state, int width = 1280, int height = 800) {
    page_.replace_state(std::move(state));
    view_ = std::make_unique<DiscoverView>(page_);
    view_->resize(width, height);
    view_->show();
    settle();
    view_->refresh();
    return *view_;
  }

  DiscoverState modrinth_state() {
    DiscoverState state;
    state.sources = {ContentSourceInfo{.id = "tervane.modrinth", .name = "Modrinth", .catalog = std::nullopt}};
    return state;
  }

  // The view keeps a reference to the page, so the page is declared first: members are destroyed
  // in reverse order, and the view goes before it.
  Discover page_;
  std::unique_ptr<DiscoverView> view_;
};

// Checks both sides of the limit: 959 is narrow, 960 is not. Resizing the open view by that one
// pixel must swap the filters key for the panel, with no change of the page's state.
TEST_F(DiscoverViewTest, NarrowWindowsMoveTheSidebarIntoTheFiltersKey) {
  EXPECT_TRUE(narrow_layout(959));
  EXPECT_FALSE(narrow_layout(960));
  EXPECT_FALSE(narrow_layout(2000));
  auto& view = open(modrinth_state(), 959);
  EXPECT_NE(find(view, "live-discover-filters"), nullptr);
  EXPECT_EQ(find(view, "live-discover-filters-panel"), nullptr);
  view.resize(960, 800);
  settle();
  EXPECT_EQ(find(view, "live-discover-filters"), nullptr);
  EXPECT_NE(find(view, "live-discover-filters-panel"), nullptr);
}

TEST_F(DiscoverViewTest, ResultsRegionFollowsTheStatus) {
  auto state = modrinth_state();
  auto& view = open(state);
  EXPECT_TRUE(shows_text(view, "Searching\u2026"));  // Idle before the first search

  state.status = {SearchStatus::Loaded{0}};
  page_.replace_state(state);
  settle();
  EXPECT_TRUE(shows_text(view, "No results"));
  EXPECT_EQ(find(view, "live-page-0"), nullptr);
  EXPECT_EQ(find(view, "live-page-next"), nullptr);

  // This id is not among the sources, so there is no name to show and the message falls back to
  // the id itself.
  state.query.source = "gone.source";
  state.status = {SearchStatus::Failed{"refused"}};
  page_.replace_state(state);
  settle();
  EXPECT_TRUE(shows_text(view, "You're offline, or gone.source can't be reached"));
  EXPECT_NE(find(view, "live-search-technical"), nullptr);

  state.query.source = "tervane.modrinth";
  state.rows = {row("a"), row("b")};
  // The pager follows the total, not the two rows given. With 20 results per page, 41 hits need
  // three pages (20 + 20 + 1), and page names count from 0, so `live-page-2` is the last one.
  state.status = {SearchStatus::Loaded{41}};
  page_.replace_state(state);
  settle();
  ASSERT_EQ(view.cards().size(), 2u);
  EXPECT_NE(find(view, "live-page-2"), nullptr);
  EXPECT_NE(find(view, "live-page-next"), nullptr);
}

TEST_F(DiscoverViewTest, CardsAreKeptAndOnlyTheirActionFollowsTheMarks) {
  auto state = modrinth_state();
  state.rows = {row("a"), row("b")};
  state.status = {SearchStatus::Loaded{2}};
  auto& view = open(state);
  // The count together with the pointer shows that the card was kept. The pointer alone could
  // mislead, as a new card may get the address of a deleted one.
  const auto made = view.cards_made();
  auto* first = view.cards()[0];
  state.installing.insert("a");
  page_.replace_state(state);
  settle();
  EXPECT_EQ(view.cards_made(), made);
  EXPECT_EQ(view.cards()[0], first);
  EXPECT_EQ(first->action().kind, view::CardAction::Kind::Installing);
  EXPECT_NE(find(view, "live-installing-0"), nullptr);
  EXPECT_NE(find(view, "live-install-1"), nullptr);
}

// What a card holds, in order: each widget's class, name, accessible name and whether it shows.
std::vector<std::string> card_tree(const QWidget& card) {
  std::vector<std::string> out;
  for (const auto* widget : card.findChildren<QWidget*>()) {
    // `isVisibleTo` asks whether the widget would show if the card did, so the list does not
    // depend on the card's window being shown.
    out.push_back(std::string(widget->metaObject()->className()) + ' ' + widget->objectName().toStdString() + ' ' +
                  widget->accessibleName().toStdString() + (widget->isVisibleTo(&card) ? "" : " hidden"));
  }
  return out;
}

// The card drawn over the same ground wherever it stands.
QImage picture_of(QWidget& card) {
  QImage out(card.size(), QImage::Format_ARGB32_Premultiplied);
  // Parts the card leaves unpainted keep this colour in both pictures. The window background is
  // left out of the render flags below for the same reason: what lies behind a card must not make
  // two pictures differ.
  out.fill(Qt::magenta);
  card.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
  return out;
}

// A card showing another row holds and draws what a card made for that row does.
void expect_like_a_made_card(view::ResultCard& card, std::size_t index, Discover& page) {
  SCOPED_TRACE(index);
  ViewMemory memory;
  const view::DiscoverCtx ctx{.state = &page.state(), .memory = &memory};
  QWidget host;
  // `host` owns this card and is declared after `memory` and `ctx`, so the card is deleted before
  // the things its context points to.
  auto* made = new view::ResultCard(index, page.state().rows[index], ctx, &host);
  made->resize(card.size());
  host.resize(card.size());
  host.move(300, 300);  // away from the pointer, which would light the card
  host.show();
  settle();
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_FALSE(made->underMouse());
  EXPECT_EQ(card.objectName(), made->objectName());
  EXPECT_EQ(card.action(), made->action());
  EXPECT_EQ(card_tree(card), card_tree(*made));
  EXPECT_EQ(picture_of(card), picture_of(*made));
}

TEST_F(DiscoverViewTest, AnotherAnswerIsShownInTheCardsAlreadyMade) {
  auto a = search_row({.id = "a", .title = "Alpha", .author = "ann", .categories = {"magic", "storage"}, .slug = "a"},
                      1'700'000'000, {}, {});
  auto b = row("b");
  auto c = row("c");
  auto state = modrinth_state();
  state.rows = {a, b, c};
  // "b" starts as installed at position 1. The next answer puts "y" there with an update, so a
  // mark left over from "b" would show in the comparison with a card made anew.
  state.installed["b"] = {.file_name = "b.jar", .version_id = "v1", .update = std::nullopt};
  state.status = {SearchStatus::Loaded{3}};
  auto& view = open(state);
  const auto first = view.cards();
  ASSERT_EQ(first.size(), 3u);
  const auto made = view.cards_made();

  // Other texts, icons, tags, stats and marks in the same widgets; the shorter answer hides the
  // third card, which keeps no name of the page.
  const auto x = search_row({.id = "x",
                             .title = "Xylem",
                             .summary = "Pipes",
                             .author = "xavier",
                             .downloads = 4321,
                             .categories = {"technology"},
                             .slug = "x",
                             .loaders = {"fabric", "quilt"},
                             .updated = "2024-05-01T10:00:00Z",
                             .environment = tervane_core::content::Environment::Client},
                            1'760'000'000, {}, {});
  const auto y = row("y");
  state.rows = {x, y};
  state.installed = {{"y", {.file_name = "y.jar", .version_id = "v1", .update = std::string("v2")}}};
  state.installing = {"x"};
  state.status = {SearchStatus::Loaded{2}};
  page_.replace_state(state);
  settle();
  EXPECT_EQ(view.cards_made(), made);
  ASSERT_EQ(view.cards().size(), 2u);
  EXPECT_EQ(view.cards()[0], first[0]);
  EXPECT_EQ(view.cards()[1], first[1]);
  EXPECT_EQ(view.cards()[0]->row(), x);
  EXPECT_EQ(view.cards()[0]->action().kind, view::CardAction::Kind::Installing);
  EXPECT_EQ(view.cards()[1]->action().kind, view::CardAction::Kind::Update);
  expect_like_a_made_card(*view.cards()[0], 0, page_);
  expect_like_a_made_card(*view.cards()[1], 1, page_);
  EXPECT_FALSE(first[2]->isVisible());
  EXPECT_EQ(view.spare_cards(), (std::vector<view::ResultCard*>{first[2]}));
  // `find` sees hidden widgets too, so null here means the spare card gave up its names, not only
  // that it is out of sight. Otherwise two widgets could carry one name once position 2 is filled
  // again.
  EXPECT_EQ(find(view, "live-result-2"), nullptr);
  EXPECT_EQ(find(view, "live-install-2"), nullptr);

  // Back to three on another page: the spare card takes the third place, nothing is made.
  state.rows = {c, a, b};
  // The installed list still holds only "y", which is not in this answer, so all three cards must
  // lose the marks they showed before.
  state.installing.clear();
  state.query.page = 1;
  state.status = {SearchStatus::Loaded{30}};
  page_.replace_state(state);
  settle();
  EXPECT_EQ(view.cards_made(), made);
  ASSERT_EQ(view.cards().size(), 3u);
  EXPECT_EQ(view.cards()[0], first[0]);
  EXPECT_EQ(view.cards()[1], first[1]);
  EXPECT_EQ(view.cards()[2], first[2]);
  EXPECT_TRUE(first[2]->isVisible());
  EXPECT_TRUE(view.spare_cards().empty());
  for (std::size_t i = 0; i < 3; ++i) expect_like_a_made_card(*view.cards()[i], i, page_);
}

TEST_F(DiscoverViewTest, FocusDoesNotPassToAnotherProjectsKey) {
  auto state = modrinth_state();
  state.rows = {row("a"), row("b")};
  state.status = {SearchStatus::Loaded{2}};
  auto& view = open(state);
  // `focusWidget` reports a widget only in the active window, so without this the focus checks
  // below would have nothing to see.
  view.activateWindow();
  auto* key = find<key::KeyButton>(view, "live-install-1");
  ASSERT_NE(key, nullptr);
  key->setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_EQ(QApplication::focusWidget(), key);

  // The same row keeps its key and the focus; another row's key does not take it.
  state.rows = {row("z"), row("b")};
  page_.replace_state(state);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), key);
  // Position 1 now shows "c" in the same widget. The key object stays, yet it must drop the focus,
  // or a press meant for "b" would install "c".
  state.rows = {row("a"), row("c")};
  page_.replace_state(state);
  settle();
  EXPECT_EQ(find<key::KeyButton>(view, "live-install-1"), key);
  EXPECT_NE(QApplication::focusWidget(), key);

  // A hidden card leaves no focus behind and hands it to no other card.
  key->setFocus(Qt::TabFocusReason);
  settle();
  state.rows = {row("a")};
  page_.replace_state(state);
  settle();
  EXPECT_FALSE(key->isVisible());
  const QWidget* focused = QApplication::focusWidget();
  EXPECT_TRUE(focused == nullptr || !view.cards()[0]->isAncestorOf(focused));
  EXPECT_NE(focused, key);
}

// The next two Tab stops after a widget.
std::vector<QWidget*> tab_stops_after(QWidget* from) {
  std::vector<QWidget*> out;
  // The focus chain is a ring, so reaching `from` again ends the walk when there are fewer than
  // two stops.
  for (QWidget* at = from->nextInFocusChain(); at != from && out.size() < 2; at = at->nextInFocusChain()) {
    // Looks at the focus policy alone, so a hidden key standing between the pager and the cards
    // would be listed and fail the comparison.
    if ((at->focusPolicy() & Qt::TabFocus) != 0) out.push_back(at);
  }
  return out;
}

TEST_F(DiscoverViewTest, TabGoesFromThePagerThroughTheCardsInOrder) {
  auto state = modrinth_state();
  state.rows = {row("a"), row("b")};
  state.status = {SearchStatus::Loaded{41}};
  auto& view = open(state);
  // Kept cards and cards showing other rows follow the pager made again after them.
  for (const char* second : {"b", "c"}) {
    // The first pass refills card 0 (a to z) and keeps card 1. The second keeps card 0 and refills
    // card 1 (b to c). Both kinds of card are thus checked in both positions.
    state.rows = {row("z"), row(second)};
    page_.replace_state(state);
    settle();
    auto* next = find(view, "live-page-next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(tab_stops_after(next), (std::vector<QWidget*>{find(view, "live-install-0"), find(view, "live-install-1")}));
  }
}

TEST_F(DiscoverViewTest, CopyLinkFillsTheClipboard) {
  auto state = modrinth_state();
  auto r = row("a");
  // `row` gives its hit no page address, so the link to be copied is set here.
  r.url = "https://modrinth.com/mod/a";
  state.rows = {r};
  state.status = {SearchStatus::Loaded{1}};
  auto& view = open(state);
  QMenu menu;
  view.cards()[0]->fill_menu(menu);
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_EQ(menu.actions()[0]->text(), "Open on Modrinth");
  menu.actions()[1]->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "https://modrinth.com/mod/a");
}

// The loaders and the category are all for mods, so the tests that use these set the query's kind
// to mod as well.
DiscoverFilters fabric_filters() {
  DiscoverFilters filters;
  filters.game_versions = {{.version = "1.21.1", .date = {}, .release = true, .snapshot = false}};
  filters.loaders = {{.name = "fabric", .kinds = {"mod"}}, {.name = "forge", .kinds = {"mod"}}};
  filters.categories = {{.id = "magic", .name = "magic", .header = "categories", .kind = ProjectKind::mod}};
  return filters;
}

TEST_F(DiscoverViewTest, BrowsedGameLocksVersionAndLoaderUntilUnlocked) {
  auto state = modrinth_state();
  state.filters = model::FilterModel::from_core(fabric_filters());
  live::LibraryCard game;
  game.id = "g";
  game.game_version = "1.21.1";
  game.loader = Loader::Fabric;
  state.cards = {game};
  // Matches the id of the card above; that card supplies the locked version and loader.
  state.browse_game = "g";
  state.query.kind = ProjectKind::mod;
  auto& view = open(state);
  EXPECT_EQ(find(view, "live-discover-source"), nullptr);  // one source: no segments
  EXPECT_TRUE(shows_text(view, "Game version comes from the game: 1.21.1"));
  EXPECT_TRUE(shows_text(view, "Loader comes from the game: Fabric"));
  EXPECT_NE(find(view, "live-hide-installed"), nullptr);

  auto* unlock = find<key::KeyButton>(view, "live-unlock-loader");
  ASSERT_NE(unlock, nullptr);
  // Calls the key's action directly, without a mouse event. The redraw that follows may delete the
  // key, so `unlock` is not used after `settle`.
  unlock->spec().click();
  settle();
  EXPECT_FALSE(shows_text(view, "Loader comes from the game: Fabric"));
  EXPECT_NE(find(view, "live-loader-0"), nullptr);
  EXPECT_NE(find(view, "live-sync-loader"), nullptr);
}

TEST_F(DiscoverViewTest, CategoryRowCyclesIncludedExcludedOff) {
  auto state = modrinth_state();
  state.filters = model::FilterModel::from_core(fabric_filters());
  state.query.kind = ProjectKind::mod;
  auto& view = open(state);
  auto mark = [&] { return view::pick_mark(page_.state().query.categories, "magic"); };
  auto* row = find<kit::FilterRow>(view, "live-category-12500");
  ASSERT_NE(row, nullptr);
  // Presses near the left edge, on the row itself, which includes the category. The later clicks
  // go to the row's exclude key: the first turns included into excluded, the second turns it off.
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, row->height() / 2));
  settle();
  EXPECT_EQ(mark(), kit::FilterMark::Included);
  // Looked up again after each change, because the sidebar is redrawn when the query changes and
  // the old pointer may be gone.
  row = find<kit::FilterRow>(view, "live-category-12500");
  QTest::mouseClick(row->exclude_key(), Qt::LeftButton);
  settle();
  EXPECT_EQ(mark(), kit::FilterMark::Excluded);
  row = find<kit::FilterRow>(view, "live-category-12500");
  QTest::mouseClick(row->exclude_key(), Qt::LeftButton);
  settle();
  EXPECT_EQ(mark(), kit::FilterMark::Off);
}

TEST_F(DiscoverViewTest, FiltersKeyCountsAndOpensThePopover) {
  auto state = modrinth_state();
  state.query.game_versions = {"1.21.1"};
  state.query.categories = {{.value = "magic", .exclude = true, .any = false}};
  state.query.client = true;
  auto& view = open(state, 800, 380);
  auto* key = find<key::KeyButton>(view, "live-discover-filters");
  ASSERT_NE(key, nullptr);
  // One game version, one category and the client side make 3. An excluded category counts like an
  // included one.
  EXPECT_EQ(key->spec().label_text, "Filters  3");
  key->spec().click();
  settle();
  EXPECT_EQ(page_.view_memory().at(view::popover_key), 1u);
  ASSERT_TRUE(view.popover()->isVisible());
  EXPECT_EQ(view.popover()->panel()->height(), 160);
  view.popover()->hide();  // a click outside
  // There is no `settle` before this check: hiding the popover has to clear its open mark at once,
  // or a redraw could take it for still open.
  EXPECT_EQ(page_.view_memory().at(view::popover_key), 0u);
}

TEST_F(DiscoverViewTest, ControlsSearchOnEnterOrWhenEmptied) {
  auto& view = open(modrinth_state());
  auto& controls = view.controls();
  EXPECT_EQ(controls.search_input()->placeholderText(), "Search Modrinth, press Enter");
  const auto before = page_.search_generation();
  QTest::keyClicks(controls.search_input(), "sodium");
  settle();
  EXPECT_EQ(page_.state().query.text, "");  // typing sends nothing
  // Return with Ctrl held must search as well.
  QTest::keyClick(controls.search_input(), Qt::Key_Return, Qt::ControlModifier);
  settle();
  EXPECT_EQ(page_.state().query.text, "sodium");
  EXPECT_EQ(page_.state().query.page, 0u);
  EXPECT_GT(page_.search_generation(), before);
  controls.search_input()->clear();
  settle();
  EXPECT_EQ(page_.state().query.text, "");

  auto* sizes = controls.page_size_select();
  // `activated` stands for a choice by the user; setting the index from code does not emit it.
  // Emitting it does not move the select either, so the text "50" below shows that the select was
  // set from the page's state.
  emit sizes->activated(4);  // "50"
  settle();
  EXPECT_EQ(page_.state().query.page_size, 50u);
  EXPECT_EQ(sizes->currentText(), "50");
}

TEST_F(DiscoverViewTest, ControlsFollowAFreshQuery) {
  auto state = modrinth_state();
  live::LibraryCard game;
  game.id = "g";
  game.game_version = "1.21.1";
  game.loader = Loader::Fabric;
  state.cards = {game};
  auto& view = open(state);
  auto& controls = view.controls();
  emit controls.page_size_select()->activated(4);
  // Typed but never sent, so this text is only in the input. The fresh query must clear it there,
  // and bring the page size back from 50 to 20.
  QTest::keyClicks(controls.search_input(), "stale");
  settle();
  page_.browse_for("g", ProjectKind::mod);
  settle();
  EXPECT_EQ(controls.page_size_select()->currentText(), "20");
  EXPECT_EQ(controls.search_input()->text(), "");

  QTest::keyClicks(controls.search_input(), "old");
  settle();
  page_.leave_browse_context();
  settle();
  EXPECT_EQ(controls.search_input()->text(), "");
  // A query change also takes up what stands in the search input, so text left there would return
  // with this unrelated toggle.
  page_.change_query({model::DiscoverChange::ToggleEnvironment{false}});
  EXPECT_EQ(page_.state().query.text, "");  // the next change searches without the old text
}

TEST_F(DiscoverViewTest, SortSelectKeepsItsChoiceAcrossALanguageChange) {
  auto state = modrinth_state();
  state.query.sort = 4;
  auto& view = open(state);
  auto* sorts = view.controls().sort_select();
  EXPECT_EQ(sorts->currentText(), "Recently updated");
  i18n::apply_language(i18n::Language::SimplifiedChinese);
  view.refresh();
  // The index is compared because the texts are now in the other language. Refilling the select
  // must neither reset it to 0 nor be taken for a choice; the choice after it must still reach the
  // query.
  EXPECT_EQ(sorts->currentIndex(), 4);
  emit sorts->activated(1);
  settle();
  EXPECT_EQ(page_.state().query.sort, 1);
}

}  // namespace discover_view_test
}  // namespace tervane_ui::features::discover
