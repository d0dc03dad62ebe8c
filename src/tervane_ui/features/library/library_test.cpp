/*
 * Checks the library page and its controller, mostly in two ways. The page tests hand prepared
 * lists to the controller and read back the ids shown, the card widgets and the kinds of request
 * sent, with no worker behind them. The write tests run the controller over a real launcher
 * service in a temporary folder; a write is a job, so they pump events until the changed signal
 * has arrived, then look at the toasts and the stored collections. The toast queue and the
 * language are shared by the process, so the tests clear the one and put back the other.
 */
#include "tervane_core/library/library.hpp"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/clock.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/features/library/card.hpp"
#include "tervane_ui/features/library/collections.hpp"
#include "tervane_ui/features/library/library_actions.hpp"
#include "tervane_ui/features/library/library_test_support.hpp"
#include "tervane_ui/features/library/order.hpp"
#include "tervane_ui/features/library/view.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/plain_text_test_support.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::library {
namespace {

using tervane_core::instances::Loader;
namespace intent = live::intent;

using tervane_ui::testing::pump_until;

// The texts in the language the tests run in (the process's own, never switched here).
void pump() {
  // Several rounds, because handling one event may post others, as when a dialog opens and is then
  // laid out.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

live::LibraryCard card(const std::string& id, const std::string& name, Loader loader, std::uint64_t created,
                       bool favorite = false) {
  live::LibraryCard c;
  c.id = id;
  c.name = name;
  c.game_version = "1.21.4";
  c.loader = loader;
  c.created_at = created;
  c.favorite = favorite;
  return c;
}

// Twelve games of three loaders, two of them favourites, in the shell's order (favourites
// first), and two collections, one holding a game that is gone.
LibraryInputs twelve() {
  // Each creation time is ten times the number in the id, so newest first must read g12 down to
  // g01. Five games are Vanilla, four Fabric and three Quilt; the other loaders have none, which
  // the filter tests rely on.
  LibraryInputs inputs;
  inputs.loaded = true;
  inputs.cards = {
      card("g03", "Sky Factory", Loader::Fabric, 30, true),
      card("g07", "alpha Quest", Loader::Vanilla, 70, true),
      card("g01", "Zeta", Loader::Vanilla, 10),
      card("g02", "beta Sky", Loader::Fabric, 20),
      card("g04", "Gamma", Loader::Quilt, 40),
      card("g05", "delta", Loader::Vanilla, 50),
      card("g06", "Epsilon Sky", Loader::Quilt, 60),
      card("g08", "eta", Loader::Fabric, 80),
      card("g09", "Theta", Loader::Vanilla, 90),
      card("g10", "iota", Loader::Fabric, 100),
      card("g11", "Kappa", Loader::Quilt, 110),
      card("g12", "lambda", Loader::Vanilla, 120),
  };
  inputs.collections = {{"Mods", {"g10", "gone", "g03"}}, {"Empty", {}}};
  return inputs;
}

// Hosts the page in a real window with an overlay root, so card menus and questions have somewhere
// to open. No worker is set, so requests end in sent_ and nothing is written.
class LibraryPage : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    window_ = std::make_unique<QWidget>();
    window_->resize(1280, 800);
    new kit::OverlayRoot(window_.get());
    library_ = std::make_unique<Library>();
    // Keeps only the index of the request's variant, which the tests compare with kind_of for the
    // expected type.
    library_->on_live = [this](const live::LiveIntent& sent, QWidget*) { sent_.push_back(sent.index()); };
    // Makes the view, which exists only after the first call of page(); view() below dereferences
    // it without a check.
    QWidget* page = library_->page();
    page->setParent(window_.get());
    page->resize(1280, 800);
    window_->show();
  }
  void TearDown() override {
    // The controller goes first, while the window that holds its page is still alive.
    library_.reset();
    window_.reset();
  }

  LibraryView& view() { return *library_->view(); }
  // Setting the text signals a change just as typing does, and the page filters before the call
  // returns, so shown_ids() can be read without pumping.
  void search(const char* text) { view().controls().search()->setText(QString::fromUtf8(text)); }

  std::unique_ptr<QWidget> window_;
  std::unique_ptr<Library> library_;
  std::vector<std::size_t> sent_;
};

// One setting of the page's four controls and the ids it must show, in order.
struct ListRow {
  std::uint32_t tab;
  const char* query;
  std::uint8_t order;
  std::uint8_t loader_filter;
  std::vector<std::string> ids;
};

