#include "tervane_ui/kit/style.hpp"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/kit/shadow_picture.hpp"
#include "tervane_ui/theme/qt_theme.hpp"

namespace tervane_ui::kit {
namespace {

const theme::look::Context*& context_slot() {
  static const theme::look::Context* slot = nullptr;
  return slot;
}

QString family_or(const std::string& family, const char* fallback) {
  return QString::fromStdString(family.empty() ? std::string(fallback) : family);
}

}  // namespace

void use_context(const theme::look::Context* context) { context_slot() = context; }

const theme::look::Context& context() {
  static const theme::look::Context fallback;
  const theme::look::Context* slot = context_slot();
  return slot != nullptr ? *slot : fallback;
}

Body body() { return Body::current(context()); }

float rem(float value) {
  float base = context().component.font_size;
  return value * (base > 0 ? base : 16.0f);
}

QColor qcolor(Color color) { return theme::to_qcolor(color); }

QColor qcolor(Color color, float alpha_factor) { return theme::to_qcolor(color.with_alpha(color.a * alpha_factor)); }

QString colour_rule(Color color) { return QStringLiteral("color: %1").arg(qcolor(color).name(QColor::HexArgb)); }

QFont ui_font(float pixel_size, int weight) {
  QFont font(family_or(context().component.font_family, "Space Grotesk"));
  QStringList families{font.family()};
  for (const auto& extra : context().component.fallback_families) families << QString::fromStdString(extra);
  font.setFamilies(families);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

QFont mono_font(float pixel_size, int weight) {
  QFont font(QString::fromStdString(theme::tokens::mono_font()));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

QFont segment_font(float pixel_size) {
  QFont font(QStringLiteral("DSEG7 Classic"));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
  return font;
}

QPixmap icon(std::string_view path, const QColor& color, QSizeF size, qreal device_pixel_ratio) {
  static QHash<QString, QPixmap> cache;
  QString key = QStringLiteral("%1|%2|%3x%4|%5")
                    .arg(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())))
                    .arg(color.name(QColor::HexArgb))
                    .arg(size.width())
                    .arg(size.height())
                    .arg(device_pixel_ratio);
  if (auto found = cache.find(key); found != cache.end()) return *found;

  QPixmap pixmap(std::ceil(size.width() * device_pixel_ratio), std::ceil(size.height() * device_pixel_ratio));
  pixmap.setDevicePixelRatio(device_pixel_ratio);
  pixmap.fill(Qt::transparent);
  if (auto bytes = assets::Assets::load(path)) {
    QByteArray svg(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
    svg.replace("currentColor", color.name(QColor::HexRgb).toUtf8());
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(color.alphaF());
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
  }
  cache.insert(key, pixmap);
  return pixmap;
}

QPainterPath rounded(const QRectF& box, qreal radius) {
  QPainterPath path;
  qreal r = std::min<qreal>(radius, std::min(box.width(), box.height()) / 2);
  path.addRoundedRect(box, r, r);
  return path;
}

void paint_shadows(QPainter& painter, const QRectF& box, qreal radius, std::span<const Shadow> shadows) {
  if (box.isEmpty() || shadows.empty()) return;
  // The same few boxes repaint all the time: each (size, radius, shadows, pixel ratio) is worked
  // out once into a picture and reused.
  qreal extent = 1;
  for (const Shadow& s : shadows) {
    if (!s.inset) extent = std::max<qreal>(extent, std::max(std::abs(s.x), std::abs(s.y)) + s.spread + s.blur + 1);
  }
  extent = std::ceil(extent);
  QPointF origin(std::floor(box.left()), std::floor(box.top()));
  QPointF fraction = box.topLeft() - origin;
  qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;

  QString key = QStringLiteral("%1x%2+%3+%4r%5d%6")
                    .arg(box.width())
                    .arg(box.height())
                    .arg(fraction.x())
                    .arg(fraction.y())
                    .arg(radius)
                    .arg(dpr);
  for (const Shadow& s : shadows) {
    key += QStringLiteral("|%1,%2,%3,%4,%5,%6,%7")
               .arg(qcolor(s.color).name(QColor::HexArgb))
               .arg(s.x)
               .arg(s.y)
               .arg(s.blur)
               .arg(s.spread)
               .arg(s.inset)
               .arg(s.color.a);
  }
  static QHash<QString, QPixmap> cache;
  auto found = cache.find(key);
  if (found == cache.end()) {
    if (cache.size() > 512) cache.clear();
    QSizeF size(box.width() + 2 * extent + 1, box.height() + 2 * extent + 1);
    const QSize pixels(static_cast<int>(std::ceil(size.width() * dpr)),
                       static_cast<int>(std::ceil(size.height() * dpr)));
    found =
        cache.insert(key, QPixmap::fromImage(shadow_picture(
                              pixels, dpr, QRectF(QPointF(extent, extent) + fraction, box.size()), radius, shadows)));
  }
  painter.drawPixmap(origin - QPointF(extent, extent), *found);
}

Shadow focus_ring(const Body& body) { return {body.orange.with_alpha(body.orange.a * 0.7f), 0, 0, 0, 2, false}; }

void paint_focus_ring(QPainter& painter, const QRectF& box, qreal radius, const Body& body) {
  const Shadow ring = focus_ring(body);
  paint_shadows(painter, box, radius, std::span<const Shadow>(&ring, 1));
}

ShadowLayers split_shadows(std::span<const Shadow> shadows) {
  ShadowLayers layers;
  for (const auto& s : shadows) (s.inset ? layers.inner : layers.outer).push_back(s);
  return layers;
}

}  // namespace tervane_ui::kit
