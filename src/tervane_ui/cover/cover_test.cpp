/*
 * Pins down the cover generator from grid sizes and cache keys to finished pixels. The tests that
 * need pictures share one path: key_of turns parameters, a logical size and a scale into a key,
 * cached returns the picture of cells for that key, and the test reads those cells. The table of
 * pictures outlives a single test, so each of these tests calls release before its first look-up
 * and starts from an empty table. The grid size test needs only arithmetic.
 */
#include "tervane_ui/cover/cover.hpp"

#include <gtest/gtest.h>

#include <QPainter>

#include "tervane_ui/test_app.hpp"

namespace tervane_ui::cover {
namespace {

std::uint64_t checksum(const QImage& picture) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (int y = 0; y < picture.height(); ++y) {
    const uchar* line = picture.constScanLine(y);
    // Each byte is xored in before the multiplication, so the order of the bytes counts as well as
    // their values, and overflow simply wraps. Whole scan lines are summed; with four bytes per
    // pixel a line has no padding that could add stray bytes.
    for (qsizetype i = 0; i < picture.bytesPerLine(); ++i) h = (h ^ line[i]) * 0x100000001b3ull;
  }
  return h;
}

// The cells stretched to `width` × `height` pixels, each pixel taking the cell its left and
// top edge fall in: the pictures the fixed sums below were first taken of.
QImage stretched(const QImage& cells, int width, int height) {
  QImage out(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The product is widened to 64 bits before the division rounds down. With 8 cells over 56
      // pixels, x = 6 gives 48 / 56 = 0 and x = 7 gives 56 / 56 = 1, so each cell covers exactly 7
      // pixels.
      out.setPixel(x, y, cells.pixel(static_cast<int>(static_cast<std::int64_t>(x) * cells.width() / width),
                                     static_cast<int>(static_cast<std::int64_t>(y) * cells.height() / height)));
    }
  }
  return out;
}

// The small boxes get cells 5 pixels wide (40 / 5 = 8), the 2000 pixel ones cells of 10. The
// bottom fade counts whole rows: 64 / 10 gives 6. A left fade of 1 takes 90 of 100 columns, while
// 2 takes none.
TEST(Cover, GridSizes) {
  struct Case {
    float width, height, fade;
    std::uint8_t fade_left;
    GridSize expected;
  } cases[] = {
      {40, 40, 0, 0, {8, 8, 0, 0}},        {2000, 40, 0, 0, {200, 4, 0, 0}},       // not 400 columns
      {100, 10, 0, 0, {20, 4, 0, 0}},                                              // at least 4 rows
      {2000, 300, 64, 0, {200, 30, 6, 0}}, {2000, 300, 300, 0, {200, 30, 15, 0}},  // at most half the rows
      {500, 100, 0, 1, {100, 20, 0, 90}},  {500, 100, 0, 2, {100, 20, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid_size(c.width, c.height, c.fade, c.fade_left), c.expected) << c.width;
}

TEST(Cover, KeysCountDevicePixels) {
  // At scale 2 the fade becomes 20.8 device pixels and rounds to 21. The background channels times
  // 255 are 51, 102 and 153, which is 0x33, 0x66 and 0x99.
  const Params params{.seed = 9, .background = {0.2f, 0.4f, 0.6f}, .background_alpha = 0.5f, .fade = 10.4f};
  const Key doubled = key_of(params, 40, 40, 2);
  EXPECT_EQ(doubled.width, 80u);
  EXPECT_EQ(doubled.height, 80u);
  EXPECT_EQ(doubled.fade, 21u);
  EXPECT_EQ(doubled.background, 0x336699u);
  EXPECT_TRUE(doubled.translucent);
  EXPECT_NE(key_of(params, 40, 40, 1), doubled);

  testing::test_app();
  release();
  std::optional<QImage> picture = cached(doubled, 40, 40, params);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), QSize(8, 8));  // one pixel per cell
  EXPECT_FALSE(cached(key_of(params, 0, 40, 2), 0, 40, params));
}

TEST(Cover, TransparentCellsOnlyWhereAFadeReachedATranslucentBackground) {
  testing::test_app();
  release();
  auto transparent = [](const QImage& picture) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) count += qAlpha(picture.pixel(x, y)) == 0 ? 1 : 0;
    }
    return count;
  };
  Params params{.seed = 4, .background = {0.1f, 0.1f, 0.1f}, .fade = 30, .fade_left = 1};
  const QImage opaque = *cached(key_of(params, 200, 100, 1), 200, 100, params);
  EXPECT_EQ(transparent(opaque), 0);
  // Of the values in the key only the translucent flag changes here. Without it in the key, this
  // look-up would hit the opaque picture made just before.
  params.background_alpha = 0.5f;
  const QImage clear = *cached(key_of(params, 200, 100, 1), 200, 100, params);
  EXPECT_GT(transparent(clear), 0);
  // Every transparent cell sits in a faded part; the top right corner is untouched.
  ASSERT_EQ(clear.size(), QSize(40, 20));
  // Cells are 5 pixels here, so the bottom fade covers the last 6 of 20 rows and the left fade the
  // first 36 of 40 columns. Cell (39, 0) lies outside both, cell (0, 19) inside both.
  EXPECT_EQ(qAlpha(clear.pixel(39, 0)), 255);
  EXPECT_EQ(qAlpha(clear.pixel(0, 19)), 0);
  params.fade = 0;
  params.fade_left = 0;
  const QImage unfaded = *cached(key_of(params, 200, 100, 1), 200, 100, params);
  EXPECT_EQ(transparent(unfaded), 0);
}