// Runs every combination on one page without resetting it, so each row must set all four controls
// or it would inherit the row before. The filter values count from 1 for Vanilla, with 0 for every
// loader; order 0 is the shell's, 1 is by name and 2 is newest first. Order 7 is out of range and
// must give the same list as 2.
TEST_F(LibraryPage, TabSearchOrderAndLoaderChooseTheCards) {
  library_->set_inputs(twelve());
  const std::vector<std::string> all{"g03", "g07", "g01", "g02", "g04", "g05",
                                     "g06", "g08", "g09", "g10", "g11", "g12"};
  const std::vector<ListRow> rows{
      {0, "", 0, 0, all},
      {0, "sky", 0, 0, {"g03", "g02", "g06"}},
      {0, "SKY", 1, 0, {"g02", "g06", "g03"}},  // by name: no favourites first
      {0, "", 2, 0, {"g12", "g11", "g10", "g09", "g08", "g07", "g06", "g05", "g04", "g03", "g02", "g01"}},
      {0, "", 7, 0, {"g12", "g11", "g10", "g09", "g08", "g07", "g06", "g05", "g04", "g03", "g02", "g01"}},
      {0, "", 0, 2, {"g03", "g02", "g08", "g10"}},   // Fabric
      {0, "", 1, 5, {"g06", "g04", "g11"}},          // Quilt by name
      {0, "", 0, 4, all},                            // NeoForge: no such game, every game
      {0, " ", 0, 0, {"g03", "g07", "g02", "g06"}},  // a space finds only names with one
      {1, "", 0, 0, {"g03", "g07"}},
      {1, "", 1, 0, {"g07", "g03"}},
      {1, "A", 0, 1, {"g07"}},
      {1, "zzz", 0, 0, {}},
      {2, "", 0, 0, {"g10", "g03"}},  // the gone member is skipped; "Empty" has no cards
      {2, "sky", 2, 2, {"g03"}},      // neither order nor loader applies to collections
  };
  for (const ListRow& row : rows) {
    library_->choose_tab(row.tab);
    // Takes both numbers unchanged, which lets values outside the valid range reach the page,
    // where they are clamped at use.
    library_->apply_preferences(row.order, row.loader_filter);
    search(row.query);
    EXPECT_EQ(view().shown_ids(), row.ids) << "tab " << row.tab << " query '" << row.query << "' order "
                                           << int(row.order) << " loader " << int(row.loader_filter);
  }
}

// The shell's order is b, A, a. A and a share one key, so sorting by name moves both ahead of b
// and leaves the tie as the shell had it, A before a.
TEST_F(LibraryPage, NamesDifferingInCaseShareAKeyAndKeepTheShellOrder) {
  LibraryInputs inputs;
  inputs.loaded = true;
  inputs.cards = {card("b", "b", Loader::Vanilla, 1), card("A", "A", Loader::Vanilla, 2),
                  card("a", "a", Loader::Vanilla, 3)};
  library_->set_inputs(inputs);
  library_->apply_preferences(order_name, 0);
  EXPECT_EQ(view().shown_ids(), (std::vector<std::string>{"A", "a", "b"}));
}

// A filter for a loader no game has must not leave an empty page. The select falls back to its
// first row and every game is listed, but the stored value stays 5, so the user's choice is not
// lost while the games are away.
TEST_F(LibraryPage, ARememberedQuiltFilterWithoutQuiltGamesListsEveryGameAndIsKept) {
  LibraryInputs inputs;
  inputs.loaded = true;
  inputs.cards = {card("v", "Vanilla one", Loader::Vanilla, 1), card("f", "Fabric one", Loader::Fabric, 2)};
  library_->set_inputs(inputs);
  library_->apply_preferences(0, 5);
  EXPECT_EQ(view().shown_ids(), (std::vector<std::string>{"v", "f"}));
  EXPECT_EQ(library_->loader_filter(), 5u);
  QComboBox* loaders = view().controls().loader_select();
  EXPECT_EQ(loaders->currentIndex(), 0);
  // One row for every loader, then one for each loader that some game uses: Vanilla and Fabric
  // here.
  ASSERT_EQ(loaders->count(), 3);
  EXPECT_EQ(loaders->itemText(1).toStdString(), live::loader_label(Loader::Vanilla));
  EXPECT_EQ(loaders->itemText(2), "Fabric");

  // A Quilt game returning brings the filter back.
  inputs.cards.push_back(card("q", "Quilt one", Loader::Quilt, 3));
  library_->set_inputs(inputs);
  EXPECT_EQ(view().shown_ids(), (std::vector<std::string>{"q"}));
  // The rows are now every loader, Vanilla, Fabric and Quilt, so the stored value 5 sits at row 3.
  // A row number and a filter value are different things.
  EXPECT_EQ(loaders->currentIndex(), 3);
}

TEST_F(LibraryPage, SelectsReportUserChoicesAsRememberedValues) {
  std::vector<std::pair<int, int>> remembered;
  // Connected before the inputs arrive, so that a signal sent while the rows are being filled
  // would be caught.
  QObject::connect(library_.get(), &Library::remembered,
                   [&](std::uint8_t order, std::uint8_t loader) { remembered.emplace_back(order, loader); });
  library_->set_inputs(twelve());
  // Rebuilding the rows for new inputs is not a choice.
  EXPECT_TRUE(remembered.empty());
  QComboBox* orders = view().controls().order_select();
  // Qt emits activated only for a user's choice, not for a change made by code, so emitting it
  // here stands for a click on that row.
  emit orders->activated(2);
  QComboBox* loaders = view().controls().loader_select();
  ASSERT_EQ(loaders->count(), 4);  // every loader, Vanilla, Fabric, Quilt
  emit loaders->activated(3);      // Quilt's row maps to Quilt, not to the third loader value
  emit loaders->activated(0);
  // Each signal carries both values, the changed one and the one left alone: order 2 with filter
  // 0, then with Quilt's 5, then with 0 again.
  EXPECT_EQ(remembered, (std::vector<std::pair<int, int>>{{2, 0}, {2, 5}, {2, 0}}));
}

