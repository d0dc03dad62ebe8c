/*
 * Draws the picture with its shades, then fades its lower edge in one of two ways. An opaque page
 * is painted over the picture as coloured quads; a see-through page cannot cover anything, so
 * there the picture itself is redrawn in overlapping clipped strips of partial opacity. Both ways
 * use paint_picture with the same box, so the redrawn layers line up.
 */
#include "tervane_ui/hero/wallpaper.hpp"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "tervane_ui/hero/raster.hpp"

namespace tervane_ui::hero::wallpaper {
namespace {

float smooth(float v) noexcept { return v * v * (3.0f - 2.0f * v); }

constexpr double fade_height = 88;

// The picture with the shade on the left behind the page's text and the one toward the bottom.
void paint_picture(QPainter& p, const QRectF& box, const QImage* image) {
  if (image != nullptr && !image->isNull()) {
    // Overhang is centred and left to the caller's clip: a 64 × 64 picture in a 400 × 330 box
    // becomes 400 × 400, with 35 px over at top and bottom.
    const QSizeF fitted = QSizeF(image->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(QPointF(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2), fitted),
                *image);
  }
  QLinearGradient across(box.topLeft(), box.topRight());
  across.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.55f));
  across.setColorAt(0.62, QColor::fromRgbF(0, 0, 0, 0));
  p.fillRect(box, across);
  QLinearGradient down(box.topLeft(), box.bottomLeft());
  down.setColorAt(0.55, QColor::fromRgbF(0, 0, 0, 0));
  down.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.45f));
  p.fillRect(box, down);
}

}  // namespace

std::array<float, fade_strips> fade_layers() {
  std::array<float, fade_strips + 1> a{};
  for (std::size_t k = 0; k < fade_strips; ++k) {
    a[k] = smooth(std::min((static_cast<float>(k) + 0.5f) / static_cast<float>(fade_strips), 1.0f));
  }
  a[fade_strips] = 1.0f;
  std::array<float, fade_strips> alphas{};
  // Strip j lies under layers j to 43, and the factors 1 − alpha_k = a[k] / a[k + 1] cancel along
  // that product down to a[j], because the extra last entry is 1.
  for (std::size_t k = 0; k < fade_strips; ++k) alphas[k] = 1.0f - a[k] / a[k + 1];
  return alphas;
}

std::vector<Quad> dissolve_quads(const QRectF& box, const QColor& page) {
  if (box.width() < 1 || box.height() < 1) return {};
  // Cells are about 7 px wide: 1280 / 7 rounds to 183 columns of 6.99 px, and a height of 88 then
  // gives 13 rows.
  const int columns = std::clamp(static_cast<int>(std::round(box.width() / 7.0)), 32, 190);
  const double cw = box.width() / columns;
  const int rows = std::max(static_cast<int>(std::round(box.height() / cw)), 1);
  const double ch = box.height() / rows;
  std::vector<Quad> quads;
  for (int o = 0; o < rows; ++o) {
    const double top = box.y() + ch * o;
    const double bottom = box.y() + ch * (o + 1);
    QColor ramp = page;
    ramp.setAlphaF(static_cast<float>(page.alphaF()) * 0.65f * static_cast<float>(o + 1) / static_cast<float>(rows));
    quads.push_back({QRectF(QPointF(box.x(), top), QPointF(box.right(), bottom)), ramp});
    const float e = smooth(std::min(static_cast<float>(o + 1) / static_cast<float>(rows), 1.0f));
    QColor full = page;
    full.setAlphaF(1);
    for (int i = 0; i < columns; ++i) {
      if (e > raster::threshold(static_cast<std::size_t>(o), static_cast<std::size_t>(i))) {
        quads.push_back({QRectF(QPointF(box.x() + cw * i, top), QPointF(box.x() + cw * (i + 1), bottom)), full});
      }
    }
  }
  return quads;
}

void paint_view(QPainter& painter, const QRectF& box, const QImage* image, const QColor& page, double scale) {
  painter.save();
  painter.setClipRect(box);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (page.alphaF() >= 1) {
    paint_picture(painter, box, image);
    // Smoothed edges would let lines of the picture through where cells meet at fractional
    // positions.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Quad& q : dissolve_quads(QRectF(box.left(), box.bottom() - fade_height, box.width(), fade_height), page)) {
      painter.fillRect(q.box, q.colour);
    }
    painter.restore();
    return;
  }
  scale = std::max(scale, 0.01);
  // Puts the cut on a whole device pixel: height 330 at scale 1.25 gives 347.5, rounded to 348, so
  // the cut is at 278.4.
  const double cut = std::round((box.height() - 52) * scale) / scale;
  painter.save();
  // Overlaps the first strip by 1 px so that no gap opens at the cut.
  painter.setClipRect(QRectF(box.left(), box.top(), box.width(), cut + 1), Qt::IntersectClip);
  paint_picture(painter, box, image);
  painter.restore();
  // Each strip layer starts at the cut and reaches 2 px further than the one before; stacked,
  // the picture fades out along a smoothstep in 2 px steps and the window shows through.
  const auto alphas = fade_layers();
  for (std::size_t k = 0; k < fade_strips; ++k) {
    painter.save();
    painter.setClipRect(QRectF(box.left(), box.top() + cut, box.width(), 2.0 * static_cast<double>(k + 1)),
                        Qt::IntersectClip);
    painter.setOpacity(alphas[k]);
    paint_picture(painter, box, image);
    painter.restore();
  }
  painter.restore();
}

}  // namespace tervane_ui::hero::wallpaper
