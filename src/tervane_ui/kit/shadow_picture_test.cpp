#include "tervane_ui/kit/shadow_picture.hpp"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/kit/shadow_layers_test_support.hpp"

namespace tervane_ui::kit {
namespace {

using theme::spec::Color;
using theme::tokens::Shadow;

struct Difference {
  int largest = 0;     // of any channel of any pixel
  double average = 0;  // of the alpha channel, over the pixels either picture shades
  double shaded = 0;   // the reference's total alpha
  double made = 0;     // the picture's
};

Difference compare(const QImage& made, const QImage& reference) {
  Difference d;
  long long sum = 0;
  int count = 0;
  for (int y = 0; y < made.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(made.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
    for (int x = 0; x < made.width(); ++x) {
      for (int shift : {0, 8, 16, 24}) {
        d.largest = std::max(
            d.largest, std::abs(static_cast<int>((a[x] >> shift) & 0xff) - static_cast<int>((b[x] >> shift) & 0xff)));
      }
      if (qAlpha(a[x]) != 0 || qAlpha(b[x]) != 0) {
        sum += std::abs(qAlpha(a[x]) - qAlpha(b[x]));
        ++count;
      }
      d.shaded += qAlpha(b[x]);
      d.made += qAlpha(a[x]);
    }
  }
  d.average = count > 0 ? static_cast<double>(sum) / count : 0;
  return d;
}

Color ink(float alpha) { return Color{.h = 0.6f, .s = 0.3f, .l = 0.1f, .a = alpha}; }

struct Case {
  const char* name;
  QSize pixels;
  qreal dpr;
  QRectF box;
  qreal radius;
  std::vector<Shadow> shadows;
};

TEST(ShadowPicture, MatchesTheLayersQtWouldPaint) {
  const std::vector<Case> cases = {
      {"key",
       {242, 65},
       1,
       {10, 10, 221, 44},
       4,
       {Shadow{.color = ink(0.22f), .y = 1}, Shadow{.color = ink(0.12f), .y = 3, .blur = 6}}},
      {"key pressed in", {242, 65}, 1, {10, 10, 221, 44}, 4, {Shadow{.color = ink(0.7f), .y = 1, .inset = true}}},
      {"panel, shadow drawn in",
       {186, 115},
       1,
       {23, 23, 139, 68},
       8,
       {Shadow{.color = ink(0.1f), .y = 10, .blur = 15, .spread = -3},
        Shadow{.color = ink(0.1f), .y = 4, .blur = 6, .spread = -4}}},
      {"well with a blurred inset",
       {40, 40},
       1,
       {3, 3, 34, 34},
       4,
       {Shadow{.color = ink(0.22f), .y = 1, .blur = 2, .inset = true}}},
      {"lamp glow", {24, 24}, 1, {9, 9, 6, 6}, 3, {Shadow{.color = ink(0.75f), .blur = 6, .spread = 1}}},
      {"pill, on a fraction of a pixel",
       {120, 70},
       1,
       {20.5, 20.25, 80, 30},
       999,
       {Shadow{.color = ink(0.3f), .x = 2, .y = 3, .blur = 8}}},
      {"twice the pixels",
       {132, 96},
       2,
       {10.5, 10.5, 45, 27},
       6,
       {Shadow{.color = ink(0.22f), .y = 1}, Shadow{.color = ink(0.12f), .y = 3, .blur = 6}}},
      {"inset whose hole closes",
       {30, 30},
       1,
       {5, 5, 20, 20},
       4,
       {Shadow{.color = ink(0.4f), .blur = 6, .spread = 8, .inset = true}}},
      {"focus ring", {60, 40}, 1, {5, 5, 50, 30}, 6, {Shadow{.color = ink(0.7f), .spread = 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage made = shadow_picture(c.pixels, c.dpr, c.box, c.radius, c.shadows);
    const QImage reference = shadow_reference::painted_layers(c.pixels, c.dpr, c.box, c.radius, c.shadows);
    ASSERT_EQ(made.size(), reference.size());
    EXPECT_EQ(made.devicePixelRatio(), c.dpr);
    const Difference d = compare(made, reference);
    EXPECT_GT(d.shaded, 0);
    // As much shadow in all, to the rounding of Qt's 8-bit blending over many faint layers: a
    // layer too many or too few shows here first.
    EXPECT_NEAR(d.made, d.shaded, 0.03 * d.shaded);
    // Qt measures a pixel's share of a curve by its area, the picture by its centre's distance:
    // the two part on the pixels a corner's curve crosses, by a few levels.
    EXPECT_LE(d.largest, 16);
    EXPECT_LE(d.average, 2.0);
  }
}

// Shadows that only move up or down are made once for the left half and mirrored: the right
// half must be the left's image exactly, and a box off the pixel grid is worked out whole.
TEST(ShadowPicture, AShadowStraightBelowIsTheSameBothSides) {
  const std::vector<Shadow> key{Shadow{.color = ink(0.22f), .y = 1}, Shadow{.color = ink(0.12f), .y = 3, .blur = 6}};
  for (const QRectF& box : {QRectF(10, 10, 221, 44), QRectF(10.5, 10, 220, 44), QRectF(10.25, 10, 221, 44)}) {
    SCOPED_TRACE(box.left());
    const QImage made = shadow_picture({242, 65}, 1, box, 4, key);
    const QImage reference = shadow_reference::painted_layers({242, 65}, 1, box, 4, key);
    const Difference d = compare(made, reference);
    EXPECT_LE(d.largest, 16);
    EXPECT_LE(d.average, 2.0);
    const int mirror = static_cast<int>(std::lround(2 * box.center().x() - 1));
    if (std::abs(2 * box.center().x() - 1 - mirror) > 1e-6) continue;
    for (int y = 0; y < made.height(); ++y) {
      for (int x = 0; x <= mirror && x < made.width(); ++x) {
        if (mirror - x < made.width()) {
          ASSERT_EQ(made.pixel(x, y), made.pixel(mirror - x, y)) << x << "," << y;
        }
      }
    }
  }
}

TEST(ShadowPicture, EmptyBoxOrPictureIsTransparent) {
  const std::vector<Shadow> shadows{Shadow{.color = ink(0.5f), .blur = 4}};
  const QImage none = shadow_picture({20, 20}, 1, QRectF(5, 5, 0, 10), 2, shadows);
  EXPECT_EQ(none.pixel(10, 10), 0u);
  EXPECT_TRUE(shadow_picture({0, 0}, 1, QRectF(0, 0, 4, 4), 2, shadows).isNull());
}

}  // namespace
}  // namespace tervane_ui::kit