TEST_F(LibraryPage, CardsSurviveAKeystrokeAndOnlyMove) {
  library_->set_inputs(twelve());
  // Object names follow the position on the page, counted from 0, so this is g01, Zeta. The widget
  // pointer is what must survive the search.
  auto* first = window_->findChild<GameCard*>("live-card-2");
  ASSERT_NE(first, nullptr);
  const std::string id = first->card().id;
  search("a");
  auto cards = window_->findChildren<GameCard*>();
  // Eleven names hold an a and Epsilon Sky does not, yet all twelve widgets remain: a card that
  // does not match is kept, not destroyed.
  EXPECT_EQ(cards.size(), 12);
  EXPECT_TRUE(std::ranges::any_of(cards, [&](GameCard* c) { return c == first && c->card().id == id; }));
}

// The search follows the games as they are now: a renamed game is found by its new name, a
// game gone is gone, and a game added is found, while the query stays typed.
TEST_F(LibraryPage, TheSearchFollowsGamesRenamedAddedAndRemoved) {
  library_->set_inputs(twelve());
  library_->apply_preferences(order_name, 0);
  search("sky");
  EXPECT_EQ(view().shown_ids(), (std::vector<std::string>{"g02", "g06", "g03"}));
  LibraryInputs changed = twelve();
  // The edits by index come before the erase, which would shift the later positions. Indices 3, 4
  // and 6 are g02, g04 and g06 in the shell's order.
  changed.cards[3].name = "Beta Sea";                                         // g02 leaves the match
  changed.cards[4].name = "Gamma SKY";                                        // g04 joins it
  changed.cards.erase(changed.cards.begin() + 6);                             // g06 is gone
  changed.cards.push_back(card("g13", "Ärger Skyline", Loader::Quilt, 130));  // new, sorts last
  library_->set_inputs(changed);
  // By name this gives Gamma SKY, Sky Factory and Ärger Skyline; the umlaut sorts after the plain
  // letters.
  EXPECT_EQ(view().shown_ids(), (std::vector<std::string>{"g04", "g03", "g13"}));
  // Runs pending deleteLater() calls now, so the card of the removed game is not counted. Twelve
  // cards less one, plus the new one, is twelve again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window_->findChildren<GameCard*>().size(), 12);
  // The lower-case ä must find the capital Ä, so folding case has to reach beyond ASCII.
  search("ärger");
  EXPECT_EQ(view().shown_ids(), (std::vector<std::string>{"g13"}));
}

// The hovered card and the focused key are the same widgets after a keystroke moved them.
TEST_F(LibraryPage, HoverAndFocusSurviveAKeystroke) {
  library_->set_inputs(twelve());
  pump();
  // focusWidget() reports a widget only in the active window, so the window is made active by hand
  // before the focus is set.
  QApplication::setActiveWindow(window_.get());
  auto* hovered = window_->findChild<GameCard*>("live-card-3");  // g02 "beta Sky"
  auto* play = window_->findChild<key::KeyButton*>("live-play-3");
  ASSERT_NE(hovered, nullptr);
  ASSERT_NE(play, nullptr);
  ASSERT_EQ(hovered->card().id, "g02");
  play->setFocus();
  // Sent straight to the card, so the hover state does not depend on where a real pointer is.
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QCoreApplication::sendEvent(hovered, &enter);
  ASSERT_TRUE(hovered->hovered());
  ASSERT_EQ(QApplication::focusWidget(), play);

  search("sky");
  pump();
  EXPECT_EQ(view().shown_ids(), (std::vector<std::string>{"g03", "g02", "g06"}));
  // The matches are g03, g02 and g06, so g02 moves from position 3 to 1 and its widgets take new
  // names. The old pointers must still be the ones hovered and focused; looking them up by name
  // again would not prove that.
  EXPECT_EQ(hovered->objectName(), "live-card-1");
  EXPECT_TRUE(hovered->hovered());
  EXPECT_TRUE(hovered->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), play);
  EXPECT_EQ(play->objectName(), "live-play-1");
}

