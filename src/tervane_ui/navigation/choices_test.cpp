/*
 * Checks the word matching by itself, then the popover through real widgets, with keys and clicks
 * sent to its search field, rows and foot line. The `Games` fixture builds the lists and records
 * what is picked; its tests apply a list, show the trigger and open the popover over it. Replaced
 * rows and foot lines are only deleted later, so two tests deliver the pending deletions before
 * they look widgets up by name.
 */
#include "tervane_ui/navigation/choices.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "tervane_ui/test_app.hpp"

namespace tervane_ui::navigation {
namespace {

using Indices = std::vector<std::size_t>;

TEST(Matching, EveryWordInAnyOrderLowerCased) {
  const std::vector<std::string> items = {"Alpha 1.20.1 Fabric", "Beta 1.19.2 Forge"};
  // "1.2" is in "1.20.1" but not in "1.19.2", and "fabric forge" finds nothing because no single
  // item holds both words.
  const std::pair<const char*, Indices> cases[] = {
      {"fab 1.20", {0}},
      {"FORGE", {1}},
      {"1.", {0, 1}},
      {"1.2", {0}},
      {"fabric forge", {}},
      {"fabric alpha", {0}},
      {"", {0, 1}},
      {" \t\u3000 ", {0, 1}},
      // U+3000 and U+00A0 are White_Space; Unicode lower case reaches beyond ASCII.
      {"fab\u00a0ALPHA", {0}},
  };
  for (const auto& [query, expected] : cases) EXPECT_EQ(matching(query, items), expected) << query;
  const std::vector<std::string> greek = {"ΣΟΦΙΑ world"};
  EXPECT_EQ(matching("σοφια", greek), Indices{0});
}

struct Games : ::testing::Test {
  QApplication& app = testing::test_app();  // before the trigger

  // `count` may be at most 8, the number of names, and needs to be at least 2 for the selected
  // index 1 to exist.
  ChoiceList list(std::size_t count) {
    ChoiceList games{.id = "navigation-instance",
                     .title = "Switch current game",
                     .placeholder = "Search games",
                     .empty = "No matching games"};
    const char* names[] = {"Alpha 1.20.1 Fabric",     "Beta 1.19.2 Forge", "Gamma 1.21 Vanilla", "Delta 1.18 Quilt",
                           "Epsilon 1.20.4 NeoForge", "Zeta 1.16.5 Forge", "Eta 1.12.2 Forge",   "Theta 1.8.9 Vanilla"};
    for (std::size_t i = 0; i < count; ++i) games.items.emplace_back(names[i]);
    games.selected = 1;
    games.row = [](std::size_t i) { return new QLabel(QString::number(i)); };
    // Captures the fixture, so a list may be used only while its test runs.
    games.pick = [this](std::size_t i) { picked.push_back(i); };
    return games;
  }

  Indices picked;
  // Members are built in the order declared, and a QWidget needs the application to exist first.
  QWidget trigger;
};

TEST_F(Games, SearchFromEightChoicesPicksTheFirstMatchOnEnterAndReopensUnfiltered) {
  // A local child of `trigger`: it is destroyed before the fixture's member, so the parent never
  // deletes it.
  ChoicePopover popover(&trigger);
  popover.apply(list(8));
  trigger.show();
  popover.open_above(&trigger);
  ASSERT_NE(popover.search(), nullptr);
  EXPECT_EQ(popover.search()->objectName(), QStringLiteral("navigation-instance-search"));
  EXPECT_EQ(popover.shown().size(), 8u);
  EXPECT_EQ(popover.active(), std::nullopt);

  // `setText` emits `textChanged`, so the rows are already rebuilt when the next line looks at
  // them.
  popover.search()->setText(QStringLiteral("fab 1.20"));
  EXPECT_EQ(popover.shown(), Indices{0});
  EXPECT_EQ(popover.active(), 0u);
  // Without this the filtered rows would still be children of the popover and `findChild` would
  // find them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(popover.findChild<QWidget*>(QStringLiteral("navigation-instance-choice-1")), nullptr)
      << "the selected row is filtered out";
  QTest::keyClick(popover.search(), Qt::Key_Return);
  EXPECT_EQ(picked, Indices{0});
  EXPECT_FALSE(popover.isVisible());

  popover.open_above(&trigger);
  EXPECT_TRUE(popover.search()->text().isEmpty());
  EXPECT_EQ(popover.shown().size(), 8u);
}

TEST_F(Games, BlankOrFruitlessSearchPicksNothing) {
  ChoicePopover popover(&trigger);
  popover.apply(list(8));
  trigger.show();
  popover.open_above(&trigger);
  // Three spaces stop `confirm` at its blank check, while "nothing here" passes it and finds no
  // match. The second query is still in the field afterwards, hence the empty `shown()`.
  for (const char* query : {"   ", "nothing here"}) {
    popover.search()->setText(QString::fromUtf8(query));
    QTest::keyClick(popover.search(), Qt::Key_Return);
  }
  EXPECT_TRUE(picked.empty());
  EXPECT_TRUE(popover.isVisible());
  EXPECT_TRUE(popover.shown().empty());
}

TEST_F(Games, SevenChoicesHaveNoSearchAndARowClickPicks) {
  ChoicePopover popover(&trigger);
  popover.apply(list(7));
  trigger.show();
  popover.open_above(&trigger);
  // Seven is exactly `unsearched_most`, the largest list without a field.
  EXPECT_EQ(popover.search(), nullptr);
  EXPECT_EQ(popover.findChild<QWidget*>(QStringLiteral("navigation-instance-manage")), nullptr);
  auto* row = popover.findChild<QWidget*>(QStringLiteral("navigation-instance-choice-3"));
  ASSERT_NE(row, nullptr);
  // A row ignores a release outside its rectangle, so the click goes to its centre.
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  EXPECT_EQ(picked, Indices{3});
  EXPECT_FALSE(popover.isVisible());
}

TEST_F(Games, FootLineRunsItsActionAndCloses) {
  ChoicePopover popover(&trigger);
  int managed = 0;
  ChoiceList accounts = list(2);
  accounts.id = "navigation-account";
  accounts.manage = "Account details";
  accounts.manage_id = "navigation-account-manage";
  accounts.on_manage = [&] { ++managed; };
  popover.apply(accounts);
  popover.apply(accounts);  // a second frame keeps one foot line
  trigger.show();
  popover.open_above(&trigger);
  // Removes the foot line of the first `apply`, which was hidden but not yet deleted, so that only
  // one is counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto feet = popover.findChildren<QLabel*>(QStringLiteral("navigation-account-manage"));
  ASSERT_EQ(feet.size(), 1);
  QTest::mouseClick(feet[0], Qt::LeftButton, {}, feet[0]->rect().center());
  EXPECT_EQ(managed, 1);
  EXPECT_FALSE(popover.isVisible());
}

}  // namespace
}  // namespace tervane_ui::navigation
