/*
 * Pins the display formatting and meter arithmetic to tables of inputs and expected results, then
 * checks how the widgets size and wrap. The first three tests call plain functions and need no
 * application. The last one builds real widgets, so it sets up the test application and registers
 * the fonts before it measures anything.
 */
#include "tervane_ui/kit/meter.hpp"

#include <QLayout>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::kit {
namespace {

// The rows sit on the unit boundary: 1048575 B/s is just under 1024 KB/s, so it stays in KB/s and
// is held at 999.9, while one byte more reads 1.0 MB/s.
TEST(Meter, SpeedDigits) {
  struct Case {
    double rate;
    const char* digits;
    const char* unit;
  } cases[] = {
      {0, "!!0.0", "KB/s"},
      {-5, "!!0.0", "KB/s"},
      {std::numeric_limits<double>::quiet_NaN(), "!!0.0", "KB/s"},
      {1536, "!!1.5", "KB/s"},
      {1048575, "999.9", "KB/s"},
      {1048576, "!!1.0", "MB/s"},
      {13107200, "!12.5", "MB/s"},
      {5368709120.0, "999.9", "MB/s"},
      {std::numeric_limits<double>::infinity(), "999.9", "MB/s"},
  };
  for (const Case& c : cases) {
    auto [digits, unit] = speed_digits(c.rate);
    EXPECT_EQ(digits, c.digits) << c.rate;
    EXPECT_EQ(unit, c.unit) << c.rate;
  }
}

TEST(Meter, ReadingDigitsAndGhosts) {
  EXPECT_EQ(reading_digits(7, 3), "007");
  EXPECT_EQ(reading_digits(42, 4), "0042");
  EXPECT_EQ(reading_digits(1234, 3), "888");
  EXPECT_EQ(reading_digits(0, 1), "0");
  EXPECT_EQ(reading_digits(5, 0), "");
  EXPECT_EQ(unlit_digits("!12.5"), "888.8");
  EXPECT_EQ(unlit_digits("007"), "888");
  EXPECT_EQ(unlit_digits(""), "");
}

TEST(Meter, RowMeterLitSegments) {
  struct Case {
    float fraction;
    std::size_t segments;
    std::size_t lit;
  } cases[] = {{0.5f, 12, 6},  {1.7f, 12, 12}, {-1, 12, 0}, {std::nanf(""), 12, 0}, {0.99f, 40, 39}, {1, 40, 40},
               {0.35f, 10, 3}, {1.7f, 10, 10}, {-1, 10, 0}, {std::nanf(""), 10, 0}};
  for (const Case& c : cases) EXPECT_EQ(lit_segments(c.fraction, c.segments), c.lit) << c.fraction;
}

TEST(Meter, DisplaysWrapAndKeepTheirCells) {
  testing::test_app();
  assets::register_fonts();
  TransferDisplay display("transfer", {std::nullopt, {{"Files", 7, 3, {}}}, "Speed", "Tasks", 0, 0});
  display.resize(700, display.heightForWidth(700) > 0 ? display.heightForWidth(700) : 80);
  int wide = display.layout()->heightForWidth(700);
  int narrow = display.layout()->heightForWidth(150);
  EXPECT_GT(narrow, wide + 12);  // a second line, 12 px below the first

  RecordDisplay empty("record", {});
  // 28 is twice the 14 px side padding, 24 twice the 12 px above and below.
  EXPECT_EQ(empty.sizeHint(), QSize(28, 24));  // the padding alone

  SegmentDigits digits("!12.5", 22);
  SegmentDigits full("888.8", 22);
  EXPECT_EQ(digits.sizeHint(), full.sizeHint());  // a blank cell is a full digit wide
}

}  // namespace
}  // namespace tervane_ui::kit