// A card at rest paints from its picture; a change of its game, the focus or the pointer brings
// its insides back, so the picture never shows an old look. The picture is taken after a paint,
// never inside one: Qt warns of a recursive repaint when a widget renders itself while painting.
TEST_F(LibraryPage, ARestingCardPaintsItsPictureUntilSomethingChanges) {
  // Qt takes a plain function pointer as its message handler, so the lambda can't capture anything
  // and the list has to be static. It is cleared because it would outlive one run of the test.
  static std::vector<std::string> warnings;
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.push_back(text.toStdString()); });
  library_->set_inputs(twelve());
  pump();
  QApplication::setActiveWindow(window_.get());
  auto* card = window_->findChild<GameCard*>("live-card-3");  // g02, not a favourite
  ASSERT_NE(card, nullptr);
  // Two steps are needed: the repaint shows the card's live insides, and the picture is taken
  // afterwards, while events are pumped.
  card->repaint();
  pump();
  ASSERT_TRUE(card->at_rest_picture());
  // Kept as the old look, to prove below that a changed game gives a new picture and not the one
  // already stored.
  const QImage plain = card->grab().toImage();

  LibraryInputs starred = twelve();
  for (auto& game : starred.cards) game.favorite = game.favorite || game.id == "g02";
  library_->set_inputs(starred);
  pump();
  card->repaint();
  pump();
  EXPECT_TRUE(card->at_rest_picture());
  EXPECT_NE(card->grab().toImage(), plain);  // the star is filled

  // Changing the game rebuilt the card's insides, and the old ones may still wait for deletion.
  // Without this flush the lookup below could find the old play key, which has the same name.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the old insides
  auto* play =
      card->findChild<key::KeyButton*>(QString::fromStdString("live-play-" + std::to_string(card->position())));
  ASSERT_NE(play, nullptr);
  // Focus inside the card must end the picture, or the focus mark would never be painted. The key
  // must also accept updates again, as it paints itself from now on.
  play->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), play);
  card->repaint();
  EXPECT_FALSE(card->at_rest_picture());
  EXPECT_TRUE(play->updatesEnabled());
  // Without focus the card is at rest again, so the same repaint and pump must bring the picture
  // back. That gives the hover step below a picture to drop.
  play->clearFocus();
  card->repaint();
  pump();
  ASSERT_TRUE(card->at_rest_picture());
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QCoreApplication::sendEvent(card, &enter);
  // No repaint is needed here: the enter event itself must drop the picture.
  EXPECT_FALSE(card->at_rest_picture());
  // The handler is global to the process, so the previous one is put back before the collected
  // warnings are judged.
  qInstallMessageHandler(previous);
  for (const std::string& warning : warnings) {
    EXPECT_EQ(warning.find("Recursive repaint"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("engine == 0"), std::string::npos) << warning;
  }
}

// A long grid keeps on screen only the cards near what is seen, while every card that matches
// is on the page in its place; scrolling brings the far ones in.
TEST_F(LibraryPage, OnlyCardsNearTheViewAreOnScreen) {
  LibraryInputs inputs;
  inputs.loaded = true;
  // Enough cards to reach far beyond an 800-pixel window, so that most of them must be away from
  // the view.
  for (int i = 0; i < 300; ++i) {
    inputs.cards.push_back(card("n" + std::to_string(1000 + i), "Game " + std::to_string(i), Loader::Vanilla,
                                static_cast<std::uint64_t>(i)));
  }
  library_->set_inputs(inputs);
  pump();
  auto on_screen = [&] {
    int count = 0;
    // isVisible() stays true for a widget that is merely scrolled out of a scroll area, so this
    // counts the cards the page has not hidden itself.
    for (GameCard* c : window_->findChildren<GameCard*>()) count += c->isVisible() ? 1 : 0;
    return count;
  };
  EXPECT_EQ(view().shown_ids().size(), 300u);
  EXPECT_GT(on_screen(), 0);
  EXPECT_LT(on_screen(), 100);
  // Both lookups succeed at once, because every matching card exists and is named by its position
  // even while it is hidden.
  GameCard* first = window_->findChild<GameCard*>("live-card-0");
  GameCard* last = window_->findChild<GameCard*>("live-card-299");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(last->isVisible());
  // A card away from the view is a bare plate until it comes near.
  EXPECT_TRUE(first->filled());
  EXPECT_FALSE(last->filled());
  // An unfilled card has no child widgets at all, which is what keeps a long list cheap to hold.
  EXPECT_TRUE(last->findChildren<QWidget*>().isEmpty());
  // Hidden or not, a card sits in its own cell: the last one below the first.
  EXPECT_GT(last->geometry().top(), first->geometry().bottom());

  // Renamed while away, it shows the new name once it is near.
  inputs.cards.back().name = "Game 299, renamed far away";
  library_->set_inputs(inputs);
  pump();
  // New data for a far card must not fill it; the name is applied when the card comes near.
  EXPECT_FALSE(last->filled());
  auto* body = window_->findChild<QScrollArea*>("live-library-body");
  ASSERT_NE(body, nullptr);
  // Jumps to the end in one step, so the last card comes near without the ones between having been
  // passed.
  body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
  pump();
  EXPECT_TRUE(last->isVisible());
  EXPECT_TRUE(last->filled());
  auto* face = last->findChild<QWidget*>("live-card-face");
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->accessibleName().startsWith("Game 299, renamed far away, "));
  EXPECT_NE(last->findChild<key::KeyButton*>("live-play-299"), nullptr);
  EXPECT_FALSE(first->isVisible());
  // The card's corner is mapped into the viewport's coordinates first; comparing its own geometry
  // would ignore how far the page is scrolled.
  EXPECT_TRUE(body->viewport()->rect().intersects(QRect(last->mapTo(body->viewport(), QPoint(0, 0)), last->size())));

  // A keystroke that leaves two games shows both, wherever the view was.
  search("Game 29");
  pump();
  EXPECT_EQ(view().shown_ids().size(), 11u);  // 29 and 290..299
  EXPECT_EQ(on_screen(), 11);
  // The 289 cards that do not match are hidden, not destroyed, so a later query can bring them
  // back.
  EXPECT_EQ(window_->findChildren<GameCard*>().size(), 300);
}

