#include "tervane_ui/hero/wallpaper.hpp"

#include <QImage>
#include <QPainter>
#include <cmath>

#include <gtest/gtest.h>

namespace tervane_ui::hero::wallpaper {
namespace {

float smooth(float v) { return v * v * (3 - 2 * v); }

TEST(WallpaperFade, StackedStripsFollowTheSmoothstep) {
  const auto alphas = fade_layers();
  // The picture's opacity in strip j is the product of (1 − α_k) for the layers above it.
  const auto visible = [&](std::size_t j) {
    float through = 1;
    for (std::size_t k = j; k < fade_strips; ++k) through *= 1 - alphas[k];
    return 1 - through;
  };
  EXPECT_NEAR(visible(0), 1 - smooth(0.5f / 44), 1e-5);
  EXPECT_NEAR(visible(43), 1 - smooth(43.5f / 44), 1e-5);
  EXPECT_GT(visible(0), 0.99f);
  EXPECT_LT(visible(43), 0.01f);
}

TEST(WallpaperFade, OpaqueDissolveEndsInThePageColour) {
  const QColor page(20, 22, 30);
  EXPECT_TRUE(dissolve_quads(QRectF(0, 0, 0.5, 88), page).empty());
  EXPECT_TRUE(dissolve_quads(QRectF(0, 0, 1280, 0.9), page).empty());
  const auto quads = dissolve_quads(QRectF(10, 100, 1280, 88), page);
  ASSERT_FALSE(quads.empty());
  // The last row: its ramp at 65 %, then every one of the 183 cells at full alpha.
  const double last_top = quads.back().box.top();
  std::size_t full = 0;
  for (const Quad& q : quads) {
    if (q.box.top() == last_top && q.colour.alpha() == 255) ++full;
  }
  EXPECT_EQ(full, 183u);
  EXPECT_NEAR(quads.back().box.bottom(), 188, 1e-9);
  EXPECT_NEAR(quads.back().box.right(), 1290, 1e-9);
}

TEST(WallpaperView, FadesIntoThePageBelowTheCut) {
  QImage picture(64, 64, QImage::Format_ARGB32);
  picture.fill(QColor(200, 200, 200));
  const auto draw = [&](const QColor& page) {
    QImage out(400, 330, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    {
      QPainter p(&out);
      paint_view(p, QRectF(0, 0, 400, 330), &picture, page, 1);
    }
    return out;
  };
  // Opaque page: the last row is the page colour, the top right is the unshaded picture.
  const QImage opaque = draw(QColor(20, 22, 30));
  EXPECT_EQ(opaque.pixelColor(200, 329), QColor(20, 22, 30));
  EXPECT_EQ(opaque.pixelColor(399, 0), QColor(200, 200, 200));
  // See-through page: the cut at 278; just below it the picture is nearly whole, 86 px below it
  // nearly gone, and no strip reaches past the box.
  const QImage clear = draw(QColor(20, 22, 30, 128));
  EXPECT_EQ(clear.pixelColor(399, 270).alpha(), 255);
  EXPECT_GT(clear.pixelColor(399, 279).alpha(), 250);
  EXPECT_LT(clear.pixelColor(399, 329).alpha(), clear.pixelColor(399, 300).alpha());
  // Without a picture yet, only the shades are drawn.
  QImage loading(400, 330, QImage::Format_ARGB32);
  loading.fill(Qt::transparent);
  {
    QPainter p(&loading);
    paint_view(p, QRectF(0, 0, 400, 330), nullptr, QColor(20, 22, 30), 1);
  }
  EXPECT_EQ(loading.pixelColor(399, 0).alpha(), 0);
}

}  // namespace
}  // namespace tervane_ui::hero::wallpaper
