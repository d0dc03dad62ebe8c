/*
 * Renders small frames into in-memory images and checks the painter by reading single pixels back,
 * so nothing is compared with stored pictures. The fixture tests build a Frame by hand, send it
 * through the local paint() helper at device ratio 1, and then probe colours, cache sizes or
 * counters. Painter and stats belong to the fixture, so they carry over between paints within one
 * test but start new for the next. Routes go through paint_routes directly, and the picture
 * helpers need no painter at all.
 */
#include "tervane_ui/world_explorer/canvas.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>
#include <vector>

#include "tervane_ui/test_app.hpp"

namespace tervane_ui::world_explorer::canvas_test {
namespace {

using tervane_map_render::frame::Pixels;
using tervane_map_render::frame::Sprite;
using tervane_map_render::frame::Tile;

// An opaque tile of one colour in red, green, blue, alpha order. The 262,144 bytes are 256 x 256
// pixels of four bytes, the size of a whole tile.
Pixels solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto pixels = std::make_shared<std::vector<std::uint8_t>>(262'144);
  for (std::size_t i = 0; i < pixels->size(); i += 4) {
    (*pixels)[i] = r;
    (*pixels)[i + 1] = g;
    (*pixels)[i + 2] = b;
    (*pixels)[i + 3] = 255;
  }
  return pixels;
}

// The background shows wherever the painter draws nothing, so each test picks one that its checks
// can tell from the drawing. The area starts at (0, 0), which makes area pixels and image pixels
// the same.
QImage paint(Painter& painter, const Frame& frame, QSize size, QColor background, Stats& stats) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QPainter p(&image);
  painter.paint(p, frame, QRectF(QPointF(0, 0), QSizeF(size)), 1.0, stats);
  return image;
}

// GoogleTest builds a new fixture object for each test, so exact cache sizes and counter values
// can be expected without a reset.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::test_app(); }
  Painter painter;
  Stats stats;
};

// The tiles form a 2 x 2 block meeting at (256, 256), each in its own colour. A gap would let the
// magenta background through and a blended edge would give a mixed colour; neither is in the
// allowed set.
TEST_F(CanvasTest, FourTilesMeetWithoutSeamsAtAnyScale) {
  const std::vector<QRgb> colours = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(200, 200, 0)};
  Frame frame;
  for (int i = 0; i < 4; ++i) {
    const QColor c(colours[static_cast<std::size_t>(i)]);
    frame.tiles.push_back(Tile{.key = "tile-" + std::to_string(i),
                               .pixels = solid(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                                               static_cast<std::uint8_t>(c.blue())),
                               .x = static_cast<double>(i % 2) * 256,
                               .z = i < 2 ? 0.0 : 256.0,
                               .span = 256});
  }
  // The painter is kept across the scales, so later rounds also check pictures already in the
  // cache. Even at 2.9 the view reaches only 60 x 2.9 = 174 blocks to each side of the centre,
  // well inside the tiles, so magenta cannot appear legitimately.
  for (double scale : {1.0, 1.37, 2.9, 0.61}) {
    frame.centre_x = 256.3;  // the shared corner, off the pixel grid
    frame.centre_z = 255.8;
    frame.scale = scale;
    const QSize size(120, 90);
    const auto image = paint(painter, frame, size, Qt::magenta, stats);
    const std::set<QRgb> allowed(colours.begin(), colours.end());
    // Probe the two seams and their neighbours: every pixel is one tile's own colour.
    const int seam_x = static_cast<int>(size.width() / 2.0 + (256 - frame.centre_x) / scale);
    // Pixel = half the image + (block - centre) / scale. At scale 1 the horizontal seam lies at 45
    // + 0.2 = 45.2, so rows 43 to 47 are probed.
    const int seam_y = static_cast<int>(size.height() / 2.0 + (256 - frame.centre_z) / scale);
    for (int y = 0; y < size.height(); ++y) {
      for (int x = seam_x - 2; x <= seam_x + 2; ++x) {
        ASSERT_TRUE(allowed.contains(image.pixel(x, y))) << "scale " << scale << " at " << x << "," << y;
      }
    }
    for (int x = 0; x < size.width(); ++x) {
      for (int y = seam_y - 2; y <= seam_y + 2; ++y) {
        ASSERT_TRUE(allowed.contains(image.pixel(x, y))) << "scale " << scale << " at " << x << "," << y;
      }
    }
  }
}