TEST_F(LibraryPage, EqualInputsDoNotRedraw) {
  EXPECT_TRUE(library_->set_inputs(twelve()));
  // Taken after the first set of lists, so only a redraw caused by the equal lists could change
  // it.
  const auto redraws = library_->redraws();
  EXPECT_FALSE(library_->set_inputs(twelve()));
  EXPECT_EQ(library_->redraws(), redraws);
  LibraryInputs changed = twelve();
  // A failure text counts as a change even though cards and collections are the same, because the
  // inputs are compared field by field.
  changed.presets_failure = "broken";
  EXPECT_TRUE(library_->set_inputs(changed));
}

TEST_F(LibraryPage, AMemberWhoseGameIsGoneIsNeitherShownNorCounted) {
  library_->set_inputs(twelve());
  library_->choose_tab(tab_collections);
  QWidget* group = window_->findChild<QWidget*>("live-collection-0");
  ASSERT_NE(group, nullptr);
  std::vector<QString> texts;
  for (QLabel* label : group->findChildren<QLabel*>()) texts.push_back(label->text());
  // Formatted through the same text the page uses, so the check holds in any language. Mods lists
  // three members, but one has no game, so the count is 2.
  const std::string count = i18n::current_loader().format("library-game-count", {{"count", std::int64_t{2}}});
  EXPECT_NE(std::ranges::find(texts, QString::fromStdString(count)), texts.end());
  // The empty collection says so whatever the search.
  search("zzz");
  // Looked up after the query is typed, so the check is about the group as it stands during a
  // search.
  QWidget* empty = window_->findChild<QWidget*>("live-collection-1");
  ASSERT_NE(empty, nullptr);
  bool says_empty = false;
  for (QLabel* label : empty->findChildren<QLabel*>()) {
    says_empty = says_empty || label->text().toStdString() == i18n::text("library-collection-empty");
  }
  EXPECT_TRUE(says_empty);
}

// Walks the states in order: nothing loaded yet, loaded with no games, favourites that the query
// excludes, and no favourites with an empty query. The last two differ only in whether there was
// anything to search.
TEST_F(LibraryPage, EmptyStatesFollowTheLoadTheTabAndTheSearch) {
  // Tests only that a widget with this name exists under the window, not that it can be seen.
  auto shown = [&](const char* id) { return window_->findChild<QWidget*>(id) != nullptr; };
  EXPECT_TRUE(shown("library-loading"));
  LibraryInputs none;
  none.loaded = true;
  library_->set_inputs(none);
  pump();
  EXPECT_TRUE(shown("library-empty"));
  library_->set_inputs(twelve());
  library_->choose_tab(tab_favorites);
  search("zzz");
  pump();
  EXPECT_TRUE(shown("library-no-match"));
  LibraryInputs no_favorite = twelve();
  for (auto& c : no_favorite.cards) c.favorite = false;
  library_->set_inputs(no_favorite);
  search("");
  pump();
  EXPECT_TRUE(shown("library-favorites-empty"));
}

TEST_F(LibraryPage, PlayAndStarSendOnlyTheirOwnRequest) {
  library_->set_inputs(twelve());
  pump();
  auto* play = window_->findChild<key::KeyButton*>("live-play-0");
  auto* star = window_->findChild<key::KeyButton*>("live-favorite-0");
  ASSERT_NE(play, nullptr);
  ASSERT_NE(star, nullptr);
  QTest::mouseClick(play, Qt::LeftButton);
  QTest::mouseClick(star, Qt::LeftButton);
  // The whole list is compared, so a click that also fell through to the card and opened the game
  // would fail here as an extra entry.
  EXPECT_EQ(sent_, (std::vector<std::size_t>{live::kind_of<intent::Play>, live::kind_of<intent::ToggleFavorite>}));
  auto* plate = window_->findChild<GameCard*>("live-card-0");
  // Aims near the top edge, away from the keys, so the click lands on the card itself.
  QTest::mouseClick(plate, Qt::LeftButton, {}, QPoint(200, 8));
  EXPECT_EQ(sent_.back(), live::kind_of<intent::OpenGame>);
}

// A card's keys get the whole width they paint, in either language.
TEST_F(LibraryPage, CardKeysAreNotSqueezedBelowTheirWidth) {
  for (auto language : {i18n::Language::SimplifiedChinese, i18n::Language::English}) {
    i18n::apply_language(language);
    LibraryInputs inputs = twelve();
    inputs.cards[0].name += " ";  // new data: the card builds its insides in this language
    library_->set_inputs(inputs);
    pump();
    for (const char* id : {"live-play-0", "live-favorite-0", "live-card-more-0"}) {
      auto* key = window_->findChild<key::KeyButton*>(id);
      ASSERT_NE(key, nullptr) << id;
      // A layout short of room gives a key less than its size hint, and its text would be cut off.
      EXPECT_GE(key->width(), key->sizeHint().width()) << id;
    }
  }
  // The language belongs to the whole process, so the tests that follow would otherwise run in
  // English.
  i18n::apply_language(i18n::Language::SimplifiedChinese);
}

