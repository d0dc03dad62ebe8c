// The live-row list keeps the widget of every key it has shown, and the searchable select
// narrows, chooses and keeps its choice.
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/kit/live_rows.hpp"
#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::kit {
namespace live_rows_test {
namespace {

using Keys = std::vector<std::string>;

// Covers a moved, a new, a dropped and a repeated key in turn on one list, then rows hidden
// through the kept set. Row identity is checked by comparing pointers taken before the keys
// change.
TEST(LiveRows, KeepsKnownRowsInTheirNewPlaceAndDropsTheGone) {
  testing::test_app();
  LiveRows rows(body());
  auto make = [](const std::string& key) { return new QLabel(QString::fromStdString(key)); };
  rows.show_keys({"a", "b", "c"}, make);
  QWidget* b = rows.row("b");
  QWidget* c = rows.row("c");
  ASSERT_NE(b, nullptr);
  // With a gone the layout holds b, c. Then c is moved to 0, d is made at 1, and b is already at 2
  // and stays untouched.
  rows.show_keys({"c", "d", "b", "c"}, make);  // moved, new, kept, repeated
  EXPECT_EQ(rows.keys(), (Keys{"c", "d", "b"}));
  EXPECT_EQ(rows.row("b"), b);
  EXPECT_EQ(rows.row("c"), c);
  // The key leaves the map at once, although the widget itself waits for deleteLater.
  EXPECT_EQ(rows.row("a"), nullptr);
  // Three rows from the first call and one for d; the repeated c adds none.
  EXPECT_EQ(rows.made(), 4u);
  // The layout follows the keys' order.
  auto* layout = rows.layout();
  ASSERT_EQ(layout->count(), 3);
  EXPECT_EQ(layout->itemAt(0)->widget(), c);
  EXPECT_EQ(layout->itemAt(2)->widget(), b);
  // Rows hidden by a filter are kept when asked, and come back without being made again.
  rows.show_keys({"b"}, make, {"b", "c", "d"});
  // c and d have left the layout but stay in the map, so the layout's count and the set of known
  // rows differ here.
  EXPECT_EQ(layout->count(), 1);
  // The list itself is never shown, so isVisible would be false for each row; isHidden reads the
  // row's own flag.
  EXPECT_TRUE(c->isHidden());
  rows.show_keys({"c", "b"}, make, {"b", "c", "d"});
  EXPECT_EQ(rows.row("c"), c);
  EXPECT_EQ(layout->itemAt(0)->widget(), c);
  EXPECT_EQ(rows.made(), 4u);
  // The kept set defaults to empty, so d, still hidden from before, is dropped along with the
  // shown rows.
  rows.show_keys({}, make);
  EXPECT_EQ(layout->count(), 0);
  EXPECT_EQ(rows.row("c"), nullptr);
}

// The results are indexes into the items, in the items' order. A blank query matches everything,
// and the last case needs lower-casing beyond ASCII.
TEST(SearchSelect, MatchesTrimmedInFullLowerCase) {
  const std::vector<std::string> items = {"All", "Has update", "Disabled", "ÉTÉ"};
  EXPECT_EQ(select_matches("  ", items), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(select_matches(" UPD ", items), (std::vector<std::size_t>{1}));
  EXPECT_EQ(select_matches("a", items), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(select_matches("été", items), (std::vector<std::size_t>{3}));
}

TEST(SearchSelect, TypingNarrowsAndEnterChoosesTheFirstMatch) {
  testing::test_app();
  // Declared before the window, so the select and its callback, which refers to this vector, are
  // destroyed first.
  std::vector<std::size_t> confirmed;
  QWidget window;
  auto* select = new SearchSelect(
      {.id = "filter", .items = {"All", "Has update", "Disabled", "Unrecognized"}, .selected = 0, .placeholder = "Search",
       .confirm = [&](std::size_t i) { confirmed.push_back(i); }, .width = 150},
      &window);
  window.show();
  EXPECT_EQ(select->current_text(), "All");
  QTest::keyClick(select, Qt::Key_Space);
  ASSERT_TRUE(select->is_open());
  ASSERT_NE(select->search(), nullptr);
  EXPECT_EQ(select->list()->count(), 4);
  QTest::keyClicks(select->search(), "dis");
  // shown() gives item indexes, not list rows: the only row left is item 2.
  EXPECT_EQ(select->shown(), (std::vector<std::size_t>{2}));
  QTest::keyClick(select->search(), Qt::Key_Return);
  EXPECT_FALSE(select->is_open());
  EXPECT_EQ(confirmed, (std::vector<std::size_t>{2}));
  EXPECT_EQ(select->current_text(), "Disabled");
  // Opened again: the search starts empty and the choice is the current row.
  select->open();
  EXPECT_EQ(select->search()->text(), QString());
  EXPECT_EQ(select->list()->currentRow(), 2);
  // The key goes to the search field, yet it moves the list's current row from 2 to 3.
  QTest::keyClick(select->search(), Qt::Key_Down);
  QTest::keyClick(select->search(), Qt::Key_Return);
  EXPECT_EQ(confirmed.back(), 3u);
  // A new list keeps the choice within its items.
  select->apply({.id = "filter", .items = {"One"}, .selected = 5, .placeholder = {}, .confirm = {}, .width = 100});
  // Index 5 is past the only item, so the choice comes down to 0.
  EXPECT_EQ(select->selected(), 0u);
}

TEST(SearchSelect, CanStartEmptyGoWithoutASearchFieldAndMatchASecondText) {
  const std::vector<std::string> names = {"Oak Stairs", "Stone"};
  const std::vector<std::string> ids = {"minecraft:oak_stairs", ""};
  // The name has a space where the query has an underscore, so only the second text can match.
  EXPECT_EQ(select_matches("OAK_ST", names, ids), (std::vector<std::size_t>{0}));
  EXPECT_EQ(select_matches("minecraft", names, ids), (std::vector<std::size_t>{0}));
  // Item 0 matches in both its texts but is listed once.
  EXPECT_EQ(select_matches("st", names, ids), (std::vector<std::size_t>{0, 1}));

  testing::test_app();
  std::vector<std::size_t> confirmed;
  QWidget window;
  SelectSpec spec;
  spec.id = "values";
  spec.items = {"Any", "east", "north"};
  spec.selected = no_choice;
  spec.prompt = "Choose";
  spec.searchable = false;
  spec.confirm = [&](std::size_t i) { confirmed.push_back(i); };
  auto* select = new SearchSelect(spec, &window);
  window.show();
  EXPECT_EQ(select->selected(), no_choice);
  EXPECT_EQ(select->current_text(), "");
  select->open();
  ASSERT_TRUE(select->is_open());
  // The search field still exists without searching; it is just not visible, so the keys below go
  // to the list.
  EXPECT_FALSE(select->search()->isVisible());
  EXPECT_EQ(select->list()->count(), 3);
  QTest::keyClick(select->list(), Qt::Key_Down);
  QTest::keyClick(select->list(), Qt::Key_Return);
  EXPECT_EQ(confirmed, (std::vector<std::size_t>{1}));
  EXPECT_EQ(select->current_text(), "east");
}

}  // namespace
}  // namespace live_rows_test
}  // namespace tervane_ui::kit