TEST(Cover, The97thCoverEmptiesTheTable) {
  testing::test_app();
  release();
  for (std::uint32_t seed = 0; seed < cache_most; ++seed) {
    const Params params{.seed = seed};
    cached(key_of(params, 16, 16, 1), 16, 16, params);
  }
  EXPECT_EQ(cached_count(), cache_most);
  const Params again{.seed = 5};
  cached(key_of(again, 16, 16, 1), 16, 16, again);  // a hit adds nothing
  EXPECT_EQ(cached_count(), cache_most);
  const Params next{.seed = 1000};
  // A new key that meets a full table clears it and is then stored itself, which leaves 1 entry
  // rather than 96 or 97.
  cached(key_of(next, 16, 16, 1), 16, 16, next);
  EXPECT_EQ(cached_count(), 1u);
  release();
  EXPECT_EQ(cached_count(), 0u);
}

TEST(Cover, FixedSeedsGiveFixedPixels) {
  testing::test_app();
  struct Case {
    Params params;
    float width, height;
    std::uint64_t sum;
  } cases[] = {
      {{.seed = 1, .palette = 0, .accent = 0}, 56, 56, 9351353817901931943ull},
      {{.seed = 0xDEADBEEF, .palette = 3, .accent = 2, .background = {0.1f, 0.1f, 0.12f}, .fade = 64, .fade_left = 1},
       400,
       200,
       8062247825583314486ull},
      {{.seed = 42, .palette = 4, .accent = 1}, 280, 160, 12724900840032037206ull},
  };
  for (const Case& c : cases) {
    release();
    const QImage picture = *cached(key_of(c.params, c.width, c.height, 1), c.width, c.height, c.params);
    const auto w = static_cast<int>(c.width);
    const auto h = static_cast<int>(c.height);
    EXPECT_EQ(checksum(stretched(picture, w, h)), c.sum) << c.params.seed;
    // The same seed paints the same pixels again.
    release();
    // Because the table was just emptied, this picture is rendered anew; a cached copy would make
    // the comparison pass without proving anything.
    EXPECT_EQ(checksum(*cached(key_of(c.params, c.width, c.height, 1), c.width, c.height, c.params)),
              checksum(picture));
  }
}

// Painted, the cells fill the box as blocks with nothing blended at their edges: every device
// pixel shows a cell it touches, at scale 1 and 2.
TEST(Cover, PaintStretchesTheCellsAsBlocks) {
  testing::test_app();
  const Params params{.seed = 77, .palette = 2, .accent = 3, .background = {0.1f, 0.1f, 0.12f}, .fade = 20};
  for (const qreal scale : {1.0, 2.0}) {
    release();
    const QRectF box(0, 0, 333, 120);
    QImage target(static_cast<int>(box.width() * scale), static_cast<int>(box.height() * scale),
                  QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    // A pixel the painting leaves out stays magenta and is then counted as wrong below.
    target.fill(Qt::magenta);
    {
      // The inner scope ends the painter before the target's pixels are read.
      QPainter painter(&target);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      paint(painter, box, params, static_cast<float>(scale));
      EXPECT_TRUE(painter.testRenderHint(QPainter::SmoothPixmapTransform));  // left as it was
    }
    const QImage cells = *cached(key_of(params, 333, 120, static_cast<float>(scale)), 333, 120, params);
    // The cells a device pixel from `at` to `at` + 1 overlaps, of `count` over `extent` pixels.
    auto touched = [](int at, int count, int extent) {
      const auto first = static_cast<int>(static_cast<std::int64_t>(at) * count / extent);
      // Subtracting 1 keeps a pixel that ends exactly on a cell edge from claiming the next cell.
      // With 3 cells over 10 pixels, pixel 3 touches cells 0 to 11 / 10 = 1, and pixel 9 stays at
      // 29 / 10 = 2, the last cell.
      const auto last = static_cast<int>((static_cast<std::int64_t>(at + 1) * count - 1) / extent);
      return std::pair{first, last};
    };
    int wrong = 0;
    for (int y = 0; y < target.height(); ++y) {
      const auto [top, bottom] = touched(y, cells.height(), target.height());
      for (int x = 0; x < target.width(); ++x) {
        const auto [left, right] = touched(x, cells.width(), target.width());
        const QRgb shown = target.pixel(x, y);
        bool found = false;
        for (int row = top; row <= bottom && !found; ++row) {
          for (int col = left; col <= right && !found; ++col) found = shown == cells.pixel(col, row);
        }
        wrong += found ? 0 : 1;
      }
    }
    EXPECT_EQ(wrong, 0) << scale;
  }
}

}  // namespace
}  // namespace tervane_ui::cover