TEST_F(LibraryPage, EveryMenuEntrySendsItsRequestAndDeleteAsksFirst) {
  std::vector<std::size_t> sent;
  std::vector<std::string> games;
  // Stands in for the page's send. Some kinds of request carry no game, so the id is collected
  // only where the payload has that field; the cast reaches the variant that visit works on.
  SendLive send = [&](live::LiveIntent intent) {
    sent.push_back(intent.index());
    std::visit(
        [&](auto& payload) {
          if constexpr (requires { payload.game; }) games.push_back(payload.game);
        },
        static_cast<live::LiveIntentValue&>(intent));
  };
  const auto entries = card_menu(card("g1", "Survival", Loader::Fabric, 1), send, window_.get());
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[5].label, i18n::text("common-reveal-linux"));
  // Stops before the last entry, which is delete: it opens a question instead of sending at once,
  // and is tested separately below.
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) (*entries[i].handler)();
  using live::kind_of;
  EXPECT_EQ(sent,
            (std::vector<std::size_t>{kind_of<intent::Play>, kind_of<intent::OpenGame>, kind_of<intent::MakeCurrent>,
                                      kind_of<intent::ChooseCollections>, kind_of<intent::CopyGame>,
                                      kind_of<intent::RevealGame>, kind_of<intent::ExportGame>}));
  // Seven copies prove that each of the seven requests named the card's own game.
  EXPECT_EQ(games, std::vector<std::string>(7, "g1"));
  sent.clear();

  ASSERT_TRUE(entries.back().dangerous);
  kit::OverlayRoot* root = kit::OverlayRoot::of(window_.get());
  (*entries.back().handler)();
  ASSERT_NE(root->dialog(), nullptr);
  // Calls the key's click handler directly, without a mouse event. Cancelling must close the
  // question and send nothing.
  root->dialog()->findChild<key::KeyButton*>("alert-cancel")->spec().click();
  EXPECT_EQ(root->dialog(), nullptr);
  EXPECT_TRUE(sent.empty());

  (*entries.back().handler)();
  root->dialog()->findChild<key::KeyButton*>("alert-confirm")->spec().click();
  // Only the confirming key sends the request, and the list was emptied above, so exactly one
  // delete is expected.
  EXPECT_EQ(sent, (std::vector<std::size_t>{kind_of<intent::DeleteGame>}));
  EXPECT_EQ(root->dialog(), nullptr);
}

// A game's name comes from its modpack or its folder and may look like markup; the card's
// tooltip and the delete questions show it as written.
TEST_F(LibraryPage, AGameNamedLikeMarkupReadsAsWrittenOnItsCardAndInItsQuestions) {
  const std::string name = "<b>Sky</b> Pack <img src=\"file:///etc/hosts\">";
  LibraryInputs inputs;
  inputs.loaded = true;
  inputs.cards = {card("g1", name, Loader::Fabric, 1)};
  library_->set_inputs(inputs);
  pump();
  auto* face = window_->findChild<QWidget*>("live-card-face");
  ASSERT_NE(face, nullptr);
  QString tip;
  // The tooltip shows over the title only: the pointer goes down the card until it shows.
  for (int y = 0; y < face->height() && tip.isEmpty(); y += 2) {
    const QPoint at(face->width() / 2, y);
    // A tooltip is asked for by an event holding both the local and the screen position; sending
    // it by hand avoids waiting for the hover delay.
    QHelpEvent help(QEvent::ToolTip, at, face->mapToGlobal(at));
    QApplication::sendEvent(face, &help);
    if (QToolTip::isVisible()) tip = QToolTip::text();
  }
  // The tooltip is shared by the application, so it is hidden before the dialogs open.
  QToolTip::hideText();
  ASSERT_FALSE(tip.isEmpty());
  EXPECT_EQ(testing::read_in_tooltip(tip).toStdString(), name);

  kit::OverlayRoot* root = kit::OverlayRoot::of(window_.get());
  // Opens a question, reads its title as a label would show it, and closes it so the next one
  // starts clean. With no dialog it returns an empty string, which makes the search for the name
  // fail instead of crashing.
  const auto title_of_question = [&](auto ask) {
    ask();
    pump();
    QString read;
    if (root->dialog() != nullptr) {
      if (const auto* title = root->dialog()->findChild<QLabel*>("dialog-title")) read = testing::read_in_label(*title);
      root->close_dialog();
      pump();
    }
    return read.toStdString();
  };
  EXPECT_NE(title_of_question([&] { confirm_game_delete(window_.get(), name, {}); }).find(name), std::string::npos);
  EXPECT_NE(title_of_question([&] { confirm_collection_delete(window_.get(), name, {}); }).find(name),
            std::string::npos);
}

