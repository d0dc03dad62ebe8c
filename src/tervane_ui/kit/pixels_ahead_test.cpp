#include "tervane_ui/kit/pixels_ahead.hpp"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "tervane_ui/test_app.hpp"

namespace tervane_ui::kit {
namespace {

QColor shown_at_centre(QWidget& window) {
  const QImage frame = window.screen()->grabWindow(window.winId()).toImage();
  return frame.pixelColor(frame.width() / 2, frame.height() / 2);
}

// The store is held open while a thread touches its pages: once finished, the window paints its
// own first frame into it, and a window already shown is left to its paints.
TEST(PixelsAhead, AWindowTouchedAheadShowsItsOwnFirstFrame) {
  testing::test_app();
  const QColor red(200, 40, 40);
  QWidget window;
  window.resize(320, 200);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, red);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  PixelsAhead pixels(window);
  EXPECT_TRUE(pixels.touching());
  pixels.finish();
  pixels.finish();
  EXPECT_FALSE(pixels.touching());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::processEvents();
  EXPECT_EQ(shown_at_centre(window), red);

  PixelsAhead again(window);
  EXPECT_FALSE(again.touching());
}

// Going unfinished (the program refused to start), it still waits for its thread and closes the
// store before the window goes.
TEST(PixelsAhead, GoingUnfinishedClosesTheStoreBeforeTheWindowGoes) {
  testing::test_app();
  QWidget window;
  window.resize(640, 480);
  { PixelsAhead pixels(window); }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::processEvents();
  EXPECT_EQ(shown_at_centre(window), window.palette().color(QPalette::Window));
}

}  // namespace
}  // namespace tervane_ui::kit