// The white tile covers far more than the 400 blocks in view, so a dark pixel can come only from
// the grid. The limit includes 4 itself: 4.01 must show no line.
TEST_F(CanvasTest, TheChunkGridShowsOnlyUpToScaleFour) {
  Frame frame{.tiles = {Tile{.key = "t", .pixels = solid(255, 255, 255), .x = -4096, .z = -4096, .span = 8192}},
              .sprites = {},
              .rectangles = {},
              .centre_x = 0,
              .centre_z = 0,
              .scale = 4,
              .chunk_grid = true,
              .region_lines = false};
  // Counts the pixels along row 50 that are clearly darker than white; one row is enough to cross
  // the vertical lines.
  const auto dark_pixels = [&](double scale) {
    frame.scale = scale;
    const auto image = paint(painter, frame, {100, 100}, Qt::white, stats);
    int dark = 0;
    for (int x = 0; x < 100; ++x) dark += qRed(image.pixel(x, 50)) < 200 ? 1 : 0;
    return dark;
  };
  EXPECT_GT(dark_pixels(4), 0);
  EXPECT_EQ(dark_pixels(4.01), 0);
}

// Region lines are 512 blocks apart, so at 256 blocks per pixel there is one every two pixels. The
// limit applies to each axis by itself: the vertical set goes while the horizontal set stays.
TEST_F(CanvasTest, RegionLinesAreDroppedOnAnAxisThatWouldNeedOver601) {
  // 1,300 pixels at 256 blocks each: 650 vertical lines are too many; 400 horizontal ones are not.
  Frame frame{.tiles = {}, .sprites = {}, .rectangles = {}, .centre_x = 0, .centre_z = 0, .scale = 256,
              .chunk_grid = false, .region_lines = true};
  const auto image = paint(painter, frame, {1300, 800}, Qt::white, stats);
  int line_rows = 0;
  for (int y = 0; y < 800; ++y) {
    int dark = 0;
    for (int x = 0; x < 1300; ++x) dark += qRed(image.pixel(x, y)) < 200 ? 1 : 0;
    if (dark == 1300) ++line_rows;
    ASSERT_TRUE(dark == 0 || dark == 1300) << "row " << y;  // no vertical line crosses it
  }
  // About 400 rows are expected; the looser bound leaves room for how lines fall on pixels, yet
  // still fails if the horizontal set is dropped too.
  EXPECT_GT(line_rows, 300);
}

// A white icon over black turns opacity directly into the red value: 0.5 gives about 127, and the
// range 120 to 135 allows for rounding. Without the clamp, -1 and 2 would be outside what opacity
// can mean.
TEST_F(CanvasTest, SpriteOpacityIsClampedToZeroAndOne) {
  auto white = std::make_shared<std::vector<std::uint8_t>>(4 * 4 * 4, 255);
  struct Case {
    float opacity;
    int low;
    int high;
  };
  for (const auto& c : {Case{-1, 0, 0}, Case{0.5F, 120, 135}, Case{2, 255, 255}}) {
    // The icon's position is in area pixels, not blocks: with the centre at 0 and scale 1, block
    // 50 would land on pixel 100, just outside the image.
    Frame frame{.tiles = {},
                .sprites = {Sprite{.key = "white", .pixels = white, .x = 50, .y = 50, .width = 4, .height = 4,
                                   .size = 28, .opacity = c.opacity}},
                .rectangles = {},
                .centre_x = 0,
                .centre_z = 0,
                .scale = 1,
                .chunk_grid = false,
                .region_lines = false};
    const auto image = paint(painter, frame, {100, 100}, Qt::black, stats);
    const int red = qRed(image.pixel(50, 50));
    EXPECT_GE(red, c.low) << c.opacity;
    EXPECT_LE(red, c.high) << c.opacity;
  }
  EXPECT_EQ(painter.cached_sprites(), 3u);  // one picture per alpha
}