TEST_F(LibraryPage, WithoutALiveCallbackKeysDoNothingButTabsWork) {
  // An empty callback must be checked before each send, since calling an empty std::function
  // throws. The tab is the page's own state and needs no callback.
  library_->on_live = nullptr;
  library_->set_inputs(twelve());
  window_->findChild<key::KeyButton*>("live-play-0")->spec().click();
  library_->choose_tab(tab_favorites);
  EXPECT_EQ(view().shown_ids(), (std::vector<std::string>{"g03", "g07"}));
}

// The arguments are the typed text, the names in use and the name being changed, if any. Spaces
// around the text are dropped before comparing, and case matters: mods is free beside Mods. A
// rename may keep its own name but not take another's.
TEST(CollectionNames, TrimmedByteForByteWithARenameKeepingItsOwnName) {
  testing::test_app();
  const std::vector<std::string> taken{"Mods", "Survival"};
  EXPECT_EQ(name_problem("   ", taken, std::nullopt), says("collection-name-required"));
  EXPECT_EQ(name_problem(" Mods ", taken, std::nullopt), says("collection-name-taken", "Mods"));
  EXPECT_EQ(name_problem("mods", taken, std::nullopt), std::nullopt);
  EXPECT_EQ(name_problem("Mods", taken, std::string("Mods")), std::nullopt);
  EXPECT_EQ(name_problem("Survival", taken, std::string("Mods")), says("collection-name-taken", "Survival"));
}

// --- the writes, against the real service ---

using tervane_core::launcher_service::LauncherService;

// Runs writes through a worker over a real service. The folder is declared first, so it is
// destroyed last, after the fixture has let go of the service that keeps its data there.
class LibraryWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    service_ = testing::open_service(testing::offline_options(dir_.path() / "data"));
    ASSERT_TRUE(service_);
    library_ = std::make_unique<Library>();
    library_->set_worker(testing::worker_over(service_));
    QObject::connect(library_.get(), &Library::changed, [this] { ++changed_; });
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 700);
    new kit::OverlayRoot(window_.get());
    // Drops toasts left in the shared queue by earlier tests, which would otherwise be counted in
    // this one.
    toast::posted().take_all();
  }
  // The controller's signal writes to this fixture's counter, so the controller goes before any
  // member is destroyed.
  void TearDown() override { library_.reset(); }

  std::string game(const std::string& name) {
    // Creates the game in the service directly, so no changed signal or toast is counted. A
    // failure is reported and gives an empty id.
    auto made = service_->instance_library().create_instance(name, "1.21.4", Loader::Vanilla, {});
    EXPECT_TRUE(made) << made.error().message();
    return made ? made->id : std::string();
  }
  // Waits for `count` changed events in all, and a moment more for a stray one.
  std::vector<toast::Toast> settle(int count) {
    // The count is a running total for the test, not the number of new events: after settle(1),
    // the next write is awaited with settle(2).
    EXPECT_TRUE(pump_until([&] { return changed_ >= count; }));
    pump();
    EXPECT_EQ(changed_, count);
    // Emptying the queue means each call returns only the toasts posted since the one before.
    return toast::posted().take_all();
  }
  std::vector<tervane_core::instances::Collection> collections() {
    // Read from the service, because the controller's own lists do not change until someone hands
    // it new ones.
    return service_->instance_library().library().collections;
  }
  kit::OverlayRoot& root() { return *kit::OverlayRoot::of(window_.get()); }

  tervane_testkit::TempDir dir_;
  std::shared_ptr<LauncherService> service_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<Library> library_;
  int changed_ = 0;
};

TEST_F(LibraryWrites, APromptedNameIsTrimmedStoredAndToasted) {
  library_->ask_collection_name(std::nullopt, window_.get());
  // The prompt opens only after the current event, so there is no dialog to find until events are
  // pumped.
  pump();
  auto* prompt = dynamic_cast<NamePrompt*>(root().dialog());
  ASSERT_NE(prompt, nullptr);
  prompt->field()->setText(" Mods ");
  prompt->confirm();
  auto toasts = settle(1);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, says("collection-created", "Mods"));
  ASSERT_EQ(collections().size(), 1u);
  EXPECT_EQ(collections()[0].name, "Mods");
}

TEST_F(LibraryWrites, ANameTakenAfterThePromptOpenedFailsInTheCore) {
  library_->ask_collection_name(std::nullopt, window_.get());
  pump();
  auto* prompt = dynamic_cast<NamePrompt*>(root().dialog());
  ASSERT_NE(prompt, nullptr);
  // Stored behind the controller's back: its lists do not hold the name, so the prompt's own check
  // passes and the service is the one to refuse. The failed write must still end with a toast and
  // a changed signal.
  ASSERT_TRUE(service_->instance_library().create_collection("Mods"));
  prompt->field()->setText("Mods");
  prompt->confirm();
  auto toasts = settle(1);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, says("collection-save-failed"));
  EXPECT_EQ(toasts[0].technical_details, "collection \"Mods\" already exists");
}

