// The searchable select: the search narrows by words in any case, the keys move and pick, and
// a pick reports the row of the full list.
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/kit/searchable_select.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::kit {
namespace {

class SearchableSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* label : {"Latest log", "latest.log", "crash-a.txt", "Crash report \u00B7 crash-b.txt"}) {
      select_.addItem(QString::fromUtf8(label));
    }
    select_.setCurrentIndex(1);
    QObject::connect(&select_, &QComboBox::activated, &select_, [this](int row) { picked_.push_back(row); });
    window_.resize(600, 400);
    window_.show();
  }

  bool app_ = (testing::test_app(), true);
  QWidget window_;
  SearchableSelect select_{"source", "Search sources", &window_};
  std::vector<int> picked_;
};

TEST_F(SearchableSelectTest, TheSearchKeepsLabelsHoldingEveryWordInAnyCase) {
  select_.showPopup();
  ASSERT_TRUE(select_.is_open());
  EXPECT_EQ(select_.search()->placeholderText(), QStringLiteral("Search sources"));
  struct Case {
    const char* query;
    std::vector<int> shown;
  };
  const std::vector<Case> cases = {{"", {0, 1, 2, 3}},  {"   ", {0, 1, 2, 3}}, {"CRASH", {2, 3}},
                                   {"crash b", {3}},    {"b crash", {3}},       {"LATEST", {0, 1}},
                                   {"nothing", {}}};
  for (const auto& c : cases) {
    select_.search()->setText(QString::fromUtf8(c.query));
    EXPECT_EQ(select_.shown(), c.shown) << c.query;
  }
  EXPECT_TRUE(picked_.empty());
}

TEST_F(SearchableSelectTest, KeysMoveThroughTheMatchesAndPickTheRowOfTheFullList) {
  select_.showPopup();
  QTest::keyClicks(select_.search(), "crash");
  // The chosen row is not among the matches, so Enter would take the first.
  EXPECT_EQ(select_.choices()->currentIndex().row(), 0);
  QTest::keyClick(select_.search(), Qt::Key_Down);
  QTest::keyClick(select_.search(), Qt::Key_Down);  // stays on the last match
  QTest::keyClick(select_.search(), Qt::Key_Return);
  EXPECT_EQ(picked_, std::vector<int>{3});
  EXPECT_EQ(select_.currentIndex(), 3);
  EXPECT_FALSE(select_.is_open());

  select_.showPopup();  // opens unfiltered, on the chosen row
  EXPECT_EQ(select_.search()->text(), QString());
  EXPECT_EQ(select_.choices()->currentIndex().row(), 3);
  QTest::keyClick(select_.search(), Qt::Key_Escape);
  EXPECT_FALSE(select_.is_open());
  EXPECT_EQ(picked_.size(), 1u);

  select_.showPopup();
  QTest::keyClicks(select_.search(), "zzz");
  QTest::keyClick(select_.search(), Qt::Key_Return);  // nothing to pick
  EXPECT_EQ(picked_.size(), 1u);
  EXPECT_EQ(select_.currentIndex(), 3);
}

}  // namespace
}  // namespace tervane_ui::kit