// The first paint draws 70 tiles, so all 70 stay. The second draws one new tile, making 71 cached,
// and the cleanup cuts that to 1 + 64 = 65.
TEST_F(CanvasTest, CachesKeepWhatWasPaintedPlus64) {
  Frame many;
  many.scale = 64;  // 6,400 blocks across 100 pixels: every tile below is in view
  for (int i = 0; i < 70; ++i) {
    const int row = i / 10;
    // The pixels are the same everywhere but the keys differ, and the cache goes by key, so each
    // tile counts as a new picture.
    many.tiles.push_back(Tile{.key = "tile-" + std::to_string(i), .pixels = solid(1, 2, 3),
                              .x = static_cast<double>(i % 10) * 256, .z = static_cast<double>(row) * 256, .span = 256});
  }
  (void)paint(painter, many, {100, 100}, Qt::black, stats);
  EXPECT_EQ(painter.cached_tiles(), 70u);
  EXPECT_EQ(stats.get(Counter::CanvasNewImages), 70u);

  Frame one = many;
  one.tiles = {Tile{.key = "tile-new", .pixels = solid(1, 2, 3), .x = 0, .z = 0, .span = 256}};
  (void)paint(painter, one, {100, 100}, Qt::black, stats);
  EXPECT_EQ(painter.cached_tiles(), 65u);
  (void)paint(painter, one, {100, 100}, Qt::black, stats);
  EXPECT_EQ(stats.get(Counter::CanvasNewImages), 71u);  // the cached picture is reused
  EXPECT_EQ(stats.get(Counter::CanvasPaints), 3u);
  // Tiles are counted per draw, reused or not: 70 + 1 + 1 = 72, while new pictures stop at 71.
  EXPECT_EQ(stats.get(Counter::CanvasTiles), 72u);

  painter.release();
  EXPECT_EQ(painter.cached_tiles(), 0u);
}

// The limit counts points over all routes together, in order. The first route alone nearly uses it
// up: 4,000 + 2 points fit, 4,200 + 2 do not.
TEST_F(CanvasTest, RoutesStopAt4096PointsInAll) {
  const auto dark_in = [](const QImage& image, int x0, int x1) {
    int dark = 0;
    for (int x = x0; x < x1; ++x) dark += qRed(image.pixel(x, 50)) < 128 ? 1 : 0;
    return dark;
  };
  Route left;
  // The points swing between x -40 and -10, which are pixels 10 and 40 of the 100-pixel image. The
  // second route covers pixels 60 to 90, so the two can be checked apart on the same row.
  for (int i = 0; i < 4000; ++i) left.points.push_back({-40.0 + (i % 2) * 30, 0});
  Route right{.points = {{10, 0}, {40, 0}}, .rgb = {0, 0, 0}};
  for (std::size_t extra : {0, 200}) {
    auto first = left;
    // The extra points all sit at the left end, so they use up the limit without reaching the
    // second route's pixels.
    for (std::size_t i = 0; i < extra; ++i) first.points.push_back({-40, 0});
    const std::vector<Route> routes = {first, right};
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    paint_routes(p, routes, QRectF(0, 0, 100, 100), 0, 0, 1);
    // Painting has to be finished before the image's pixels are read.
    p.end();
    EXPECT_GT(dark_in(image, 10, 40), 0);
    EXPECT_EQ(dark_in(image, 60, 90) > 0, extra == 0) << extra;  // past the limit the second is not drawn
  }
}

TEST(CanvasPictures, PlaceholdersAreCheckerboardsAndPicturesNeedTheirBytes) {
  const auto pending = placeholder_pattern(false);
  const auto failed = placeholder_pattern(true);
  // Reads the red byte of a pixel: rows are 256 pixels long, four bytes each.
  const auto at = [](const Pixels& p, int x, int y) { return (*p)[(static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)) * 4]; };
  EXPECT_EQ(at(pending, 0, 0), 80);
  // The squares are 16 pixels wide: one step right changes the shade, and a step right and down
  // returns to the first.
  EXPECT_EQ(at(pending, 16, 0), 96);
  EXPECT_EQ(at(pending, 16, 16), 80);
  EXPECT_EQ(at(failed, 16, 0), 128);
  EXPECT_EQ((*failed)[(16 * 4) + 1], 96);

  const std::vector<std::uint8_t> bgra = {10, 20, 30, 255, 0, 0, 0, 0};
  const auto image = render_image(2, 1, bgra);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixel(0, 0), qRgba(30, 20, 10, 255));
  // A 2 x 2 picture needs 16 bytes and gets 8. The 0 x 0 case below has the matching count of zero
  // bytes and is still a null picture.
  EXPECT_TRUE(render_image(2, 2, bgra).isNull());
  EXPECT_TRUE(render_image(0, 0, {}).isNull());
}

}  // namespace
}  // namespace tervane_ui::world_explorer::canvas_test