TEST_F(LibraryWrites, APromptWithAProblemStaysOpenAndSendsNothing) {
  LibraryInputs inputs;
  inputs.loaded = true;
  inputs.collections = {{"Mods", {}}};
  // The prompt compares against these lists, not the service, so the clash is found before any job
  // starts.
  library_->set_inputs(inputs);
  library_->ask_collection_name(std::nullopt, window_.get());
  pump();
  auto* prompt = dynamic_cast<NamePrompt*>(root().dialog());
  ASSERT_NE(prompt, nullptr);
  prompt->field()->setText("Mods");
  prompt->confirm();
  EXPECT_EQ(root().dialog(), prompt);
  EXPECT_EQ(prompt->problem()->text().toStdString(), says("collection-name-taken", "Mods"));
  // Gives a write started by mistake a chance to report before the counter is checked.
  pump();
  EXPECT_EQ(changed_, 0);
}

TEST_F(LibraryWrites, ThePickerWithNothingCheckedEmptiesTheGamesCollections) {
  const std::string id = game("Survival");
  auto& core = service_->instance_library();
  ASSERT_TRUE(core.create_collection("Mods"));
  ASSERT_TRUE(core.create_collection("Old"));
  ASSERT_TRUE(core.set_collections_of(id, {"Mods", "Old"}));
  LibraryInputs inputs;
  inputs.loaded = true;
  // Mirrors what was just stored, because the picker takes its ticks from the controller's inputs.
  // Without this it would open with no boxes.
  inputs.collections = {{"Mods", {id}}, {"Old", {id}}};
  library_->set_inputs(inputs);

  library_->ask_collections_of(id, window_.get());
  pump();
  auto* picker = dynamic_cast<CollectionPicker*>(root().dialog());
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->boxes().size(), 2u);
  // Both boxes start checked, so one click each leaves nothing chosen. That must be written as an
  // empty membership, not taken as nothing to do.
  for (auto* box : picker->boxes()) box->spec().click();  // uncheck both
  picker->confirm();
  auto toasts = settle(1);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, says("collection-updated"));
  for (const auto& c : collections()) EXPECT_TRUE(c.members.empty()) << c.name;
}

TEST_F(LibraryWrites, ANewNameThatCannotBeCreatedChangesNoMembership) {
  const std::string id = game("Survival");
  auto& core = service_->instance_library();
  ASSERT_TRUE(core.create_collection("Mods"));
  ASSERT_TRUE(core.set_collections_of(id, {"Mods"}));
  ASSERT_TRUE(core.create_collection("Late"));  // made after the picker's list was read
  // If the empty choice were written first, the game would drop out of Mods before the new name
  // failed. The new collection must come first, so that its failure leaves the old membership
  // whole.
  library_->file_game(id, Membership{.chosen = {}, .new_name = "Late"});
  auto toasts = settle(1);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, says("collection-update-failed"));
  EXPECT_EQ(collections()[0].members, std::vector<std::string>{id});
}

TEST_F(LibraryWrites, FavouritingAGoneGameFailsAndEveryWriteChangesOnce) {
  const std::string id = game("Survival");
  library_->toggle_favorite(id);
  // The first of six writes; each settle() below raises the total by one, so a write that
  // signalled twice or not at all is caught at its own step.
  EXPECT_TRUE(settle(1).empty());  // success is silent
  EXPECT_TRUE(service_->instance_library().instance(id)->favorite);

  library_->toggle_favorite("gone");
  // The failed write must signal changed as well, or the total would stay at 1 and this wait would
  // fail.
  auto toasts = settle(2);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, i18n::text("library-favorite-failed"));
  EXPECT_EQ(toasts[0].technical_details, "no instance \"gone\"");

  // One after the other: jobs run side by side and finish in any order.
  library_->save_collection(std::nullopt, "Mods");
  EXPECT_EQ(settle(3).size(), 1u);
  library_->save_collection(std::string("Mods"), "Mods");  // renaming to itself succeeds
  toasts = settle(4);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, says("collection-renamed", "Mods"));
  library_->delete_collection("Mods");
  EXPECT_EQ(settle(5).size(), 1u);
  library_->delete_collection("Mods");  // already gone
  toasts = settle(6);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, says("collection-delete-failed"));
  EXPECT_EQ(toasts[0].technical_details, "no collection \"Mods\"");
}

TEST_F(LibraryWrites, WithoutAWorkerRequestsDoNothing) {
  // A second controller with no worker, beside the fixture's own, which has one and is used for
  // comparison below.
  Library bare;
  int changed = 0;
  QObject::connect(&bare, &Library::changed, [&] { ++changed; });
  std::vector<std::string> revealed;
  bare.reveal_path = [&](const std::string& path) { revealed.push_back(path); };
  bare.toggle_favorite("x");
  bare.reveal_game("x");
  bare.open_games_folder();
  pump();
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(revealed.empty());
  EXPECT_TRUE(toast::posted().take_all().empty());

  library_->reveal_path = [&](const std::string& path) { revealed.push_back(path); };
  // The id is of no stored game: the path is built from the id alone and passed on before the call
  // returns, so no pumping is needed.
  library_->reveal_game("abc");
  library_->open_games_folder();
  ASSERT_EQ(revealed.size(), 2u);
  EXPECT_TRUE(revealed[0].ends_with("profiles/abc/game"));
  EXPECT_TRUE(revealed[1].ends_with("profiles"));
}

}  // namespace
}  // namespace tervane_ui::features::library
