#include "tervane_ui/hero/wallpaper.hpp"

#include <algorithm>
#include <cmath>

#include "tervane_ui/hero/raster.hpp"

namespace tervane_ui::hero::wallpaper {
namespace {

float smooth(float v) noexcept { return v * v * (3.0f - 2.0f * v); }

}  // namespace

std::array<float, fade_strips> fade_layers() {
  std::array<float, fade_strips + 1> a{};
  for (std::size_t k = 0; k < fade_strips; ++k) {
    a[k] = smooth(std::min((static_cast<float>(k) + 0.5f) / static_cast<float>(fade_strips), 1.0f));
  }
  a[fade_strips] = 1.0f;
  std::array<float, fade_strips> alphas{};
  for (std::size_t k = 0; k < fade_strips; ++k) alphas[k] = 1.0f - a[k] / a[k + 1];
  return alphas;
}

std::vector<Quad> dissolve_quads(const QRectF& box, const QColor& page) {
  if (box.width() < 1 || box.height() < 1) return {};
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

}  // namespace tervane_ui::hero::wallpaper
