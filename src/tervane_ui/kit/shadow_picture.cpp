#include "tervane_ui/kit/shadow_picture.hpp"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "tervane_ui/theme/qt_theme.hpp"

namespace tervane_ui::kit {
namespace {

using theme::tokens::Shadow;

// Signed distance to a rounded rectangle, negative inside. Growing such a box by g (or shrinking
// it) gives the box of radius r + g (at least 0), so every layer of a shadow is one distance
// band of its outline.
struct Outline {
  float cx = 0, cy = 0, hx = 0, hy = 0, r = 0;

  Outline() = default;
  Outline(const QRectF& box, qreal radius)
      : cx(static_cast<float>(box.center().x())),
        cy(static_cast<float>(box.center().y())),
        hx(static_cast<float>(box.width() / 2)),
        hy(static_cast<float>(box.height() / 2)),
        r(std::clamp(static_cast<float>(radius), 0.0f, std::min(hx, hy))) {}

  float distance(float x, float y) const {
    const float qx = std::abs(x - cx) - (hx - r);
    const float qy = std::abs(y - cy) - (hy - r);
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
  }
};

// The share of a pixel an edge at `distance` device pixels past its centre covers.
float coverage(float distance) { return std::clamp(distance + 0.5f, 0.0f, 1.0f); }

struct Layers {
  Outline outline;
  bool inset = false;
  float alpha = 0;  // of each layer
  float red = 0, green = 0, blue = 0;
  // Outer: each layer covers the outline's distances up to its edge. Inset: each covers the
  // distances from minus its edge on; a hole that vanished leaves the whole box covered.
  std::vector<float> edges;  // from the innermost layer out
  int whole = 0;
  std::vector<float> through;  // what n layers that cover a pixel whole leave of what lies below
  float reach = 0;  // past this distance no layer covers anything
};

Layers layers_of(const Shadow& shadow, const QRectF& box, qreal radius) {
  const QRectF moved = box.translated(shadow.x, shadow.y);
  Layers layers;
  layers.outline = Outline(moved, radius);
  layers.inset = shadow.inset;
  const int count = shadow.blur > 0 ? std::max(2, static_cast<int>(std::ceil(shadow.blur))) : 1;
  const QColor color = theme::to_qcolor(shadow.color);
  // Each layer's colour in 8-bit channels, as a brush fills with it: the faint alpha of a wide
  // blur's layers rounds up or down, and the shadow's depth follows it.
  const QRgb layer = QColor::fromRgbF(color.redF(), color.greenF(), color.blueF(), color.alphaF() / count).rgba();
  layers.alpha = static_cast<float>(qAlpha(layer)) / 255.0f;
  layers.red = static_cast<float>(qRed(layer)) / 255.0f;
  layers.green = static_cast<float>(qGreen(layer)) / 255.0f;
  layers.blue = static_cast<float>(qBlue(layer)) / 255.0f;
  layers.reach = -1e9f;
  for (int i = 0; i < count; ++i) {
    const qreal t = count == 1 ? 0.5 : static_cast<qreal>(i) / (count - 1);
    const qreal grow = shadow.spread + shadow.blur * (t - 0.5);
    const QRectF layer = moved.adjusted(-grow, -grow, grow, grow);
    if (!shadow.inset) {
      if (layer.isEmpty()) continue;
      layers.edges.push_back(static_cast<float>(grow));
      layers.reach = std::max(layers.reach, static_cast<float>(grow));
    } else if (layer.isEmpty()) {
      ++layers.whole;  // this layer fills the whole box
    } else {
      layers.edges.push_back(static_cast<float>(grow));
    }
  }
  layers.through.resize(layers.edges.size() + static_cast<std::size_t>(layers.whole) + 1);
  for (std::size_t n = 0; n < layers.through.size(); ++n)
    layers.through[n] = std::pow(1 - layers.alpha, static_cast<float>(n));
  return layers;
}

// One pixel of the picture, premultiplied.
QRgb shade_at(float x, float y, const Outline& own, std::span<const Layers> all, float dpr) {
  const float pixel = 1.0f / dpr;
  const float inside = own.distance(x, y);
  float red = 0, green = 0, blue = 0, alpha = 0;
  for (const Layers& layers : all) {
    // Outer shadows show outside the box only, inset ones inside it only.
    const float clip = coverage((layers.inset ? -inside : inside) * dpr);
    if (clip <= 0) continue;
    const float distance = layers.outline.distance(x, y);
    if (!layers.inset && distance > layers.reach + pixel) continue;
    // The layers are laid one over another: what shows through all of them stays. Layers whose
    // edge lies a pixel or more past this one cover it whole, those as far short of it not at
    // all; only the one or two between cover a share.
    const float reached = layers.inset ? -distance : distance;
    const auto partial = std::upper_bound(layers.edges.begin(), layers.edges.end(), reached - pixel / 2);
    const auto whole = std::lower_bound(partial, layers.edges.end(), reached + pixel / 2);
    const auto covering = static_cast<std::size_t>(layers.whole + (layers.edges.end() - whole));
    const float faint = layers.alpha * clip;
    float through = clip >= 1 ? layers.through[covering] : std::pow(1 - faint, static_cast<float>(covering));
    for (auto edge = partial; edge != whole; ++edge) through *= 1 - faint * coverage((*edge - reached) * dpr);
    const float shade = 1 - through;
    if (shade <= 0) continue;
    red = layers.red * shade + red * through;
    green = layers.green * shade + green * through;
    blue = layers.blue * shade + blue * through;
    alpha = shade + alpha * through;
  }
  if (alpha <= 0) return 0;
  auto byte = [](float value) { return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
  return qRgba(byte(red), byte(green), byte(blue), byte(alpha));
}

// How far either way of an outline's centre its nearest point, for a pixel in row `y`, is on
// its top or bottom side, so that its distance does not change along the row.
float along_row(const Outline& o, float y) {
  const float qy = std::abs(y - o.cy) - (o.hy - o.r);
  return qy > 0 ? o.hx - o.r : o.hx - o.r + qy;
}

// Beside every outline's left or right side, in the rows where each of them runs straight up
// and down, a pixel's distances change only across the sides: those columns are the same in
// every such row.
struct Beside {
  float top = 0, bottom = 0;    // the rows: y between
  float before = 0, after = 0;  // the columns: x outside
};

Beside beside_of(const Outline& own, std::span<const Layers> all) {
  Beside s{.top = own.cy - (own.hy - own.r),
           .bottom = own.cy + (own.hy - own.r),
           .before = own.cx - (own.hx - own.r),
           .after = own.cx + (own.hx - own.r)};
  for (const Layers& layers : all) {
    const Outline& o = layers.outline;
    s.top = std::max(s.top, o.cy - (o.hy - o.r));
    s.bottom = std::min(s.bottom, o.cy + (o.hy - o.r));
    s.before = std::min(s.before, o.cx - (o.hx - o.r));
    s.after = std::max(s.after, o.cx + (o.hx - o.r));
  }
  return s;
}

// The columns, first to last, whose centres lie in a run of a row: `holds` is true from
// `from` to `to` only and those are its ends, to rounding, which the ends are corrected for.
struct Run {
  int first = 0;
  int last = -1;
  bool holds(int column) const { return column >= first && column <= last; }
};

template <class Holds>
Run run_where(int width, float from, float to, float dpr, const Holds& holds) {
  const float pixel = 1.0f / dpr;
  auto centre = [pixel](int column) { return (static_cast<float>(column) + 0.5f) * pixel; };
  auto inside = [&](int column) { return column >= 0 && column < width && holds(centre(column)); };
  const float lowest = std::max(from * dpr - 0.5f, -1.0f);
  const float highest = std::min(to * dpr - 0.5f, static_cast<float>(width));
  if (!(lowest <= highest)) return {};
  Run run{.first = static_cast<int>(std::ceil(lowest)), .last = static_cast<int>(std::floor(highest))};
  while (run.first > 0 && inside(run.first - 1)) --run.first;
  while (run.first <= run.last && !inside(run.first)) ++run.first;
  while (run.last < width - 1 && inside(run.last + 1)) ++run.last;
  while (run.last >= run.first && !inside(run.last)) --run.last;
  return run;
}

}  // namespace

QImage shadow_picture(QSize pixels, qreal device_pixel_ratio, const QRectF& box, qreal radius,
                      std::span<const Shadow> shadows) {
  QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(device_pixel_ratio);
  picture.fill(Qt::transparent);
  if (picture.isNull() || box.isEmpty()) return picture;
  std::vector<Layers> all;
  all.reserve(shadows.size());
  for (const Shadow& shadow : shadows) all.push_back(layers_of(shadow, box, radius));

  const Outline own(box, radius);
  const auto dpr = static_cast<float>(device_pixel_ratio);
  const float pixel = 1.0f / dpr;
  const Beside sides = beside_of(own, all);
  auto centre = [pixel](int index) { return (static_cast<float>(index) + 0.5f) * pixel; };
  // The columns beside the boxes, worked out in the first row of their common straight part.
  std::vector<QRgb> beside(static_cast<std::size_t>(pixels.width()));
  bool beside_known = false;
  // Outer shadows leave the box's inside clear: half a pixel in from its sides (and past its
  // corners' curves) nothing shows.
  const bool outer_only = std::ranges::none_of(all, [](const Layers& layers) { return layers.inset; });
  const float clear_x = own.hx - pixel / 2;
  const float clear_y = own.hy - std::max(own.r, pixel / 2);
  // Shadows that move only up or down are the same either side of the box's middle: where the
  // middle falls on a pixel's edge or centre, each column right of it repeats its mirror image.
  const float mirror_at = 2 * own.cx * dpr - 1;  // column i mirrors column mirror - i
  const int mirror = static_cast<int>(std::lround(mirror_at));
  const bool mirrored = std::abs(mirror_at - static_cast<float>(mirror)) < 1e-3f &&
                        std::ranges::all_of(shadows, [](const Shadow& shadow) { return shadow.x == 0; });
  for (int row = 0; row < pixels.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
    const float y = centre(row);
    // Where no outline's distance changes along the row, the row is one colour.
    float row_left = own.cx - along_row(own, y);
    float row_right = own.cx + along_row(own, y);
    for (const Layers& layers : all) {
      row_left = std::max(row_left, layers.outline.cx - along_row(layers.outline, y));
      row_right = std::min(row_right, layers.outline.cx + along_row(layers.outline, y));
    }
    const bool along_sides = y >= sides.top && y <= sides.bottom;
    const bool clear_row = outer_only && std::abs(y - own.cy) <= clear_y;
    // Both runs are found once per row, so the loop below skips the clear inside and fills the
    // straight part at once instead of testing every pixel of them.
    const Run clear = clear_row ? run_where(pixels.width(), own.cx - clear_x, own.cx + clear_x, dpr,
                                            [&](float x) { return std::abs(x - own.cx) <= clear_x; })
                                : Run{};
    const Run straight =
        run_where(pixels.width(), row_left, row_right, dpr, [&](float x) { return x >= row_left && x <= row_right; });
    QRgb along = 0;
    bool along_known = false;
    for (int column = 0; column < pixels.width();) {
      if (mirrored && column > mirror / 2 && column <= mirror) {
        line[column] = line[mirror - column];
        ++column;
        continue;
      }
      if (clear.holds(column)) {  // left transparent
        column = clear.last + 1;  // its mirror image is clear too
        continue;
      }
      const float x = centre(column);
      if (straight.holds(column)) {
        if (!along_known) along = shade_at(x, y, own, all, dpr);
        along_known = true;
        int end = straight.last + 1;
        if (clear.first > column) end = std::min(end, clear.first);
        if (mirrored && column <= mirror / 2) end = std::min(end, mirror / 2 + 1);
        std::fill(line + column, line + end, along);
        column = end;
        continue;
      }
      if (along_sides && (x <= sides.before || x >= sides.after)) {
        if (!beside_known) beside[static_cast<std::size_t>(column)] = shade_at(x, y, own, all, dpr);
        line[column] = beside[static_cast<std::size_t>(column)];
      } else {
        line[column] = shade_at(x, y, own, all, dpr);
      }
      ++column;
    }
    if (along_sides) beside_known = true;
  }
  return picture;
}

}  // namespace tervane_ui::kit
